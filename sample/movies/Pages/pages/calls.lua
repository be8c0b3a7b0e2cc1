-- The call history page: each time it is shown it reads the call log, the
-- newest call selected; 38 and 40 move the selection (the list scrolls with
-- it) and Enter calls the selected call's contact by its default way.
require "contacts_database_svc"
require "call_log_database_svc"

local clip = ...
local rows = 8
local callRow = 4  -- CallRow in the library Pages
local list = nil
local generator = nil
local count = 0

function clip:OnReady()
  local calls = CallLogDatabase():Select(nil, nil)
  count = calls:GetCount()
  list = nuvex.NewList(clip, rows)
  generator = LibraryGeneratorCallLogContact(calls, list:GetMovie(), "Pages", callRow)
  list:SetGenerator(generator)
  if count > 0 then list:SetSelectedIndex(0) end
end

local function select(index)
  if index < 0 or index >= count then return end
  list:SetSelectedIndex(index)
  local first = list:GetFirst()
  if index < first then
    list:SetFirst(index)
  elseif index >= first + rows then
    list:SetFirst(index - rows + 1)
  end
end

local function callSelected()
  if count == 0 then return end
  local contact = generator:GetData(list:GetSelectedIndex()):GetPoomContact()
  if contact:HasValue() then contact:GetValue():ConnectVia(ContactPropertyID_DefaultContactMethodID) end
end

function clip:OnKey(type, code)
  if list == nil or type ~= 1 then return code == 13 or code == 38 or code == 40 end
  if code == 40 then
    select(list:GetSelectedIndex() + 1)
  elseif code == 38 then
    select(list:GetSelectedIndex() - 1)
  elseif code == 13 then
    callSelected()
  else
    return false
  end
  return true
end
