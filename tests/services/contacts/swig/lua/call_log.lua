-- The call-log module over the seeded log, newest first: outgoing to Anna
-- (+4930111), missed from 555 0100 (no contact's), incoming without a
-- number, missed from Bo (+4930222).
require "contacts_database_svc"
require "call_log_database_svc"

local function numbers(result)
  local list = {}
  for i = 0, result:GetCount() - 1 do
    local number = result:GetItem(i):GetNumber()
    table.insert(list, number:HasValue() and number:GetValue() or "-")
  end
  return table.concat(list, ",")
end

local function filtered(value)
  local condition = CallLogWhereCondition()
  condition:SetCondition("Filter", Operator_Equals, value)
  return numbers(CallLogDatabase():Select(condition, nil))
end

return {
  {"the filters are constants", function()
    expect_equal(CallLogWhereCondition_All, 0, "All")
    expect_equal(CallLogWhereCondition_Missed, 1, "Missed")
    expect_equal(CallLogWhereCondition_Incoming, 2, "Incoming")
    expect_equal(CallLogWhereCondition_Outgoing, 3, "Outgoing")
  end},
  {"the whole log, newest first", function()
    expect_equal(numbers(CallLogDatabase():Select(nil, nil)), "+4930111,555 0100,-,+4930222", "numbers")
  end},
  {"the filter by its number, whatever the case of its name", function()
    expect_equal(filtered(CallLogWhereCondition_Outgoing), "+4930111", "outgoing")
    expect_equal(filtered(CallLogWhereCondition_Missed), "555 0100,+4930222", "missed")
    local condition = CallLogWhereCondition()
    condition:SetCondition("filter", 0, CallLogWhereCondition_Incoming)
    expect_equal(numbers(CallLogDatabase():Select(condition, nil)), "-", "incoming")
  end},
  {"a value that is no number is the filter All", function()
    expect_equal(filtered("abc"), "+4930111,555 0100,-,+4930222", "text")
    expect_equal(filtered(true), "+4930111,555 0100,-,+4930222", "boolean")
    expect_equal(filtered("3"), "+4930111", "a text Lua reads as a number")
  end},
  {"the limit counts positions and -1 reads the whole log", function()
    local calls = CallLogDatabase()
    expect_equal(calls.LastNumberOfCalls, 0, "initial")
    calls:SetLastNumberOfCalls(2.7)
    expect_equal(calls:GetLastNumberOfCalls(), 2, "a fraction")
    expect_equal(numbers(calls:Select(nil, nil)), "+4930111,555 0100", "two positions")
    calls.LastNumberOfCalls = -1
    expect_equal(calls.LastNumberOfCalls, 4294967295, "minus one")
    expect_equal(numbers(calls:Select(nil, nil)), "+4930111,555 0100,-,+4930222", "whole log")
  end},
  {"an entry keeps its result through a full collection", function()
    local entry = (function() return CallLogDatabase():Select(nil, nil):GetItem(1) end)()
    collectgarbage("collect")
    expect_equal(entry:GetNumber():GetValue(), "555 0100", "number")
    expect_equal(entry:IOMMissedCall(), true, "missed")
  end},
  {"a number no contact owns, and no number, give no contact", function()
    local result = CallLogDatabase():Select(nil, nil)
    for _, at in ipairs({1, 2}) do
      local contact = result:GetItem(at):GetPoomContact()
      expect_equal(contact:HasValue(), false, "HasValue " .. at)
      expect_equal(contact:GetValue(), nil, "GetValue " .. at)
    end
    expect_equal(result:GetItem(2):GetNumber():HasValue(), false, "no number")
  end},
  {"the matched contact outlives the entry's result", function()
    local contact = (function()
      return CallLogDatabase():Select(nil, nil):GetItem(0):GetPoomContact():GetValue()
    end)()
    collectgarbage("collect")
    expect_equal(contact.FirstName:GetValue(), "Anna", "first name")
  end},
  {"an entry's directions, flags and times", function()
    local entry = CallLogDatabase():Select(nil, nil):GetItem(0)
    expect_equal(entry:IOMOutgoingCall(), true, "outgoing")
    expect_equal(entry:IOMIncomingCall(), false, "incoming")
    expect_equal(entry:GetRoaming(), false, "roaming")
    expect_equal(entry:GetName():HasValue(), false, "name")
    expect_equal(Time_GetMinutesBetweenTheseTwoTimes(entry:GetStartTime(), entry:GetEndTime()), 1, "a minute")
  end},
  {"the phone writes its log: Insert and Update are refused", function()
    local calls = CallLogDatabase()
    local entry = calls:Select(nil, nil):GetItem(0)
    expect_equal(calls:Insert(entry), DatabaseOperationResult_InvalidOperation, "Insert")
    expect_equal(calls:Update(entry), DatabaseOperationResult_InvalidOperation, "Update")
  end},
  {"a result never goes out of date", function()
    local result = CallLogDatabase():Select(nil, nil)
    expect_equal(type(result:GetQueryOutDated()), "userdata", "event")
    expect_error("Attempt to set immutable variable: QueryOutDated", function() result.QueryOutDated = 1 end)
  end},
  {"a generator serves the entries of a result", function()
    local generator = LibraryGeneratorCallLogContact(CallLogDatabase():Select(nil, nil), nil, "", -1)
    collectgarbage("collect")
    expect_equal(generator:GetData(3):GetNumber():GetValue(), "+4930222", "fourth element")
    expect_equal(generator.Collection:GetCount(), 4, "bound collection")
  end},
  {"Delete removes a call from the log", function()
    local calls = CallLogDatabase()
    local entry = calls:Select(nil, nil):GetItem(3)
    expect_equal(calls:Delete(entry), DatabaseOperationResult_Success, "first")
    expect_equal(calls:Delete(entry), DatabaseOperationResult_Unknown, "again")
    expect_equal(numbers(calls:Select(nil, nil)), "+4930111,555 0100,-", "left")
  end},
}
