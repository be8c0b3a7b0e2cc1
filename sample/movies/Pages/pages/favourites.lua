-- The favourites page: on entry and whenever the favourites program changes
-- its contacts, it says on the error stream who stands at each carousel
-- position ("fav P NAME"); the Enter key (13) asks the program to call the
-- contact at position 1.
require "MyKindred_manager_svc"

local clip = ...
local keyDown = 1
local enter = 13
local carousel = ZeqMyKindred()

local function report()
  for position = 0, 4 do
    io.stderr:write(string.format("fav %d %s\n", position, carousel:GetContactName(position)))
  end
end

local function updated() report() end
carousel.OnZorb4Update:Connect(updated)

-- The carousel hears the favourites program for as long as it lives, and
-- its listener keeps it alive: it leaves with the page, or every showing
-- would write every change again.
local request = _request
request.NavigateOutTo:Connect(function()
  carousel.OnZorb4Update:Disconnect(updated)
  request:NavigateComplete()
end)

function clip:OnReady() report() end
function clip:OnKey(type, code)
  if code ~= enter then return false end
  if type == keyDown then carousel:NotifyZorb4Service(1, Zorb4_MOP_CALL) end
  return true
end
