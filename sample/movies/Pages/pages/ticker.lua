-- The ticker page: follows the ticker an outside program writes into the
-- registry and writes each item it hears on the error stream
-- ("ticker TITLE|DESCRIPTION|OTHER|IMAGE").
require "RSSReader_svc"

local clip = ...
local reader = RSSReader_Registry()

reader.onMessageInfoChange:Connect(function(info)
  io.stderr:write(string.format("ticker %s|%s|%s|%s\n", info.strTitle, info.strDescription, info.strOtherInfo,
                                info.strImagePath))
end)

function clip:OnReady()
  if reader:Init() then reader:Start() end
end
