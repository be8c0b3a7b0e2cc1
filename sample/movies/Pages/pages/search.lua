-- The search page. Key 1 queries the text in the permanent store's
-- "Search.SampleText" and tells each completion on the error stream as
-- "search complete H S: ITEM|ITEM..." (the history and suggestion counts,
-- then the list); Enter searches that text as typed. Key 2 loads the
-- browser's bookmarks ("favorites N: NAME|NAME...", or "favorites none"
-- when there is no file to read) and key 3 tells whether the file changed
-- since ("favorites stale true|false").
require "google_suggestion_svc"
require "favorites_svc"

local clip = ...
local suggestions = ListGet()
local bookmarks = OperaFavoriteLoader("\\Application Data\\Browser\\bookmarks.adr")

local keys = {one = 49, two = 50, three = 51, enter = 13}

local function text()
  return _application.Store:GetStringValue(Lifetime_Permanent, "Search.SampleText")
end

local function completed()
  local list = suggestions:GetCollection()
  local items = {}
  for index = 0, list:GetCount() - 1 do table.insert(items, list:GetItem(index)) end
  io.stderr:write(string.format("search complete %d %d: %s\n", suggestions:GetHistoryCount(),
                                suggestions:GetSuggestionCount(), table.concat(items, "|")))
end
suggestions.OnComplete:Connect(completed)

-- The suggestions hold their listener, and the listener the suggestions: it
-- leaves with the page, or every showing would keep one more alive.
local request = _request
request.NavigateOutTo:Connect(function()
  suggestions.OnComplete:Disconnect(completed)
  request:NavigateComplete()
end)

local function loadFavorites()
  local list = bookmarks:Load()
  if list == nil then
    io.stderr:write("favorites none\n")
    return
  end
  local names = {}
  for index = 0, list:GetCount() - 1 do table.insert(names, list:GetItem(index).Name) end
  io.stderr:write(string.format("favorites %d: %s\n", list:GetCount(), table.concat(names, "|")))
end

function clip:OnKey(type, code)
  local mine = code == keys.one or code == keys.two or code == keys.three or code == keys.enter
  if type ~= 1 then return mine end
  if code == keys.one then
    suggestions:Query(text())
  elseif code == keys.enter then
    suggestions:GoogleSearch(text(), -1)
  elseif code == keys.two then
    loadFavorites()
  elseif code == keys.three then
    io.stderr:write(string.format("favorites stale %s\n", tostring(bookmarks:IsDataStaleSinceLoad())))
  end
  return mine
end
