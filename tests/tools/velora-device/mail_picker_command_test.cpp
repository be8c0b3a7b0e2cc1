// velora-device mail store and picker, each in its own process, against the
// message stores and the picture picker of this one.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/ce/last_error.h"
#include "platform/ce/text.h"
#include "platform/mapi/message_stores.h"
#include "platform/shell/picture_picker.h"
#include "tests/support/device_fixture.h"
#include "tests/support/process.h"

namespace {

using velora::testing::ProcessResult;
using velora::testing::ProgramPath;
using velora::testing::RunProgram;

class DeviceCommandTest : public velora::testing::DeviceTest {
 protected:
  // Puts the program path and --device with this test's device root ahead of the caller's words,
  // so each call runs velora-device as a separate process against the fixture's root; words is
  // taken by value, so the caller's vector is not changed.
  ProcessResult Run(std::vector<std::string> words) {
    words.insert(words.begin(), {ProgramPath("velora-device"), "--device", device_.path().string()});
    return RunProgram(words);
  }
};

using MailCommandTest = DeviceCommandTest;

// Names differing only in case (SMS and sms) are both kept, and list prints stores in the order
// they were added. After SMS is removed, the test reads the stores directly in this process to
// check that only the exact-case store went and that the non-ASCII name comes back as the same
// UTF-16 text.
TEST_F(MailCommandTest, StoresAreAddedListedAndRemoved) {
  EXPECT_EQ(Run({"mail", "store", "add", "Work"}).exitCode, 0);
  EXPECT_EQ(Run({"mail", "store", "add", "SMS"}).exitCode, 0);
  EXPECT_EQ(Run({"mail", "store", "add", "sms"}).exitCode, 0);
  EXPECT_EQ(Run({"mail", "store", "add", "Ünïcode Mail"}).exitCode, 0);
  EXPECT_EQ(Run({"mail", "store", "list"}).out, "Work\nSMS\nsms\nÜnïcode Mail\n");
  EXPECT_EQ(Run({"mail", "store", "remove", "SMS"}).exitCode, 0);
  std::vector<std::u16string> names;
  // value_or gives an empty list when the read fails, so a failed read shows up as a mismatch in
  // the comparison below instead of a dereference of an empty result.
  for (const auto& store : mapi::ReadMessageStores().value_or(std::vector<mapi::MessageStoreRow>{})) {
    names.push_back(store.displayName);
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Work", u"sms", u"Ünïcode Mail"}));
}

// Adding a name that is already there and removing one that is not both exit with 1, each with a
// one-line message naming the store.
TEST_F(MailCommandTest, ATwinOrAMissingStoreFails) {
  ASSERT_EQ(Run({"mail", "store", "add", "Work"}).exitCode, 0);
  const ProcessResult twin = Run({"mail", "store", "add", "Work"});
  EXPECT_EQ(twin.exitCode, 1);
  EXPECT_EQ(twin.err, "velora-device: a message store Work is already there\n");
  const ProcessResult missing = Run({"mail", "store", "remove", "Home"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err, "velora-device: no message store Home\n");
}

class MailUsageTest : public DeviceCommandTest, public ::testing::WithParamInterface<std::vector<std::string>> {};

// Every word list must exit with 2 and the usage prefix. The empty list afterwards shows that none
// of the add cases stored anything, including those with a two-line name or a byte that is not
// valid UTF-8.
TEST_P(MailUsageTest, WrongWordsGiveTheUsageAndChangeNothing) {
  const ProcessResult result = Run(GetParam());
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_TRUE(result.err.starts_with("velora-device: wrong arguments for ")) << result.err;
  EXPECT_EQ(Run({"mail", "store", "list"}).out, "");
}

INSTANTIATE_TEST_SUITE_P(Words, MailUsageTest,
                         ::testing::Values(std::vector<std::string>{"mail"}, std::vector<std::string>{"mail", "store"},
                                           std::vector<std::string>{"mail", "stores", "list"},
                                           std::vector<std::string>{"mail", "store", "list", "x"},
                                           std::vector<std::string>{"mail", "store", "add"},
                                           std::vector<std::string>{"mail", "store", "add", "a", "b"},
                                           std::vector<std::string>{"mail", "store", "add", "two\nlines"},
                                           std::vector<std::string>{"mail", "store", "add", "\xFF"},
                                           std::vector<std::string>{"mail", "store", "rename", "a"},
                                           std::vector<std::string>{"picker"},
                                           std::vector<std::string>{"picker", "next"},
                                           std::vector<std::string>{"picker", "next", ""},
                                           std::vector<std::string>{"picker", "next", "a", "b"},
                                           std::vector<std::string>{"picker", "cancel", "now"}));

// One showing of the picker, with the answer it gave: the path, or the error.
std::string Show() {
  // Calls the picture picker inside this test process; on failure the answer is the last error
  // number as text, so both outcomes can be compared as strings.
  std::array<char16_t, MAX_PATH> file{};
  OPENFILENAMEEX request{84, nullptr, file.data(), MAX_PATH, nullptr, OFN_EXFLAG_THUMBNAILVIEW};
  if (!GetOpenFileNameEx(&request)) return "error " + std::to_string(GetLastError());
  return ce::Utf16ToUtf8(file.data());
}

using PickerCommandTest = DeviceCommandTest;

TEST_F(PickerCommandTest, TheNextShowingAnswersWhatWasToldAndLaterOnesCancel) {
  // With nothing told, a showing fails with the same error that the third showing gives, so a told
  // path answers exactly one showing and is then used up.
  EXPECT_EQ(Show(), "error 1223");
  ASSERT_EQ(Run({"picker", "next", "\\My Documents\\My Pictures\\ä.jpg"}).exitCode, 0);
  EXPECT_EQ(Show(), "\\My Documents\\My Pictures\\ä.jpg");
  EXPECT_EQ(Show(), "error 1223");
}

// After two nexts, one cancel leaves nothing to answer, and a next told after the cancel is
// answered again.
TEST_F(PickerCommandTest, CancelTakesBackWhatWasTold) {
  ASSERT_EQ(Run({"picker", "next", "\\a.jpg"}).exitCode, 0);
  ASSERT_EQ(Run({"picker", "next", "\\b.jpg"}).exitCode, 0);
  ASSERT_EQ(Run({"picker", "cancel"}).exitCode, 0);
  EXPECT_EQ(Show(), "error 1223");
  ASSERT_EQ(Run({"picker", "next", "\\b.jpg"}).exitCode, 0);
  EXPECT_EQ(Show(), "\\b.jpg");
}

}  // namespace
