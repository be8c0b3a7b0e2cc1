#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/files/shared_words.h"
#include "platform/ce/icons/icons.h"
#include "platform/ce/kernel/private_folder_writers.h"
#include "platform/ce/last_error.h"
#include "platform/ce/windows/windows.h"
#include "tests/support/device_fixture.h"
#include "tests/support/process.h"
#include "tests/support/process_status.h"
#include "tests/support/read_only_view.h"
#include "tests/support/test_deadline.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::ProgramPath;

using RegisteredMessagesTest = velora::testing::DeviceTest;

// The number in the `index`th "message N" line a program printed; 0 for none.
uint64_t PrintedMessage(const std::string& output, size_t index) {
  size_t at = 0;
  for (size_t i = 0; i <= index; ++i) {
    at = output.find("message ", i == 0 ? 0 : at + 1);
    if (at == std::string::npos) return 0;
  }
  return std::stoull(output.substr(at + 8));
}

// That a program's debug output named the name's file as holding no number,
// once.
void ExpectNamedOnce(const std::string& output, const std::filesystem::path& path) {
  const std::string said = path.string() + ": holds no name's number";
  const size_t at = output.find(said);
  EXPECT_NE(at, std::string::npos) << output;
  EXPECT_EQ(output.find(said, at + 1), std::string::npos) << "said more than once: " << output;
}

// The files of a folder of numbered names that hold a name's number.
std::vector<std::filesystem::path> NameFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().find('-') != std::string::npos) found.push_back(entry.path());
  }
  return found;
}

TEST_F(RegisteredMessagesTest, NumbersAreStableDistinctAndIgnoreAsciiCase) {
  const UINT first = RegisterWindowMessageW(u"SHWMAppNotify");
  const UINT second = RegisterWindowMessageW(u"WMVeloraAppPing");
  EXPECT_EQ(first, 0xC000u);
  EXPECT_EQ(second, 0xC001u);
  EXPECT_EQ(RegisterWindowMessageW(u"shwmappnotify"), first);
  EXPECT_EQ(RegisterWindowMessageW(u"WMVeloraAppPing"), second);
}

// A damaged or foreign file where a name's number lies is named once on the
// debug channel and passed over: a program that did not know the name yet
// gives it the number its number's file names, the one running programs use,
// and a name whose number's file is gone too gets a new number, never one
// given to another name.
TEST_F(RegisteredMessagesTest, ADamagedNameFileLeavesTheNameTheNumberProgramsUse) {
  const UINT kept = RegisterWindowMessageW(u"SHWMAppNotify");
  const UINT lost = RegisterWindowMessageW(u"WMVeloraAppPing");
  const auto folder = ce::RunDirectory() / "registered-messages";
  const std::vector<std::filesystem::path> damaged = NameFiles(folder);
  ASSERT_EQ(damaged.size(), 2u);
  for (const auto& path : damaged) {
    std::filesystem::remove(path);
    std::ofstream(path, std::ios::binary) << "JUNK";
  }
  ASSERT_TRUE(std::filesystem::remove(folder / std::to_string(lost - 0xC000)));
  ChildProcess other({ProgramPath("test-window-peer"),
                      device_.path().string(),
                      "Renumbering",
                      "R",
                      "--message",
                      "SHWMAppNotify",
                      "--message",
                      "WMVeloraAppPing"});
  ASSERT_TRUE(other.WaitForOutput("ready")) << other.ErrorOutput();
  other.Kill(SIGTERM);
  EXPECT_EQ(PrintedMessage(other.Output(), 0), kept) << other.Output();
  const uint64_t renumbered = PrintedMessage(other.Output(), 1);
  EXPECT_NE(renumbered, 0u);
  EXPECT_NE(renumbered, kept);
  EXPECT_NE(renumbered, lost) << "a number given before was given again";
  for (const auto& path : damaged) ExpectNamedOnce(other.ErrorOutput(), path);
  EXPECT_EQ(RegisterWindowMessageW(u"SHWMAppNotify"), kept) << "kept where it was known";
}

// A program killed after writing a name's file beside its place, before it
// linked it, leaves its temporary; the next process to number a name removes
// it, and leaves what is not such a temporary or is a running writer's.
TEST_F(RegisteredMessagesTest, AKilledWritersTemporaryGoesAtTheNextNumbering) {
  ChildProcess killed({ProgramPath("test-change-stopper"),
                       device_.path().string(),
                       "file written beside#2",
                       "message",
                       "KilledWhileLinking"});
  ASSERT_TRUE(killed.WaitForOutput("at file written beside#2")) << killed.ErrorOutput();
  ASSERT_TRUE(velora::testing::PollUntil([&] { return velora::testing::IsStopped(killed.pid()); }));
  const std::string writer = "." + std::to_string(killed.pid()) + "-";
  killed.Kill(SIGKILL);
  killed.Wait();
  const auto folder = ce::RunDirectory() / "registered-messages";
  const auto temporaries = [&] {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().filename().string().find(writer) != std::string::npos) found.push_back(entry.path().string());
    }
    return found;
  };
  ASSERT_EQ(temporaries().size(), 1u);
  const auto self = ce::OwnWriter();
  ASSERT_TRUE(self);
  const std::string running = "0." + ce::NameOf(*self) + ".Abc123";
  const std::vector<std::string> kept = {"notes.txt", "0.AbCdEf", "0.12-34", "0.x-34.AbCdEf", running};
  for (const auto& name : kept) std::ofstream(folder / name) << "foreign";

  const UINT after = RegisterWindowMessageW(u"AfterTheKill");
  EXPECT_NE(after, 0u);
  EXPECT_TRUE(temporaries().empty());
  for (const auto& name : kept) EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
  // The number the killed program took stays given; its name gets another.
  const std::set<UINT> numbers{0xC000u, after, RegisterWindowMessageW(u"KilledWhileLinking")};
  EXPECT_EQ(numbers.size(), 3u);
}

TEST_F(RegisteredMessagesTest, ANameBeyondTheLastNumberGetsNoneAndKnownNamesKeepTheirs) {
  const UINT known = RegisterWindowMessageW(u"SHWMAppNotify");
  // As if every number but the last had been given.
  ce::SharedWords::Of("registered-messages/count", 1)->Word(0).store(0xFFFF - 0xC000);
  EXPECT_EQ(RegisterWindowMessageW(u"Last"), 0xFFFFu);
  SetLastError(0);
  EXPECT_EQ(RegisterWindowMessageW(u"OneTooMany"), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(RegisterWindowMessageW(u"SHWMAppNotify"), known);
  EXPECT_EQ(RegisterWindowMessageW(u"last"), 0xFFFFu);
}

TEST_F(RegisteredMessagesTest, WithoutAPrivateRunFolderOrANameThereIsNoNumber) {
  SetLastError(0);
  EXPECT_EQ(RegisterWindowMessageW(u""), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // Numbers other users could write would be given twice.
  ASSERT_EQ(chmod(ce::RunDirectory().c_str(), 0777), 0);
  EXPECT_EQ(RegisterWindowMessageW(u"SHWMAppNotify"), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  std::filesystem::remove_all(device_.path() / "run");
  EXPECT_EQ(RegisterWindowMessageW(u"SHWMAppNotify"), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

// On a read-only device root a name registered before is found by reading
// its file; a new one cannot be numbered there and fails at once, taking no
// number.
TEST_F(RegisteredMessagesTest, OnAReadOnlyRootANameRegisteredBeforeIsFoundAndANewOneFailsAtOnce) {
  const UINT known = RegisterWindowMessageW(u"WMVeloraAppPing");
  ASSERT_NE(known, 0u);
  const velora::testing::ReadOnlyView view(device_.path());
  if (!view.mounted()) GTEST_SKIP() << "a read-only bind mount needs root";
  // Another root for this process: nothing it learnt of the first is used.
  ce::SetDeviceRoot(view.path());
  EXPECT_EQ(RegisterWindowMessageW(u"wmveloraappping"), known);
  SetLastError(0);
  EXPECT_EQ(RegisterWindowMessageW(u"NeverRegistered"), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_PROTECT));
  ce::SetDeviceRoot(device_.path());
  EXPECT_EQ(RegisterWindowMessageW(u"NeverRegistered"), known + 1);
}

// Names of a kind never numbered on the root have no folder under run/ yet,
// and a read-only root cannot make it: the error says so, as it does for a
// full disk, rather than calling the folder refused.
struct FirstNumbering {
  const char* what;
  const char* folder;  // under run/
  DWORD (*number)();   // the last error of a failed numbering; ERROR_SUCCESS once numbered
};

DWORD MessageNumberingError() {
  SetLastError(0);
  return RegisterWindowMessageW(u"NeverRegistered") == 0 ? GetLastError() : ERROR_SUCCESS;
}

DWORD IconNumberingError() {
  SetLastError(0);
  return ce::IconForPicture(u"\\My Documents\\never.png") == nullptr ? GetLastError() : ERROR_SUCCESS;
}

constexpr FirstNumbering kFirstNumberings[] = {
    {"a registered message", "registered-messages", &MessageNumberingError},
    {"an icon", "icon-pictures", &IconNumberingError},
};

TEST_F(RegisteredMessagesTest, OnAReadOnlyRootWithoutTheNamesFolderAFirstNumberingSaysTheRootIsReadOnly) {
  for (const FirstNumbering& numbering : kFirstNumberings) {
    std::filesystem::remove_all(ce::RunDirectory() / numbering.folder);
  }
  const velora::testing::ReadOnlyView view(device_.path());
  if (!view.mounted()) GTEST_SKIP() << "a read-only bind mount needs root";
  ce::SetDeviceRoot(view.path());
  for (const FirstNumbering& numbering : kFirstNumberings) {
    EXPECT_EQ(numbering.number(), static_cast<DWORD>(ERROR_WRITE_PROTECT)) << numbering.what;
    EXPECT_FALSE(std::filesystem::exists(view.path() / "run" / numbering.folder)) << numbering.what;
  }
  ce::SetDeviceRoot(device_.path());
  for (const FirstNumbering& numbering : kFirstNumberings) {
    EXPECT_EQ(numbering.number(), static_cast<DWORD>(ERROR_SUCCESS)) << numbering.what;
  }
}

// Programs that register the same new names at once agree on each name's
// number, and no two names share one.
TEST_F(RegisteredMessagesTest, ProgramsRegisteringAtOnceAgreeOnEveryNumber) {
  const std::vector<std::string> names = {"Alpha", "Beta", "Gamma", "Delta"};
  std::vector<std::unique_ptr<ChildProcess>> programs;
  for (int i = 0; i < 8; ++i) {
    std::vector<std::string> argv = {ProgramPath("test-window-peer"), device_.path().string(), "Registering", "R"};
    for (const auto& name : names) argv.insert(argv.end(), {"--message", name});
    programs.push_back(std::make_unique<ChildProcess>(argv));
  }
  std::set<std::string> answers;
  for (const auto& program : programs) {
    ASSERT_TRUE(program->WaitForOutput("ready")) << program->ErrorOutput();
    const std::string& out = program->Output();
    answers.insert(out.substr(0, out.find("ready")));
    program->Kill(SIGTERM);
  }
  EXPECT_EQ(answers.size(), 1u) << "the programs disagree";
  std::set<UINT> numbers;
  for (const auto& name : names)
    numbers.insert(RegisterWindowMessageW(std::u16string(name.begin(), name.end()).c_str()));
  EXPECT_EQ(numbers.size(), names.size());
  std::string mine;
  for (const auto& name : names) {
    mine +=
        "message " + std::to_string(RegisterWindowMessageW(std::u16string(name.begin(), name.end()).c_str())) + "\n";
  }
  EXPECT_EQ(*answers.begin(), mine);
}

struct PlantedName {
  const char* name;
  // Puts something that is no name's file at the path.
  void (*make)(const std::filesystem::path& path);
};

class PlantedNameFileTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<PlantedName> {};

// What is put where a name's file lies holds no program up, whatever it is:
// it is named once and passed over, and the name keeps the number its
// number's file gives it.
TEST_P(PlantedNameFileTest, IsPassedOverAndNamedOnce) {
  const UINT known = RegisterWindowMessageW(u"SHWMAppNotify");
  const auto folder = ce::RunDirectory() / "registered-messages";
  const std::vector<std::filesystem::path> files = NameFiles(folder);
  ASSERT_EQ(files.size(), 1u);
  std::filesystem::remove(files[0]);
  GetParam().make(files[0]);
  ChildProcess other({ProgramPath("test-window-peer"),
                      device_.path().string(),
                      "Planted",
                      "P",
                      "--message",
                      "SHWMAppNotify",
                      "--message",
                      "shwmappnotify"});
  ASSERT_TRUE(other.WaitForOutput("ready")) << other.ErrorOutput();
  other.Kill(SIGTERM);
  EXPECT_EQ(PrintedMessage(other.Output(), 0), known) << other.Output();
  EXPECT_EQ(PrintedMessage(other.Output(), 1), known) << other.Output();
  ExpectNamedOnce(other.ErrorOutput(), files[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PlantedNameFileTest,
    ::testing::Values(
        PlantedName{"Fifo", [](const std::filesystem::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        PlantedName{"Link",
                    [](const std::filesystem::path& path) {
                      const auto outside = path.parent_path().parent_path() / "outside";
                      std::ofstream(outside) << "outside";
                      std::filesystem::create_symlink(outside, path);
                    }},
        PlantedName{"Folder", [](const std::filesystem::path& path) { std::filesystem::create_directory(path); }}),
    [](const auto& info) { return std::string(info.param.name); });

struct NumberedNames {
  const char* name;
  const char* folder;
  // The value a new name is given (a message, an icon); 0 for none.
  uint64_t (*number)(const std::u16string& name);
};

class LostCounterTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<NumberedNames> {};

// The counter and the highest number's file both gone: the next new name goes
// on past the number a name's file still holds, which running programs use.
TEST_P(LostCounterTest, GoesOnPastEveryNumberANameFileHolds) {
  std::set<uint64_t> given;
  for (const char16_t* name : {u"First", u"Second", u"Third"}) {
    const uint64_t number = GetParam().number(name);
    ASSERT_NE(number, 0u);
    given.insert(number);
  }
  ASSERT_EQ(given.size(), 3u);
  const auto folder = ce::RunDirectory() / GetParam().folder;
  uint64_t highest = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string file = entry.path().filename().string();
    if (!file.empty() && file.find_first_not_of("0123456789") == std::string::npos) {
      highest = std::max<uint64_t>(highest, std::stoull(file));
    }
  }
  ASSERT_TRUE(std::filesystem::remove(folder / std::to_string(highest)));
  ASSERT_TRUE(std::filesystem::remove(folder / "count"));

  const uint64_t next = GetParam().number(u"Fourth");
  EXPECT_NE(next, 0u);
  EXPECT_EQ(given.count(next), 0u) << "a number a name's file holds was given again: " << next;
}

INSTANTIATE_TEST_SUITE_P(Folders, LostCounterTest,
                         ::testing::Values(NumberedNames{"Messages",
                                                         "registered-messages",
                                                         [](const std::u16string& name) -> uint64_t {
                                                           return RegisterWindowMessageW(name.c_str());
                                                         }},
                                           NumberedNames{"Icons",
                                                         "icon-pictures",
                                                         [](const std::u16string& name) -> uint64_t {
                                                           return reinterpret_cast<uintptr_t>(ce::IconForPicture(
                                                               u"\\My Documents\\" + name + u".png"));
                                                         }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
