-- The widgets page: on entry it says on the error stream which widgets the
-- widget service lists ("widgets N ID..."); the Enter key (13) opens the
-- first of them and says what the service answered ("widgets open true").
require "KVL_svc"

local clip = ...
local keyDown = 1
local enter = 13
local manager = KvLManager()

local function report()
  local widgets = manager:GetAllWidgets()
  local words = {"widgets", tostring(widgets:GetCount())}
  for i = 0, widgets:GetCount() - 1 do words[#words + 1] = tostring(widgets:GetItem(i):GetWidgetID()) end
  io.stderr:write(table.concat(words, " ") .. "\n")
end

function clip:OnReady() report() end
function clip:OnKey(type, code)
  if code ~= enter then return false end
  if type == keyDown then
    io.stderr:write(string.format("widgets open %s\n", tostring(manager:OpenWidget(TWidget_WIDGE_MODE_OPEN))))
  end
  return true
end
