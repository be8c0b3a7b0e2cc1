-- The home page: a clock that asks for a frame each time its minute turns.
local clip = ...
local shown = nil
function clip:OnReady() shown = os.date("%H:%M") end
function clip:OnUpdate()
  local now = os.date("%H:%M")
  if now ~= shown then
    shown = now
    nuvex.RequestFrames(1)
  end
end
function clip:OnKey(type, code) return code == 13 end
