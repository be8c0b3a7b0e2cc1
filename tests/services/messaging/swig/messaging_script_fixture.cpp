/*
 * Opens "messaging_svc" in a fresh script state for each test, on top of the mail store fixture,
 * and delivers Ann's SMS messages into the Inbox. RealizedEntries reads the layout of a generator
 * that a script made. It initializes the generator with the given host, stage and library,
 * realizes every entry, writes them out, and uninitializes it before returning. TearDown closes
 * the script first, then destroys the contacts database instance, and only then tears down the
 * mail store.
 */
#include "tests/services/messaging/swig/messaging_script_fixture.h"

#include "foundation/lists/sequential_item_generator_base.h"
#include "services/contacts/poom_database.h"
#include "services/messaging/swig/messaging_script_module.h"
#include "services/messaging/threaded_message.h"
#include "swig/runtime/binding_values.h"

namespace velora::testing {

std::string RealizedEntries(lua_State* L, nuvex::IListHost& host, nuvex::GLESStage* stage, nuvex::Library* library,
                            bool markMissingRows) {
  using Generator = nuvex::SequentialItemGeneratorBase<Velora::database::IThreadedMessage>;
  lua_getglobal(L, "generator");
  // The conversion yields nullptr when the global is missing or is not this generator type, and
  // that case is answered as "no generator" without touching the host.
  Generator* generator = velora::swig::ToObject<Generator>(L, -1);
  lua_pop(L, 1);
  if (generator == nullptr) return "no generator";
  generator->Initialize(&host, stage, library);
  // Realization starts at data index 0 and continues until RealizeNext reports that nothing more
  // was realized.
  generator->RealizeFirst(0);
  while (generator->RealizeNext()) {
  }
  std::string entries;
  // For example, a header for index 0 followed by item 0 and then item 1 gives "h0 0 1". With
  // markMissingRows, a row that got no item becomes "1-".
  for (uint32_t p = 0; p < generator->GetRealizedCount(); ++p) {
    if (!entries.empty()) entries += ' ';
    if (generator->IsRealizedHeader(p)) entries += 'h';
    entries += std::to_string(generator->GetRealizedDataIndex(p));
    if (markMissingRows && generator->GetRealizedItem(p) == nullptr) entries += '-';
  }
  generator->Uninitialize();
  return entries;
}

void MessagingScriptTest::SetUp() {
  MailStoreTest::SetUp();
  // The module is opened through lua_pcall, so a failure to open it fails SetUp instead of
  // aborting the process.
  lua_pushcfunction(script_.L, luaopen_messaging_svc);
  ASSERT_EQ(lua_pcall(script_.L, 0, 0, 0), 0);
}

void MessagingScriptTest::TearDown() {
  // The script is closed before the contacts and mail stores go, so no script object is still
  // alive when the stores are torn down.
  script_.Close();
  // Conversations look names up in the contacts, which opens their store.
  Velora::services::contacts::PoomDatabase::DestroyInstance();
  MailStoreTest::TearDown();
}

// The text goes into the subject, and the conversation reads it back as the body. The number
// Deliver returns is what mapi::MoveMessage takes.
int64_t MessagingScriptTest::FromAnn(int minute, const char16_t* text) {
  TestMessage message;
  message.minute = minute;
  message.subject = text;
  return Deliver(u"SMS", mapi::Folder::Inbox, message);
}

}  // namespace velora::testing
