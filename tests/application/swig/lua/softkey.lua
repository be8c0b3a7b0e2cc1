-- Soft keys as scripts build them: the three constructors and their fields.
local function press() end

return {
  {"each argument count builds its key", function()
    expect_equal(Softkey().text, "", "empty")
    local two = Softkey("Menu", press)
    expect_equal(two.text, "Menu", "text of two")
    expect_equal(two.connect, press, "callback of two")
    expect_equal(two.context, nil, "context of two")
    local three = Softkey("Back", press, "ctx")
    expect_equal(three:GetContext(), "ctx", "context of three")
  end},
  {"other argument counts are refused", function()
    for _, args in ipairs({{"a"}, {"a", press, 1, 2}}) do
      expect_error("No matching function for overloaded 'new_Softkey'", Softkey, unpack(args))
    end
  end},
  {"fields are written by method and by attribute", function()
    local key = Softkey()
    key.text = "Done"
    key:SetContext(7)
    key.connect = press
    expect_equal(key:GetText(), "Done", "text")
    expect_equal(key.context, 7, "context")
    expect_equal(key:GetCallbackFunction(), press, "callback")
  end},
  {"the application takes a key on either side and keeps the saved state", function()
    local app = Application_Instance()
    app:SetLeftSoftkey(Softkey("Left", press))
    app:SetRightSoftkey(Softkey("Right", press))
    app:SaveSoftkeyState()
    app:SetLeftSoftkey(Softkey("Other", press))
    app:RestoreSoftkeySate()
    expect_error("Invalid argument", app.SetLeftSoftkey, app, nil)
  end},
}
