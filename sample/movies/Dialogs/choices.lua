-- Thirty choices in a list of eight rows: the first starts selected, 40 and
-- 38 move the selection and scroll the list with it, and Enter answers OK
-- with the chosen item's name.
local clip = ...
local rows = 8
local list = nil
local generator = nil
local count = 0

function clip:OnReady()
  local manager = _application.DialogManager
  local items = manager:GetDialogTree(_dialog:GetDialog()):GetChildren()
  count = items:GetCount()
  list = nuvex.NewList(clip, rows)
  generator = LibraryGeneratorDialogItem(items, list:GetMovie(), "Dialogs", 2)
  list:SetGenerator(generator)
  list:SetSelectedIndex(0)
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

function clip:OnKey(type, code)
  if list == nil or type ~= 1 then return code == 13 or code == 38 or code == 40 end
  if code == 40 then
    select(list:GetSelectedIndex() + 1)
  elseif code == 38 then
    select(list:GetSelectedIndex() - 1)
  elseif code == 13 then
    _dialog.Result.UserValue = generator:GetData(list:GetSelectedIndex()).Name
    _dialog:Exit(DialogExitType_OK)
  else
    return false
  end
  return true
end
