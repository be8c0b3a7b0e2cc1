-- The MMS inbox page: lists the outside MMS client's inbox (newest first)
-- through the module's MMS library generator, and reads it again when the
-- client says it deleted a message. Each time the list is read it says on
-- the error stream what it holds ("mms N: KEY ..."). 38 and 40 move the
-- selection (the list scrolls with it); Enter replies to the selected message.
require "messaging_svc"

local clip = ...
local rows = 8
local mmsRow = 17  -- MmsRow in the library Pages
local keyDown = 1
local service = nil
local inbox = nil
local list = nil
local generator = nil

local function report()
  local keys = {}
  for index = 0, inbox:GetCount() - 1 do keys[#keys + 1] = inbox:GetItem(index).Key end
  io.stderr:write(string.format("mms %d: %s\n", inbox:GetCount(), table.concat(keys, " ")))
end

local function select(index)
  if index < 0 or index >= inbox:GetCount() then return end
  list:SetSelectedIndex(index)
  local first = list:GetFirst()
  if index < first then
    list:SetFirst(index)
  elseif index >= first + rows then
    list:SetFirst(index - rows + 1)
  end
end

-- Reading the inbox clears the client's flag, which is a change too: only a
-- set flag asks for a reload.
local function deletionChanged()
  if inbox.m_valMsgDeleted.Value == 0 then return end
  local index = inbox:Reload(0, list:GetSelectedIndex())
  if index >= 0 then
    list:SetFirst(0)
    select(index)
  end
  report()
end

-- The inbox watches the client's flag for as long as the listener is there,
-- and the listener keeps the inbox alive: it leaves with the page, or every
-- showing would reload on every deletion.
local request = _request
request.NavigateOutTo:Connect(function()
  if inbox ~= nil then inbox.m_valMsgDeleted.OnValueChanged:Disconnect(deletionChanged) end
  request:NavigateComplete()
end)

function clip:OnReady()
  service = TBtbMsgService()
  inbox = service:GetMessages()
  list = nuvex.NewList(clip, rows)
  generator = LibraryGeneratorBtbMsgItem(inbox, list:GetMovie(), "Pages", mmsRow)
  list:SetGenerator(generator)
  if inbox:GetCount() > 0 then list:SetSelectedIndex(0) end
  inbox.m_valMsgDeleted.OnValueChanged:Connect(deletionChanged)
  report()
end

function clip:OnKey(type, code)
  if list == nil or type ~= keyDown then return code == 13 or code == 38 or code == 40 end
  if code == 40 then
    select(list:GetSelectedIndex() + 1)
  elseif code == 38 then
    select(list:GetSelectedIndex() - 1)
  elseif code == 13 then
    if inbox:GetCount() > 0 then inbox:GetItem(list:GetSelectedIndex()):Reply() end
  else
    return false
  end
  return true
end
