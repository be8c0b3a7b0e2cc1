// The shell library's memory request, new-contact card and picture picker,
// as the journal shows them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/last_error.h"
#include "platform/shell/close_apps.h"
#include "platform/shell/new_contact.h"
#include "platform/shell/picture_picker.h"
#include "tests/support/device_fixture.h"

namespace {

using Lines = std::vector<std::string>;
using ShellScreensTest = velora::testing::DeviceTest;

// The amount is journalled in decimal: 0x200000 is written as 2097152.
TEST_F(ShellScreensTest, TheMemoryRequestAndTheNewContactCardAreJournalled) {
  EXPECT_EQ(SHCloseApps(0x200000), S_OK);
  EXPECT_TRUE(shell::ShowNewContactCard());
  EXPECT_EQ(ce::ReadJournalLines(), (Lines{"close apps 2097152", "screen new contact"}));
}

// Each line holds the flags as eight hex digits and then the folder; with no folder the line ends
// in the separating space.
TEST_F(ShellScreensTest, EachShowingOfThePickerIsJournalledWithItsFlagsAndFolder) {
  std::array<char16_t, MAX_PATH> file{};
  OPENFILENAMEEX inFolder{
      84, nullptr, file.data(), MAX_PATH, u"\\My Documents", OFN_EXFLAG_THUMBNAILVIEW | OFN_EXFLAG_HIDEPROTECTED};
  OPENFILENAMEEX anywhere{
      84, nullptr, file.data(), MAX_PATH, nullptr, OFN_EXFLAG_THUMBNAILVIEW | OFN_EXFLAG_SHOWPROTECTED};
  EXPECT_FALSE(GetOpenFileNameEx(&inFolder));
  EXPECT_FALSE(GetOpenFileNameEx(&anywhere));
  EXPECT_EQ(ce::ReadJournalLines(), (Lines{"picture picker 0x00010002 \\My Documents", "picture picker 0x01000002 "}));
}

// The buffer holds 8 UTF-16 units. \abcdefg is 8 characters and needs a ninth for the terminator,
// so it is refused with ERROR_INSUFFICIENT_BUFFER and the buffer stays empty. \abcdef plus its
// terminator fills exactly 8 and is copied.
TEST_F(ShellScreensTest, AnAnswerThatDoesNotFitIsNotHandedOut) {
  std::array<char16_t, 8> file{};
  OPENFILENAMEEX request{84, nullptr, file.data(), static_cast<DWORD>(file.size()), nullptr, 0};
  ASSERT_TRUE(shell::SetNextPickedPicture(u"\\abcdefg"));
  EXPECT_FALSE(GetOpenFileNameEx(&request));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(file[0], u'\0');
  ASSERT_TRUE(shell::SetNextPickedPicture(u"\\abcdef"));
  EXPECT_TRUE(GetOpenFileNameEx(&request));
  EXPECT_EQ(std::u16string(file.data()), u"\\abcdef");
}

// A FIFO or a link put where the answer is told is no answer: the showing
// is cancelled at once, and a file the link names is not read.
TEST_F(ShellScreensTest, APlantedAnswerIsNoAnswer) {
  // Both plants go at this one path in the run folder, the FIFO first and then the link, and each
  // is followed by one showing.
  const std::filesystem::path answer = ce::RunDirectory() / "picker-answer";
  const std::filesystem::path outside = device_.path() / "outside";
  std::ofstream(outside) << "\\outside.jpg";
  const std::function<void()> fifo = [&] { ASSERT_EQ(mkfifo(answer.c_str(), 0600), 0); };
  const std::function<void()> link = [&] { std::filesystem::create_symlink(outside, answer); };
  for (const auto& plant : {fifo, link}) {
    plant();
    std::array<char16_t, MAX_PATH> file{};
    OPENFILENAMEEX request{84, nullptr, file.data(), MAX_PATH, nullptr, 0};
    EXPECT_FALSE(GetOpenFileNameEx(&request));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANCELLED));
    EXPECT_EQ(file[0], u'\0');
  }
  // The file the link pointed at is still there after both showings.
  EXPECT_TRUE(std::filesystem::exists(outside));
}

// A null record and a record without a buffer are both refused as invalid before anything is
// shown, so neither leaves a journal line.
TEST_F(ShellScreensTest, AShowingNeedsARecordAndABuffer) {
  EXPECT_FALSE(GetOpenFileNameEx(nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  OPENFILENAMEEX bufferless{84, nullptr, nullptr, MAX_PATH, nullptr, 0};
  EXPECT_FALSE(GetOpenFileNameEx(&bufferless));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(ce::ReadJournalLines(), Lines{});
}

}  // namespace
