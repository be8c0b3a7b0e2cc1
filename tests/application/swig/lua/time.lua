-- Times, the digit helper and the store as scripts use them.
local now = Time_GetNow()

return {
  {"digits by position", function()
    local digits = {{1234, 1, 4}, {1234, 3, 2}, {1234, 5, 0}, {-17, 1, -7}, {-17, 2, -1},
                    {2147483647, 10, 2}, {-2147483648, 10, -2}, {2147483647, 11, 0}, {2147483647, 40, 0},
                    {98, 0, 8}, {98, 1.9, 8}}
    for _, d in ipairs(digits) do
      expect_equal(NumberUtilities_GetDigit(d[1], d[2]), d[3],
                   string.format("digit %s of %s", tostring(d[2]), tostring(d[1])))
    end
  end},
  {"a picture formats with that picture, option 1 drops seconds and marker", function()
    local picture = now:GetTimeString("HH:mm:ss")
    expect_equal(string.match(picture, "^%d%d:%d%d:%d%d$") ~= nil, true, "picture form " .. picture)
    local short = now:GetTimeString(TimeFormatOptions_ExcludeTimeMarker)
    expect_equal(string.match(short, "^%d?%d:%d%d$") ~= nil, true, "option form " .. short)
  end},
  {"a number picks the options form of the date too", function()
    expect_equal(now:GetDateString("yyyy"), tostring(now.Year), "year picture")
    expect_equal(now:GetDateString(DateFormatOptions_UseShortDate) ~= "yyyy", true, "options form")
  end},
  {"overloads refuse other counts", function()
    local calls = {{"Time_GetTimeString", now.GetTimeString, {now}}, {"Time_GetTimeString", now.GetTimeString, {now, 1, 2}},
                   {"Time_GetDateString", now.GetDateString, {now}}, {"Time_IsSameDay", now.IsSameDay, {now}},
                   {"Time_IsSameDay", now.IsSameDay, {now, now, 0, 0, 0, 0}}}
    for _, c in ipairs(calls) do
      expect_error("No matching function for overloaded '" .. c[1] .. "'", c[2], unpack(c[3]))
    end
  end},
  {"a file time is an object scripts hand on", function()
    local fileTime = now:GetFileTimeInt64()
    expect_equal(swig_type(fileTime), "__int64 *", "type")
    expect_equal(fileTime == now:GetFileTimeInt64(), false, "each call makes its own")
    expect_error("attempt to index", function() return fileTime.value end)
    expect_error("Invalid argument 1", now.GetFileTimeInt64, fileTime)
  end},
  {"a new time is the invalid zero time", function()
    local zero = Time()
    expect_equal(zero.IsValid, false, "IsValid")
    expect_equal(zero:IsValidScript(), false, "IsValidScript")
    expect_equal(zero.Year, 0, "year")
    expect_equal(now.IsValid, true, "now is valid")
  end},
  {"same day by every count", function()
    expect_equal(now:IsSameDay(now), true, "itself")
    expect_equal(now:IsSameDay(now, 0, 0, 0), true, "no move")
    expect_equal(now:IsSameDay(now, 1), false, "a year on")
    expect_equal(now:IsToday(), true, "today")
    expect_equal(Time_GetMinutesBetweenTheseTwoTimes(now, now), 0, "minutes to itself")
  end},
  {"the store keeps both kinds under both lifetimes", function()
    local store = Application_Instance().Store
    expect_equal(swig_equals(store, Application_Instance():GetStore()), true, "the one store")
    for _, lifetime in ipairs({Lifetime_Application, Lifetime_Permanent}) do
      expect_equal(select("#", store:SetStringValue(lifetime, "core_test_text", "abc")), 0, "setter results")
      store:SetIntValue(lifetime, "core_test_number", -5)
      expect_equal(store:GetStringValue(lifetime, "core_test_text"), "abc", "text " .. lifetime)
      expect_equal(store:GetIntValue(lifetime, "core_test_number"), -5, "number " .. lifetime)
    end
  end},
  {"a change event for a lifetime the store has, nil for another", function()
    local store = Application_Instance().Store
    local fired = 0
    store:GetValueChangedEvent(Lifetime_Application, "core_test_watch"):Connect(function() fired = fired + 1 end)
    store:SetIntValue(Lifetime_Application, "core_test_watch", 1)
    expect_equal(fired, 1, "events")
    expect_equal(store:GetValueChangedEvent(7, "core_test_watch"), nil, "unknown lifetime")
  end},
  {"constants", function()
    local constants = {{"TimeFormatOptions_Default", 0}, {"TimeFormatOptions_ExcludeTimeMarker", 1},
                       {"DateFormatOptions_Default", 0}, {"DateFormatOptions_UseShortDate", 1},
                       {"DateFormatOptions_UseLongDate", 2}, {"DateFormatOptions_UseDayOfWeek", 3},
                       {"DateFormatOptions_UseYearMonth", 4}, {"Lifetime_Application", 0},
                       {"Lifetime_Permanent", 1}}
    for _, c in ipairs(constants) do expect_equal(_G[c[1]], c[2], c[1]) end
  end},
}
