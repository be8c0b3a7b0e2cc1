-- The ticker page: follows the ticker an outside program writes into the
-- registry and writes each item it hears on the error stream
-- ("ticker TITLE|DESCRIPTION|OTHER|IMAGE").
require "RSSReader_svc"

local clip = ...
local reader = RSSReader_Registry()

local started = false

local function heard(info)
  io.stderr:write(string.format("ticker %s|%s|%s|%s\n", info.strTitle, info.strDescription, info.strOtherInfo,
                                info.strImagePath))
end
reader.onMessageInfoChange:Connect(heard)

-- The reader follows the registry for as long as it runs: it stops and its
-- listener leaves with the page, or every showing would write every item
-- again.
local request = _request
request.NavigateOutTo:Connect(function()
  if started then reader:Stop() end
  reader.onMessageInfoChange:Disconnect(heard)
  request:NavigateComplete()
end)

function clip:OnReady()
  if reader:Init() then
    reader:Start()
    started = true
  end
end
