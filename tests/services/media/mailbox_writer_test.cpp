// The mailbox writer: the words it writes, the order of a value and its word
// as the audio manager hears them, and what a missing mailbox does to each
// writer's counter.
#include "services/media/mailbox_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ce/registry/registry_notify.h"
#include "services/media/audio_manager_mailbox.h"
#include "tests/support/change_collector.h"
#include "tests/support/device_fixture.h"

namespace {

namespace melvane = Velora::Services::Melvane;
using melvane::MailboxWriter;

// The two writers differ in what a send that finds no mailbox does to the counter: with these
// rules the shell remote's counter stays at 0 and the back end's moves to 1, as MissingMailboxTest
// checks.
constexpr MailboxWriter::Rules kShellRemote{.countWhenKeyMissing = false, .flush = true};
constexpr MailboxWriter::Rules kPlayerBackEnd{.countWhenKeyMissing = true, .flush = false};

// SetUp makes the mailbox key before each test, so a Send here finds it unless the test deletes
// the key first.
class MailboxWriterTest : public velora::testing::DeviceTest {
 protected:
  void SetUp() override { MakeMailbox(); }

  static void MakeMailbox() {
    HKEY key = nullptr;
    // RegCreateKeyExW opens the key if it is already there, and the handle is closed at once
    // because only the key's existence matters.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, melvane::kMailboxKey, 0, nullptr, 0, 0, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  static DWORD Word() { return melvane::ReadMailboxDword(melvane::kCommand); }
};

// The word holds the counter in its high half and the code in its low half, as CommandWord shows.
// The first send carries counter 0 with kPlay's code 1. The second carries counter 1 with kPause's
// code 3, giving 0x00010003.
TEST_F(MailboxWriterTest, EachCommandCarriesTheCounterBeforeIt) {
  MailboxWriter writer(kShellRemote);
  ASSERT_TRUE(writer.Send(melvane::kPlay));
  EXPECT_EQ(Word(), 0x00000001u);
  ASSERT_TRUE(writer.Send(melvane::kPause));
  EXPECT_EQ(Word(), 0x00010003u);
}

// The back end's counter moves on without a mailbox, which makes the long
// run to the wrap quick.
TEST_F(MailboxWriterTest, TheCounterWrapsAfter65536Commands) {
  ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, melvane::kMailboxKey), ERROR_SUCCESS);
  MailboxWriter writer(kPlayerBackEnd);
  // Each failed send still advances the back end's counter, so 65535 of them take it from 0 to
  // 0xFFFF without writing anything.
  for (int i = 0; i < 65535; ++i) ASSERT_FALSE(writer.Send(melvane::kNext));
  // The mailbox is back, so the next sends succeed. The first carries 0xFFFF, and the counter then
  // wraps to 0 for kPause.
  MakeMailbox();
  ASSERT_TRUE(writer.Send(melvane::kPlay));
  EXPECT_EQ(Word(), 0xFFFF0001u);
  ASSERT_TRUE(writer.Send(melvane::kPause));
  EXPECT_EQ(Word(), 0x00000003u);
}

// The code 0x10005 keeps only its low 16 bits, 0x0005, and counter 2 fills the high half, so the
// word is 0x00020005.
TEST_F(MailboxWriterTest, TheCodeIsCutToItsHalfOfTheWord) { EXPECT_EQ(melvane::CommandWord(2, 0x10005), 0x00020005u); }

// The audio manager wakes on "command": whatever goes with the command must
// already be there.
TEST_F(MailboxWriterTest, AValueIsWrittenBeforeItsWord) {
  // The watch reports each value written under the mailbox key, in order, so the test can see
  // which value came first.
  velora::testing::ChangeCollector changes;
  HREGNOTIFY watch = nullptr;
  ASSERT_EQ(ce::RegistryWatch(HKEY_LOCAL_MACHINE, melvane::kMailboxKey, nullptr, changes.Callback(), &watch), S_OK);
  MailboxWriter writer(kPlayerBackEnd);
  ASSERT_TRUE(writer.Send(melvane::kSeek, DWORD{42}));
  ASSERT_TRUE(writer.Send(melvane::kAddToPlaylist, std::u16string_view(u"\\My Music\\a.mp3")));
  // Two sends, each writing its value and then its word, give four reports.
  const auto reports = changes.WaitFor(4);
  RegistryCloseNotification(watch);
  ASSERT_EQ(reports.size(), 4u);
  const std::vector<std::u16string> names = {reports[0].change.valueName,
                                             reports[1].change.valueName,
                                             reports[2].change.valueName,
                                             reports[3].change.valueName};
  // The DWORD goes to "command_value" and the text to "command_value_string". Each is followed by
  // "command".
  EXPECT_EQ(names, (std::vector<std::u16string>{u"command_value", u"command", u"command_value_string", u"command"}));
  DWORD number = 0;
  // memcpy reads the DWORD out of the report's byte buffer whatever that buffer's alignment.
  std::memcpy(&number, reports[0].change.data.data(), sizeof number);
  EXPECT_EQ(number, 42u);
  // The text goes with its terminator.
  EXPECT_EQ(reports[2].change.data.size(), (std::u16string_view(u"\\My Music\\a.mp3").size() + 1) * 2);
}

// writer names the instantiated test, and counterAfter is what Counter() must read after one
// failed send.
struct MissingKeyCase {
  const char* writer;
  MailboxWriter::Rules rules;
  uint16_t counterAfter;
};

// This fixture does not derive from MailboxWriterTest, so nothing makes the mailbox key before the
// test.
class MissingMailboxTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<MissingKeyCase> {};

TEST_P(MissingMailboxTest, NothingIsWrittenAndTheCounterFollowsTheWriter) {
  MailboxWriter writer(GetParam().rules);
  EXPECT_FALSE(writer.Send(melvane::kLoadAllSongs));
  EXPECT_EQ(writer.Counter(), GetParam().counterAfter);
  HKEY key = nullptr;
  // The key is still absent after the send, so Send did not create it.
  EXPECT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, melvane::kMailboxKey, 0, 0, &key), ERROR_SUCCESS);
}

// The lambda uses each case's writer field as its test name.
INSTANTIATE_TEST_SUITE_P(Writers, MissingMailboxTest,
                         ::testing::Values(MissingKeyCase{"ShellRemote", kShellRemote, 0},
                                           MissingKeyCase{"PlayerBackEnd", kPlayerBackEnd, 1}),
                         [](const auto& info) { return std::string(info.param.writer); });

}  // namespace
