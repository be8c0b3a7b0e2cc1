// Words every program of a device root shares: what one process adds another
// sees, steps taken at once by many are each taken once, and a run/ folder
// other users could write gives a process words of its own.
#include "platform/ce/files/shared_words.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <set>
#include <vector>

#include "platform/ce/debug_output.h"
#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/text.h"
#include "tests/support/device_fixture.h"

namespace {

using SharedWordsTest = velora::testing::DeviceTest;

TEST_F(SharedWordsTest, ProcessesTakingNumbersAtOnceEachGetTheirOwn) {
  constexpr int kProcesses = 4;
  constexpr int kTakes = 1000;
  // The two words must be shared so that the forked children change the same memory; shared()
  // confirms this first.
  const auto words = ce::SharedWords::Of("test_words", 2);
  ASSERT_TRUE(words->shared());
  int results[2];
  ASSERT_EQ(pipe(results), 0);
  for (int i = 0; i < kProcesses; ++i) {
    // Each child inherits the mapping and the pipe's write end. It closes its copy of the read
    // end.
    if (fork() == 0) {
      close(results[0]);
      for (int take = 0; take < kTakes; ++take) {
        // fetch_add returns the value before the add, so the numbers handed out start at 0.
        const uint64_t number = words->Word(1).fetch_add(1);
        // _exit leaves the child without running the parent's exit handlers or destructors.
        if (write(results[1], &number, sizeof number) != sizeof number) _exit(1);
      }
      _exit(0);
    }
  }
  // The parent must close its own write end for read to return 0 once every child has exited.
  close(results[1]);
  std::set<uint64_t> taken;
  // Reads 8-byte numbers until end of file or a short read.
  for (uint64_t number = 0; read(results[0], &number, sizeof number) == sizeof number;) taken.insert(number);
  close(results[0]);
  for (int i = 0; i < kProcesses; ++i) wait(nullptr);
  // A set drops duplicates, so 4 × 1000 = 4000 entries proves no number was taken twice. The next
  // check shows the largest is 3999, so none was skipped either.
  EXPECT_EQ(taken.size(), size_t{kProcesses} * kTakes) << "a number was taken twice";
  EXPECT_EQ(*taken.rbegin(), uint64_t{kProcesses} * kTakes - 1);
  EXPECT_EQ(words->Word(0).load(), 0u) << "the other word is untouched";
}

TEST_F(SharedWordsTest, ARunFolderOthersCanWriteGivesWordsOfThisProcessAlone) {
  // 0777 lets other users write to run/.
  ASSERT_EQ(chmod(ce::RunDirectory().c_str(), 0777), 0);
  const auto words = ce::SharedWords::Of("test_words", 1);
  EXPECT_FALSE(words->shared());
  words->Word(0).store(7);
  EXPECT_FALSE(std::filesystem::exists(ce::RunDirectory() / "test_words"));
  // A second Of in the same root sees the 7, although no file was made under run/.
  EXPECT_EQ(ce::SharedWords::Of("test_words", 1)->Word(0).load(), 7u) << "the same words for the whole root";
}

TEST_F(SharedWordsTest, ANewDeviceRootHasWordsOfItsOwn) {
  ce::SharedWords::Of("test_words", 1)->Word(0).store(5);
  velora::testing::TempDeviceRoot other;
  // While other exists, Of refers to the new root, so the word starts at 0 there.
  EXPECT_EQ(ce::SharedWords::Of("test_words", 1)->Word(0).load(), 0u);
}

TEST_F(SharedWordsTest, WordsWithoutRoomAreNotMappedAndSayWhyOnce) {
  const ce::DebugOutputCapture debug(true);
  // Room for the words now fails with ENOSPC, which reaches the caller as ERROR_DISK_FULL. The
  // call is made twice so the debug line can be shown to appear once.
  ce::FailSharedWordsRoomForTest(ENOSPC);
  for (int i = 0; i < 2; ++i) {
    DWORD error = 0;
    EXPECT_EQ(ce::SharedWords::Of("test_words", 1, {}, &error), nullptr);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_DISK_FULL));
  }
  // Room is restored before the final Of, which must map and share the words.
  ce::FailSharedWordsRoomForTest(0);
  const std::u16string said = ce::Utf8ToUtf16((ce::RunDirectory() / "test_words").string() + ": cannot share");
  const std::u16string text = debug.Text();
  EXPECT_NE(text.find(said), std::u16string::npos) << ce::Utf16ToUtf8(text);
  // The second search starts one unit past the first match.
  EXPECT_EQ(text.find(said, text.find(said) + 1), std::u16string::npos) << "said twice";
  const auto words = ce::SharedWords::Of("test_words", 1);
  ASSERT_NE(words, nullptr) << "room again";
  EXPECT_TRUE(words->shared());
}

struct Damage {
  const char* name;
  // Damages the words' file at the given path between two calls to Of.
  std::function<void(const std::filesystem::path& file)> make;
};

// gtest names each parameter by its damage in its output.
void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

class DamagedSharedWordsTest : public SharedWordsTest, public ::testing::WithParamInterface<Damage> {};

// A raise that cannot read the numbers in use fails the call that met the
// words unready and leaves them so, since counting on from below a number
// that a program still uses would give it twice; the next caller raises them.
TEST_F(SharedWordsTest, ARaiseThatCannotReadFailsTheCallAndTheNextCallerRaisesAgain) {
  DWORD answer = ERROR_TOO_MANY_OPEN_FILES;
  int raises = 0;
  const ce::SharedWords::Raise raise = [&](const ce::SharedWords& words) -> DWORD {
    ++raises;
    // Only a successful raise moves word 0 to 100, so the failed one leaves the count untouched.
    if (answer == ERROR_SUCCESS) words.RaiseTo(0, 100);
    return answer;
  };
  DWORD error = ERROR_SUCCESS;
  EXPECT_EQ(ce::SharedWords::Of("test_words", 1, raise, &error), nullptr);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_TOO_MANY_OPEN_FILES));
  answer = ERROR_SUCCESS;
  const auto words = ce::SharedWords::Of("test_words", 1, raise, &error);
  ASSERT_NE(words, nullptr);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(raises, 2);
  EXPECT_EQ(words->Word(0).load(), 100u);
  // Words that were made and raised carry a nonzero epoch.
  EXPECT_NE(words->Epoch(), 0u);
}

// Whatever happened to the file, the words are mapped whole again before
// they are used, and a made-afresh count goes on above what is in use.
TEST_P(DamagedSharedWordsTest, TheWordsAreMadeAgainAndRaised) {
  int raises = 0;
  const ce::SharedWords::Raise raise = [&](const ce::SharedWords& words) -> DWORD {
    ++raises;
    words.RaiseTo(0, 100);
    return ERROR_SUCCESS;
  };
  const auto before = ce::SharedWords::Of("test_words", 2, raise);
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(raises, 1) << "a new file is raised";
  // Word 0 goes from 100 to 150 here.
  before->Word(0).fetch_add(50);
  before->Word(1).store(7);
  const uint64_t epoch = before->Epoch();
  EXPECT_NE(epoch, 0u);
  // While the file is whole, Of returns the same object and does not raise again.
  EXPECT_EQ(ce::SharedWords::Of("test_words", 2, raise), before) << "the words are kept while whole";

  GetParam().make(ce::RunDirectory() / "test_words");
  const auto after = ce::SharedWords::Of("test_words", 2, raise);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(raises, 2);
  // fetch_add returns the old value: at least 100 after the second raise, rather than a count
  // restarted at 0. A new epoch marks the remade words.
  EXPECT_GE(after->Word(0).fetch_add(1), 100u) << "counted again from 0";
  EXPECT_NE(after->Epoch(), epoch);
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedSharedWordsTest,
    ::testing::Values(Damage{"CutToNothing", [](const std::filesystem::path& file) { std::filesystem::resize_file(file, 0); }},
                      Damage{"CutToOneWord", [](const std::filesystem::path& file) { std::filesystem::resize_file(file, 8); }},
                      Damage{"Removed", [](const std::filesystem::path& file) { std::filesystem::remove(file); }},
                      Damage{"Replaced",
                             [](const std::filesystem::path& file) {
                               // Writing 24 zero bytes beside the file and renaming them over it
                               // makes the path name a different file from the one mapped.
                               const auto beside = file.string() + ".new";
                               std::ofstream(beside, std::ios::binary) << std::string(24, '\0');
                               std::filesystem::rename(beside, file);
                             }}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

}  // namespace
