-- The call history page: takes the navigation keys while it is shown.
local clip = ...
local selected = 1
function clip:OnKey(type, code)
  if type ~= 1 then return false end
  if code == 38 and selected > 1 then selected = selected - 1 return true end
  if code == 40 then selected = selected + 1 return true end
  return false
end
