-- The application object and its parts as scripts reach them.
local app = Application_Instance()

return {
  {"two instances are the same object", function()
    expect_equal(swig_equals(Application_Instance(), Application_Instance()), true, "swig_equals")
    expect_equal(swig_equals(app, _application), true, "the global")
  end},
  {"parts by method and by attribute agree", function()
    for _, part in ipairs({"Navigation", "Navigator", "Swishpad", "DialogManager"}) do
      expect_equal(swig_equals(app["Get" .. part](app), app[part]), true, part)
    end
    expect_equal(swig_type(app.Navigation), "Velora::Navigation *", "navigation type")
  end},
  {"the top-most flag reads back what was set", function()
    app.TopMost = true
    expect_equal(app.TopMost, true, "after true")
    app:SetTopMost(false)
    expect_equal(app:GetTopMost(), false, "after false")
  end},
  {"a log channel by name, counted", function()
    local log = app:GetScopedLog("Application")
    expect_equal(swig_type(log), "Velora::Log::IScopedLog *", "type")
    log = nil
    collectgarbage()
    expect_equal(swig_type(app:GetScopedLog("Application")), "Velora::Log::IScopedLog *", "again after release")
  end},
  {"the input panel shows nothing and answers nothing", function()
    expect_equal(select("#", app:ShowInputPanel(InputPanel_Keyboard)), 0, "results of Show")
    expect_equal(select("#", app:HideInputPanel(InputPanel_Keyboard)), 0, "results of Hide")
  end},
  {"a key with input off answers nothing", function()
    app:AllowInputProcessing(false)
    expect_equal(select("#", app:ProcessKey(1, 13, 0, false)), 0, "results")
    app:AllowInputProcessing(true)
  end},
  {"read-only attributes refuse a write", function()
    expect_error("Navigation", function() app.Navigation = nil end)
  end},
  {"the orientation is one of its constants", function()
    local orientation = app.Orientation
    expect_equal(orientation == ScreenOrientation_Portrait or orientation == ScreenOrientation_Landscape, true,
                 "orientation " .. tostring(orientation))
  end},
  {"events are objects scripts connect to", function()
    for _, event in ipairs({"OnVisibilityChanged", "OnBroadcastMessageChanged", "OnOrientationChanged",
                            "OnSipPanelChanged"}) do
      expect_equal(type(app[event]), "userdata", event)
    end
  end},
  {"constants are the enumerations' values in 16.16", function()
    local constants = {{"ScreenOrientation_Portrait", 0}, {"ScreenOrientation_Landscape", 1},
                       {"InputPanel_Keyboard", 0}}
    for _, c in ipairs(constants) do expect_equal(_G[c[1]], c[2], c[1]) end
  end},
}
