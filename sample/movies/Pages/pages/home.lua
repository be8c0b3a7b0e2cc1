-- The home page: a clock that asks for a frame each time its minute turns;
-- 'D' asks for confirmation in a dialog, 'L' offers a list of choices, and
-- letters leave the shell:
-- 'K' the clock, 'E' a new e-mail, 'A' the album on the sample picture,
-- 'P' the album on a picked picture, and 'T' counts a tab tap.
-- The top 40 pixels hold the tray: the pen coming up over icon n (40 pixels
-- each) taps it. Once ready, the page asks for the operator's logo and says
-- on the error stream what it got, and lists the favourite contacts, all in
-- view; the list follows the favourites as they change.
require "shellnotifyicon_svc"
require "cril_svc"
require "contacts_database_svc"

local clip = ...
local trayHeight = 40
local trayIconWidth = 40
local penUp = 514
local tray = CShellNotifyIcon()
tray:Initialize()
local operatorLogo = OperatorLogoCustomization()
operatorLogo.OnLoadLogoComplete:Connect(function(sender, path)
  io.stderr:write("operator logo: " .. path .. "\n")
end)
local shown = nil
local favoriteRows = 50
local favoriteRow = 3  -- FavoriteRow in the library Pages
local favorites = nil
local favoriteList = nil
local favoriteGenerator = nil
local confirm = URL("Velora://Dialogs\\confirm.dialog")
local choices = URL("Velora://Dialogs\\choices.dialog")
local samplePicture = "\\My Documents\\My Pictures\\sample.jpg"

-- The list changed with the favourites: draw it.
local function redraw() nuvex.RequestFrames(1) end

local function openPickedPicture()
  local picture = Shell_PickPicture(true, "\\My Documents\\My Pictures")
  if picture ~= "" then Shell_NavigateTo(ShellLocation_Album, picture) end
end

local keys = {
  [68] = function() _application.DialogManager:GetDialog(confirm):Show() end,
  [76] = function() _application.DialogManager:GetDialog(choices):Show() end,
  [75] = function() Shell_NavigateTo("ShellLocation::Clock", "") end,
  [69] = function() Shell_NavigateTo(ShellLocation_EmailNewMessage) end,
  [65] = function() Shell_NavigateTo(ShellLocation_Album, samplePicture) end,
  [84] = function() Shell_LogUserBehavior(1) end,
  [80] = openPickedPicture,
}

function clip:OnReady()
  shown = os.date("%H:%M")
  operatorLogo:Init()
  favorites = ContactDatabase_Instance():GetFavorite()
  favoriteList = nuvex.NewList(clip, favoriteRows)
  favoriteGenerator = LibraryGeneratorPoomContact(favorites, favoriteList:GetMovie(), "Pages", favoriteRow)
  favoriteList:SetGenerator(favoriteGenerator)
  favorites.CollectionReset:Connect(redraw)
end

-- The favourites are the contacts database's own, which lives as long as the
-- shell: the listener leaves with the page, or every showing would add one
-- more.
local request = _request
request.NavigateOutTo:Connect(function()
  if favorites ~= nil then favorites.CollectionReset:Disconnect(redraw) end
  request:NavigateComplete()
end)
function clip:OnMouse(message, x, y)
  if message ~= penUp or y >= trayHeight then return false end
  tray:SendEvent(x / trayIconWidth)
  return true
end
function clip:OnUpdate()
  local now = os.date("%H:%M")
  if now ~= shown then
    shown = now
    nuvex.RequestFrames(1)
  end
end
function clip:OnKey(type, code)
  local action = keys[code]
  if action then
    if type == 1 then action() end
    return true
  end
  return code == 13
end
