-- The contacts module over the seeded store: Anna Bell (+49 30 111, a
-- favourite, company Zeq) and Bo (no first name, +49 30 222).
require "contacts_database_svc"
local store = ContactDatabase_Instance()
local anna = store:GetContactByNumber("+4930111")
local bo = store:GetContactByNumber("+4930222")

-- A batch of the given property ids, made inside a function so that no
-- variable of the script holds the properties afterwards.
local function batch(...)
  local properties = ContactPropertyCollection_CreateInstance()
  for i, id in ipairs({...}) do
    if i % 2 == 1 then properties:AddProperty(ContactProperty(id)) else properties:AddItem(ContactProperty(id)) end
  end
  return properties
end

return {
  {"the property ids are constants", function()
    local want = {ID = 0, Title = 1, Picture = 7, Ringtone = 23, Anniversary = 58, DisplayName = 67,
                  ZeqFavorite = 69, NumProperties = 70}
    for name, value in pairs(want) do expect_equal(_G["ContactPropertyID_" .. name], value, name) end
  end},
  {"the contacts were found by their numbers", function()
    expect_equal(anna.FirstName:GetValue(), "Anna", "Anna's first name")
    expect_equal(bo.LastName:GetValue(), "Bo", "Bo's last name")
    expect_equal(store:GetContactByNumber("+1 555 0199"), nil, "a number nobody owns")
  end},
  {"the anniversary's attribute is spelled Anniversay", function()
    expect_equal(type(anna.Anniversay), "userdata", "Anniversay")
    expect_equal(anna.Anniversary, nil, "Anniversary")
    expect_equal(type(anna:GetAnniversary()), "userdata", "GetAnniversary")
  end},
  {"accessors named apart from their constant read the same property", function()
    anna:SetBusinessAddressPostalCode("10115")
    expect_equal(anna.BusinessPostalCode:GetValue(), "10115", "BusinessPostalCode")
    expect_equal(anna:GetBusinessAddressPostalCode():GetValue(), "10115", "GetBusinessAddressPostalCode")
    anna.RingTone = "bell.wav"
    expect_equal(anna:GetRingTone():GetValue(), "bell.wav", "GetRingTone")
    anna:SetIM1Address("anna@im")
    expect_equal(anna.IMAddress1:GetValue(), "anna@im", "IMAddress1")
    expect_equal(anna.Ringtone, nil, "the constant's own spelling")
  end},
  {"a property without a value is an empty optionalstring", function()
    local first = bo:GetFirstName()
    expect_equal(first:HasValue(), false, "HasValue")
    expect_equal(first:GetValue(), "", "GetValue")
    expect_equal(swig_type(first), "zentrix::optional<Velora::string > *", "class")
  end},
  {"read-only attributes refuse a value", function()
    for _, name in ipairs({"ID", "SMS", "MMS", "DisplayName", "ContactChanged"}) do
      expect_error("Attempt to set immutable variable: " .. name, function() anna[name] = "x" end)
    end
    for _, name in ipairs({"OnContactChanged", "OnContactCreated", "OnContactDeleted"}) do
      expect_error("Attempt to set immutable variable: " .. name, function() store[name] = 1 end)
    end
    expect_equal(anna.ID, anna:GetIDForLua(), "ID is a plain string")
    expect_equal(type(anna.ID), "string", "ID's type")
  end},
  {"a property without a value answers no to every test and has no text", function()
    local property = ContactProperty(2)
    for _, test in ipairs({"IsUnsignedLong", "IsLong", "IsDate", "IsString", "IsByteArray", "IsBool", "HasValue"}) do
      expect_equal(property[test](property), false, test)
    end
    expect_equal(property:GetPropertyID(), 2, "id")
    expect_error("boost::bad_get", property.GetString, property)
  end},
  {"ClearEmptyProperties keeps the order of the rest", function()
    local properties = batch(ContactPropertyID_FirstName, ContactPropertyID_MiddleName, ContactPropertyID_LastName)
    expect_equal(anna:GetProps(properties), 0, "GetProps")
    properties:ClearEmptyProperties()
    expect_equal(properties:GetCount(), 2, "count")
    expect_equal(properties:GetItem(0):GetString(), "Anna", "first")
    expect_equal(properties:GetItem(1):GetString(), "Bell", "second")
  end},
  {"a batch outlives the variables of its properties", function()
    local properties = batch(ContactPropertyID_FirstName, ContactPropertyID_CompanyName)
    collectgarbage("collect")
    -- New properties would take the place of freed ones.
    local others = {}
    for i = 1, 64 do others[i] = ContactProperty(ContactPropertyID_JobTitle) end
    expect_equal(anna:GetProps(properties), 0, "GetProps")
    expect_equal(properties:GetItem(0):GetString(), "Anna", "first name")
    expect_equal(properties:GetItem(1):GetString(), "Zeq", "company")
  end},
  {"a property read from a batch keeps the batch", function()
    local first = (function()
      local properties = batch(ContactPropertyID_FirstName)
      anna:GetProps(properties)
      return properties:GetItem(0)
    end)()
    collectgarbage("collect")
    expect_equal(first:GetString(), "Anna", "the property")
  end},
  {"two script objects of the store, collected, leave the store", function()
    local a, b = ContactDatabase_Instance(), ContactDatabase_Instance()
    expect_equal(swig_equals(a, b), true, "the same store")
    a, b = nil, nil
    collectgarbage("collect")
    expect_equal(ContactDatabase_Instance():GetContactByNumber("+4930111").LastName:GetValue(), "Bell", "store")
  end},
  {"a contact read from a result outlives the result", function()
    local contact = (function() return store:Select(nil, nil):GetItem(0) end)()
    collectgarbage("collect")
    expect_equal(type(contact:GetIDForLua()), "string", "its id")
  end},
  {"the favourites through a generator", function()
    local favorites = store:GetFavorite()
    expect_equal(favorites:GetCount(), 1, "favourites")
    local generator = LibraryGeneratorPoomContact(favorites, nil, "", -1)
    expect_equal(generator:GetData(0).FirstName:GetValue(), "Anna", "the generator's first element")
    expect_equal(generator.Collection:GetCount(), 1, "bound collection")
  end},
  {"a contact's Delete answers a boxed code", function()
    local contact = (function() local c = store:GetContactByNumber("+4930222") return c end)()
    expect_equal(swig_type(contact:Delete()), "HRESULT *", "deleted")
    expect_equal(swig_type(contact:Delete()), "HRESULT *", "already deleted")
  end},
}
