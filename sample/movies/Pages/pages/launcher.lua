-- The launcher page: on entry and on 'R' it says on the error stream what the
-- Start Menu, the composite launcher and the home screen's pages list, shows
-- the shortcuts in a list and loads each shortcut's icon, saying for each
-- whether it came (1) or not (0) and when all have answered; 'L' launches the
-- Notes shortcut and 'U' stores the composite launcher's first entry renamed
-- "Edited", each saying what it answered.
require "launcher_svc"

local clip = ...
local keyDown = 1
local keys = {R = 82, L = 76, U = 85}
local rows = 8
local shortcutRow = 9  -- ShortcutRow in the library Pages
local composite = CompositeManager_Instance()
local updated = nil
local list = nil
local generator = nil
-- The loaders of the latest listing, kept until they have answered.
local loaders = {}

local function onUpdate(index) updated = index end
composite.OnUpdate:Connect(onUpdate)

-- The composite launcher lives as long as the shell: the listener leaves
-- with the page, or every showing would add one more.
local request = _request
request.NavigateOutTo:Connect(function()
  composite.OnUpdate:Disconnect(onUpdate)
  request:NavigateComplete()
end)

local function bit(answer) return answer and 1 or 0 end

local function report(label, list)
  local names = {}
  for i = 0, list:GetCount() - 1 do names[#names + 1] = list:GetItem(i):GetName() end
  io.stderr:write(string.format("launcher: %s %d: %s\n", label, list:GetCount(), table.concat(names, "|")))
end

local function show(shortcuts)
  if list == nil then
    list = nuvex.NewList(clip, rows)
    generator = ProgramFolderLibraryGenerator(shortcuts, list:GetMovie(), "Pages", shortcutRow)
    list:SetGenerator(generator)
  else
    generator.Collection = shortcuts
  end
end

local function loadIcons(shortcuts)
  local count = shortcuts:GetCount()
  local done = 0
  local batch = {}
  loaders = batch
  if count == 0 then io.stderr:write("launcher: icons done 0\n") end
  for i = 0, count - 1 do
    local name = shortcuts:GetItem(i):GetName()
    local loader = AsyncIconLoader()
    batch[#batch + 1] = loader
    loader.OnComplete:Connect(function(_, made)
      io.stderr:write(string.format("launcher: icon %s %d\n", name, made))
      done = done + 1
      if done == count then io.stderr:write(string.format("launcher: icons done %d\n", count)) end
    end)
    loader:BeginLoadIcon(shortcuts:GetItem(i):GetPath())
  end
end

local function reportAll()
  local shortcuts = ProgramFolderManager_Instance():GetLaunchItems()
  report("shortcuts", shortcuts)
  show(shortcuts)
  loadIcons(shortcuts)
  report("composite", composite:GetLaunchItems())
  report("pages", VeloraManager_Instance():GetLaunchItems())
end

local function launchNotes()
  local notes = ProgramFolderItem("Notes", "\\Windows\\Start Menu\\Programs\\Notes.lnk")
  io.stderr:write(string.format("launcher: launch Notes %d\n", bit(notes:Launch())))
end

local function renameFirst()
  local first = composite:GetLaunchItems():GetItem(0)
  first:SetName("Edited")
  updated = nil
  local answer = composite:Update(first)
  if updated ~= nil then io.stderr:write(string.format("launcher: update %d %d\n", updated, bit(answer))) end
end

function clip:OnReady() reportAll() end
function clip:OnKey(type, code)
  if type ~= keyDown then return code == keys.R or code == keys.L or code == keys.U end
  if code == keys.R then
    reportAll()
  elseif code == keys.L then
    launchNotes()
  elseif code == keys.U then
    renameFirst()
  else
    return false
  end
  return true
end
