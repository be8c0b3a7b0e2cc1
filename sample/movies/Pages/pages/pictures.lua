-- The pictures page: on entry it loads the sample picture for a texture on
-- the image pool and says on the error stream which part of the texture the
-- picture covers; Enter writes a copy of it of at most 320 × 320 as PNG
-- beside it and says how that went.
require "io_svc"

local clip = ...
local enter = 13
local folder = "\\My Documents\\My Pictures\\"
local loader = AsyncImageLoader()
local resizer = AsyncImageFactoryLoader()

loader.OnComplete:Connect(function(task, result)
  local coords = task.TextureCoords
  io.stderr:write(string.format("pictures: loaded %d u=%.4f v=%.4f\n", result, coords.right, coords.bottom))
end)
resizer.OnComplete:Connect(function(task, result)
  io.stderr:write(string.format("pictures: resized %d\n", result))
end)

function clip:OnReady()
  loader:BeginLoadFile(folder .. "sample.jpg", false, true)
end
function clip:OnKey(type, code)
  if code ~= enter then return false end
  if type == 1 then
    resizer:ResizeImage(folder .. "sample.jpg", folder .. "sample-small.png", EncoderType_PNG, 320, 320, true, false)
  end
  return true
end
