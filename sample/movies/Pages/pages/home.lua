-- The home page: a clock that asks for a frame each time its minute turns,
-- and 'D' asks for confirmation in a dialog.
local clip = ...
local shown = nil
local confirm = URL("Velora://Dialogs\\confirm.dialog")
function clip:OnReady() shown = os.date("%H:%M") end
function clip:OnUpdate()
  local now = os.date("%H:%M")
  if now ~= shown then
    shown = now
    nuvex.RequestFrames(1)
  end
end
function clip:OnKey(type, code)
  if code == 68 then
    if type == 1 then _application.DialogManager:GetDialog(confirm):Show() end
    return true
  end
  return code == 13
end
