-- The music page: the library's artists, the first selected; 38 and 40 move
-- the selection and Enter makes the selected artist's songs the audio
-- manager's now-playing list and plays it from the first. The player's
-- status and position changes are written to the debug output as
-- "music status N" and "music pos ELAPSED REMAINING".
require "melvane_svc"

local clip = ...
local rows = 8
local artistRow = 4  -- CallRow in the library Pages: a plain row
local player = MusicPlayer_Instance()
local database = player:Database()
local list = nil
local artists = nil
local count = 0

local request = _request

local function statusChanged(status)
  MusicHelper_RetailMsg("music status " .. status)
end
local function positionChanged(elapsed, remaining)
  MusicHelper_RetailMsg("music pos " .. elapsed .. " " .. remaining)
end
player.onPlayStatusChange:Connect(statusChanged)
player.onPositionChange:Connect(positionChanged)

-- The player outlives the page: its listeners leave with the page, or every
-- showing would add two more, each writing every change once again.
request.NavigateOutTo:Connect(function()
  player.onPlayStatusChange:Disconnect(statusChanged)
  player.onPositionChange:Disconnect(positionChanged)
  request:NavigateComplete()
end)

function clip:OnReady()
  database:SelectGroup(VID_ARTISTS, FID_SONG_ARTIST, MusicWhereConditions())
  artists = database:GetCurGroupList()
  count = artists:GetCount()
  list = nuvex.NewList(clip, rows)
  list:SetGenerator(LibraryGeneratorMusicInfo(artists, list:GetMovie(), "Pages", artistRow))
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

local function playSelected()
  if count == 0 then return end
  local conditions = MusicWhereConditions()
  conditions:AddCondition(artists:GetItem(list:GetSelectedIndex()).Title)
  if database:Select(VID_SONGS_OF_ARTIST, conditions) and database:SetPlayingList() then
    player:ReloadListPlay(0)
  end
end

function clip:OnKey(type, code)
  if list == nil or type ~= 1 then return code == 13 or code == 38 or code == 40 end
  if code == 40 then
    select(list:GetSelectedIndex() + 1)
  elseif code == 38 then
    select(list:GetSelectedIndex() - 1)
  elseif code == 13 then
    playSelected()
  else
    return false
  end
  return true
end
