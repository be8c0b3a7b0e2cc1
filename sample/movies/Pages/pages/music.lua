-- The music page: a tap anywhere toggles playing and pausing.
local clip = ...
local playing = false
function clip:OnMouse(message)
  if message ~= 514 then return false end
  playing = not playing
  nuvex.RequestFrames(1)
  return true
end
