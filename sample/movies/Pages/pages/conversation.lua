-- The conversation page: the SMS exchanged with the sender of the newest
-- message in the SMS Inbox, newest first, each day's messages under a
-- header of their own. The list follows the conversation as messages
-- arrive, are sent, deleted or moved away. Enter answers "OK" to that
-- sender. With an empty Inbox there is nobody to talk to and the list
-- stays empty.
require "messaging_svc"

local clip = ...
local rows = 12
local messageRow = 4  -- CallRow in the library Pages: a plain row
local log = _application:GetScopedLog("Conversation")
local address = nil
local conversation = nil
-- The list lets go of a generator that is collected: keep it.
local generator = nil

-- The sender of the Inbox's newest SMS; nil for an empty Inbox.
local function newestSender()
  local newestFirst = MailSortBy()
  newestFirst:SORTBY("DeliveryTime", SortDirection_Descending)
  local inbox = MailDatabase("SMS", log):Select(MailWhereCondition(), newestFirst)
  if inbox == nil or inbox:GetCount() == 0 then return nil end
  return inbox:GetItem(0):GetSenderAddress()
end

-- Adjacent messages of different days start a new group: its header.
local function newDay(message, previous)
  return message:GetReceivedTime():IsSameDay(previous:GetReceivedTime()) and 0 or 1
end

function clip:OnReady()
  address = newestSender()
  if address == nil then return end
  conversation = MessageThreader("conversation", address, log)
  local list = nuvex.NewList(clip, rows)
  generator = SequentialLibraryGeneratorIThreadedMessage(conversation, list:GetMovie(), "Pages", messageRow)
  generator:SetHeaderComponent(list:GetMovie(), "Pages", "DayHeader")
  generator.GroupFunction:Connect(newDay)
  list:SetSequentialGenerator(generator)
end

function clip:OnKey(type, code)
  if code ~= 13 then return false end
  if type == 1 and conversation ~= nil then conversation:GetMailDatabase():SendSMSMessage("", address, "OK") end
  return true
end
