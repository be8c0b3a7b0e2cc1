-- The navigation, page groups, their iterators, pages and the current
-- request, as scripts reach them on the home page of the page fixture.
local nav = Application_Instance().Navigation

local function keys(iterator)
  local found = {}
  while iterator:Next() do table.insert(found, iterator:GetKey()) end
  return table.concat(found, ",")
end

return {
  {"the tray opacity is kept as the script gave it", function()
    nav.TabTrayOpacity = 0.5
    expect_equal(nav.TabTrayOpacity, 0.5, "opacity")
    nav:SetTabTrayOpacity(100)
    expect_equal(nav:GetTabTrayOpacity(), 100, "opacity by method")
  end},
  {"setting a flag fires its event", function()
    for _, flag in ipairs({"TabVisibility", "TitlebarVisibility"}) do
      local fired = 0
      nav["On" .. flag .. "Changed"]:Connect(function() fired = fired + 1 end)
      nav[flag] = not nav[flag]
      expect_equal(fired, 1, flag .. " events")
    end
  end},
  {"the title is read and written", function()
    nav.Title = "Inbox"
    expect_equal(nav:GetTitle(), "Inbox", "title")
  end},
  {"Navigate takes one to three arguments", function()
    for _, args in ipairs({{}, {URL("Velora://Home.page"), true, false, 1}}) do
      expect_error("No matching function for overloaded 'Navigation_Navigate'", nav.Navigate, nav, unpack(args))
    end
    expect_error("Invalid argument 2", nav.Navigate, nav, "Velora://Home.page")
    expect_equal(nav:Navigate(URL("Velora://Home.page")), false, "to where it stands")
    expect_equal(nav:Navigate(URL("Velora://Nowhere.page"), true), false, "to no page")
    expect_equal(nav:Navigate(URL("Velora://Nowhere.page"), true, true), false, "to no page at once")
  end},
  {"the top group's pages in order, walked twice", function()
    local group = nav.TopLevelPageGroup
    local pages = group.Pages
    expect_equal(swig_type(pages), "zentrix::ILUAMapIterator<int,Velora::Page > *|ILUAMapIteratorIntPage *", "type")
    expect_equal(pages:GetCount(), 3, "count")
    expect_equal(pages:First(), true, "First")
    expect_equal(keys(pages), "1,2,3", "keys")
    expect_equal(pages:Next(), true, "Next after the end starts again")
    expect_equal(pages:GetKey(), 1, "first key again")
    expect_equal(swig_type(pages:GetValue()), "Velora::Page *", "value")
    expect_equal(group.Level, 0, "level")
    expect_equal(group.Path:ToString(), "Velora://", "path")
  end},
  {"the current request and its page", function()
    local request = nav.CurrentRequest
    expect_equal(swig_equals(request, _request or request), true, "request")
    expect_equal(request.URL:ToString(), "Velora://Home.page", "URL")
    expect_equal(request.Page.Path:ToString(), "Velora://Home.page", "page path")
    expect_equal(request.Page:ComponentExists("page"), true, "its component")
    expect_equal(request.Page:ComponentExists("absent"), false, "no component")
    expect_equal(request.HasPreviousRequest, request.PreviousRequest ~= nil, "previous")
  end},
  {"a handler of going home reads and writes its flag", function()
    local seen = {}
    nav.OnNavigateHome:Connect(function(flag)
      seen = {swig_type(flag), flag.value}
      flag:set(true)
      table.insert(seen, flag:get())
    end)
    nav:NavigateHome()
    expect_equal(table.concat({tostring(seen[1]), tostring(seen[2]), tostring(seen[3])}, " "),
                 "out_param<bool > * false true", "type, value before and after")
  end},
  {"a page attaches its component by name under a dock of the main movie, once", function()
    local movie = nuvex.GetMovie()
    local dock = nuvex.FindGroup(movie, "GizmoDock")
    expect_equal(swig_type(dock), "nuvex::Group *", "dock")
    local page = nav.CurrentRequest.Page
    local component = page:Attach("page", dock)
    expect_equal(swig_type(component), "nuvex::Component *", "component")
    expect_equal(swig_equals(nuvex.GetMovie(component), movie), true, "in the main movie's scene")
    expect_equal(page:Attach("page", dock), nil, "while attached")
    expect_equal(page:Attach("absent", dock), nil, "no such component")
    expect_equal(page:Detach("page", dock), true, "detached")
    expect_equal(page:Detach("page", dock), false, "nothing attached any more")
    expect_equal(page:Detach("absent", dock), false, "no such component")
    expect_equal(swig_type(page:Attach("page", dock)), "nuvex::Component *", "again after the detach")
    expect_equal(page:Detach("page", dock), true, "detached again")
  end},
  {"a page attaches under groups only", function()
    local page = nav.CurrentRequest.Page
    expect_error("Invalid argument 3", page.Attach, page, "page", nuvex.GetMovie())
    expect_error("Invalid argument 3", page.Detach, page, "page", nil)
  end},
  {"direction constants", function()
    local names = {"None", "Refresh", "Left", "Right", "Front", "Back", "Arbitrary"}
    for value, name in ipairs(names) do expect_equal(_G["NavigateDirection_" .. name], value - 1, name) end
  end},
}
