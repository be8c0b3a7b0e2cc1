-- What every core-module script test is written with. A script returns a
-- table of cases, each {name, function}; a case fails by raising an error.
-- The checks name what they compared, so a failure says which value was off.

function expect_equal(got, want, what)
  if got ~= want then
    error(string.format("%s: got %s, want %s", what or "value", tostring(got), tostring(want)), 2)
  end
end

-- The call must raise an error whose text holds `want`.
function expect_error(want, f, ...)
  local ok, message = pcall(f, ...)
  if ok then error("no error, want one with '" .. want .. "'", 2) end
  if not string.find(tostring(message), want, 1, true) then
    error(string.format("error '%s', want one with '%s'", tostring(message), want), 2)
  end
end

-- Runs every case; answers the failures, one line each.
function run_cases(cases)
  local failures = {}
  for _, case in ipairs(cases) do
    local ok, message = pcall(case[2])
    if not ok then table.insert(failures, case[1] .. ": " .. tostring(message)) end
  end
  return table.concat(failures, "\n")
end
