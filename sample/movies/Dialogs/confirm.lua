-- A yes-or-no dialog: Enter answers it with OK.
local clip = ...
function clip:OnKey(type, code)
  if type == 1 and code == 13 then
    _dialog:Exit(DialogExitType_OK)
    return true
  end
  return false
end
