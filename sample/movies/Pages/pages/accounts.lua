-- The accounts page: on entry and after each set-up it tells on the error
-- stream each ready-made account by provider ("accounts P NAME|ADDRESS",
-- both empty when there is none); the Enter key (13) sets up an account of
-- the first provider with the user name and password in the permanent
-- store's "Provision.User" and "Provision.Password" and tells the name it
-- was given ("accounts created NAME", empty when none appeared).
require "messaging_svc"

local clip = ...
local keyDown = 1
local enter = 13
local firstProvider = 0
local mail = TPellamMail()

local function report()
  for provider = 0, 3 do
    io.stderr:write(string.format("accounts %d %s|%s\n", provider, mail:GetDisplayName(provider),
                                  mail:GetEmailAddress(provider)))
  end
end

local function setUp()
  local store = _application.Store
  local name = mail:CreateAccount(firstProvider, store:GetStringValue(Lifetime_Permanent, "Provision.User"),
                                  store:GetStringValue(Lifetime_Permanent, "Provision.Password"))
  io.stderr:write(string.format("accounts created %s\n", name))
  report()
end

function clip:OnReady() report() end
function clip:OnKey(type, code)
  if code ~= enter then return false end
  if type == keyDown then setUp() end
  return true
end
