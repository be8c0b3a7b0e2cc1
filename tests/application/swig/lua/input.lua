-- The navigator and the flick detector as scripts switch them.
local app = Application_Instance()

return {
  {"each direction of the flick detector is switched on its own", function()
    local pad = app.Swishpad
    pad.VerticalEnabled = true
    pad:SetHorizontalEnabled(false)
    expect_equal(pad:GetVerticalEnabled(), true, "vertical")
    expect_equal(pad.HorizontalEnabled, false, "horizontal")
    pad:DisableAll()
    expect_equal(pad.VerticalEnabled, false, "vertical after DisableAll")
  end},
  {"events of both input objects", function()
    local members = {{app.Navigator, {"OnSwipeUp", "OnSwipeDown", "OnSwipeLeft", "OnSwipeRight", "OnWheel",
                                      "OnWheelEnd"}},
                     {app.Swishpad, {"OnUp", "OnDown", "OnLeft", "OnRight"}}}
    for _, object in ipairs(members) do
      for _, event in ipairs(object[2]) do expect_equal(type(object[1][event]), "userdata", event) end
    end
  end},
  {"constants", function()
    local constants = {{"WheelDirection_Clockwise", 0}, {"WheelDirection_CounterClockwise", 1},
                       {"NavigatorMode_VerticalSwipe", 1}, {"NavigatorMode_HorizontalSwipe", 2},
                       {"NavigatorMode_Wheel", 4}}
    for _, c in ipairs(constants) do expect_equal(_G[c[1]], c[2], c[1]) end
  end},
}
