// A run file is read while its writer runs, judged as a window record's
// writer is: by its pid and start in the reader's pid namespace, and through
// its window socket where the pid means nothing to the reader.
#include "platform/ce/files/run_file.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/ce/files/device_root.h"
#include "platform/ce/files/private_folder.h"
#include "platform/ce/kernel/private_folder_writers.h"
#include "platform/ce/kernel/process_start.h"
#include "platform/ce/windows/window_sockets.h"
#include "tests/support/device_fixture.h"
#include "tests/support/judged_writer.h"

namespace run_file_test {

namespace fs = std::filesystem;
using State = ce::ProcessStart::State;

using velora::testing::WriterSocket;
using velora::testing::WriterSpace;

constexpr char kPlanted[] = "planted";

struct PlantedWriterCase {
  const char* name;
  velora::testing::JudgedWriter writer;
  bool shown;
};

void PlantRunFile(const std::string& text) { std::ofstream(ce::RunDirectory() / kPlanted, std::ios::binary) << text; }

class RunFileTest : public velora::testing::DeviceTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ce::MakePrivateFolder(ce::RunDirectory()));
    ASSERT_TRUE(ce::MakePrivateFolder(ce::WindowsFolder()));
  }
};

TEST_F(RunFileTest, IsShownOnlyWhileItsWriterIsNotKnownToHaveEnded) {
  const ce::ProcessStart itsStart{State::kRunning, velora::testing::kJudgedWriterStart, 0};
  const ce::ProcessStart laterStart{State::kRunning, velora::testing::kJudgedWriterStart + 1, 0};
  const ce::ProcessStart noEntry{State::kEnded, 0, ENOENT};
  const PlantedWriterCase cases[] = {
      {"running with its start", {WriterSpace::kThis, itsStart, 0, WriterSocket::kNone}, true},
      {"a later process with its pid", {WriterSpace::kThis, laterStart, 0, WriterSocket::kListening}, false},
      {"gone", {WriterSpace::kThis, noEntry, ESRCH, WriterSocket::kNone}, false},
      {"entry hidden, another user's pid", {WriterSpace::kThis, noEntry, EPERM, WriterSocket::kListening}, false},
      {"entry hidden, this user's, socket refuses", {WriterSpace::kThis, noEntry, 0, WriterSocket::kRefusing}, false},
      // The pid names another process here, or none: only the socket tells.
      {"another namespace, listening", {WriterSpace::kAnother, noEntry, ESRCH, WriterSocket::kListening}, true},
      // A reader that found it ended took its socket away.
      {"another namespace, no socket", {WriterSpace::kAnother, noEntry, ESRCH, WriterSocket::kNone}, false},
      {"another namespace, socket refuses", {WriterSpace::kAnother, itsStart, 0, WriterSocket::kRefusing}, false},
      {"an unknown namespace, listening", {WriterSpace::kUnknown, laterStart, EPERM, WriterSocket::kListening}, true},
      {"an unknown namespace, socket refuses", {WriterSpace::kUnknown, itsStart, 0, WriterSocket::kRefusing}, false},
  };
  for (const PlantedWriterCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ce::FolderWriter writer = velora::testing::FolderWriterIn(c.writer.space);
    PlantRunFile(ce::NameOf(writer) + "\nbody\n");
    std::optional<std::string> body;
    {
      velora::testing::JudgedWriterSeams seams(c.writer);
      seams.Judging();
      body = ce::ReadRunFile(kPlanted);
    }
    fs::remove(ce::WindowSocketPath(writer));
    EXPECT_EQ(body, c.shown ? std::optional<std::string>("body\n") : std::nullopt);
  }
}

// An earlier version wrote a bare pid: such a file names no writer, even
// this live process, and is left for a new publication to replace.
TEST_F(RunFileTest, ABarePidFileIsNoWritersAndIsReplacedByTheNextPublication) {
  const std::string bare = std::to_string(getpid()) + "\nold\n";
  PlantRunFile(bare);
  EXPECT_EQ(ce::ReadRunFile(kPlanted), std::nullopt);
  EXPECT_TRUE(ce::WithdrawRunFile(kPlanted));
  std::ifstream left(ce::RunDirectory() / kPlanted, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(left), {}), bare) << "not this process's to remove";
  ASSERT_TRUE(ce::PublishRunFile(kPlanted, "new\n"));
  EXPECT_EQ(ce::ReadRunFile(kPlanted), "new\n");
  EXPECT_TRUE(ce::WithdrawRunFile(kPlanted));
  EXPECT_FALSE(fs::exists(ce::RunDirectory() / kPlanted));
}

}  // namespace run_file_test
