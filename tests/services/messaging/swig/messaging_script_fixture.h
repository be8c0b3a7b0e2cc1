// The mail store fixture with a script state in which "messaging_svc" is
// open, as the module's script tests share it.
#pragma once

#include <string>

#include "platform/nuvex/list_control.h"
#include "tests/services/messaging/mail_store_fixture.h"
#include "tests/support/foundation/lua_state_fixture.h"

namespace velora::testing {

// Realizes every entry of the sequential generator in the global
// `generator` and answers them in order: the data index, "h" before a
// header's, and with `markMissingRows` "-" after one that got no row.
std::string RealizedEntries(lua_State* L, nuvex::IListHost& host, nuvex::GLESStage* stage, nuvex::Library* library,
                            bool markMissingRows);

class MessagingScriptTest : public MailStoreTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // An SMS from Ann (her address "Ann@example") in the SMS Inbox at that minute.
  int64_t FromAnn(int minute, const char16_t* text);

  LuaScript script_;
};

}  // namespace velora::testing
