-- The album page: starts the media indexer through the camera album, makes
-- a thumbnail of every entry of the media list and says how many on the error
-- stream ("album: N items"); it builds again whenever the indexer signals a
-- change.
require "camera_album_svc"

local clip = ...
local album = ZeqCameraAlbum()
local thumbnails = {}

local function build()
  thumbnails = {}
  local count = album:GetImageCount()
  local index = 0
  while index < count do
    local image = album:GetThumbnailImage(index)
    -- An entry without a thumbnail leaves the list: the count shrinks.
    count = album:GetImageCount()
    if index < count then thumbnails[index + 1] = image end
    index = index + 1
  end
  io.stderr:write(string.format("album: %d items\n", count))
end

local function changed() build() end
album.OnDBUpdate:Connect(changed)

-- The album holds its listener, and the listener the album: had the page not
-- let go of it, every showing would build on every change of the index.
local request = _request
request.NavigateOutTo:Connect(function()
  album.OnDBUpdate:Disconnect(changed)
  request:NavigateComplete()
end)

function clip:OnReady()
  album:Init(2)
  build()
end
