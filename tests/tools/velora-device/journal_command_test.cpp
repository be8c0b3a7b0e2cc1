// velora-device journal when it cannot read the launch journal: something
// else in its place, or its lock held by another program past the two
// seconds a reader waits. The command fails with status 1 and one line that
// names what is there, or what is known of the lock, and no word the case
// does not bear out: no Win32 code, and no stopped program unless /proc
// shows one holding the lock.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/ce/files/device_root.h"
#include "platform/ce/files/private_folder.h"
#include "platform/ce/kernel/process_start.h"
#include "tests/support/device_fixture.h"
#include "tests/support/forked_holder.h"
#include "tests/tools/velora-device/device_command_fixture.h"

namespace journal_command_test {

namespace fs = std::filesystem;
using velora::testing::InProcessResult;
using velora::testing::RunInProcess;

const std::string kCannotRead = "velora-device: cannot read the launch journal: ";

fs::path JournalPath() { return ce::RunDirectory() / "journal"; }

// A socket bound at `path`, left there once its descriptor is closed.
bool BindSocket(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.string().size() >= sizeof address.sun_path) return false;
  std::strcpy(address.sun_path, path.c_str());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return bound;
}

struct PlacedCase {
  const char* name;
  // Puts it in the journal's place, `outside` being a regular file beside
  // the run folder; false where this machine cannot (a device or a chown
  // needs root).
  bool (*place)(const fs::path& journal, const fs::path& outside);
  const char* reason;
};

void PrintTo(const PlacedCase& c, std::ostream* out) { *out << c.name; }

class JournalPlaceTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<PlacedCase> {};

TEST_P(JournalPlaceTest, FailsWithOneLineNamingWhatIsThere) {
  ASSERT_TRUE(ce::MakePrivateFolder(ce::RunDirectory()));
  const fs::path outside = device_.path() / "outside";
  std::ofstream(outside) << "not the journal\n";
  if (!GetParam().place(JournalPath(), outside)) GTEST_SKIP() << "cannot make it here: " << std::strerror(errno);
  const InProcessResult result = RunInProcess({"journal"});
  EXPECT_EQ(result.exit, 1);
  EXPECT_EQ(result.err, kCannotRead + GetParam().reason + "\n");
  EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, JournalPlaceTest,
    ::testing::Values(
        PlacedCase{"LinkToAFileElsewhere",
                   [](const fs::path& journal, const fs::path& outside) {
                     return symlink(outside.c_str(), journal.c_str()) == 0;
                   },
                   "it is a link"},
        PlacedCase{"LinkToNothing",
                   [](const fs::path& journal, const fs::path& outside) {
                     return symlink((outside.string() + ".gone").c_str(), journal.c_str()) == 0;
                   },
                   "it is a link"},
        PlacedCase{"Folder",
                   [](const fs::path& journal, const fs::path&) { return mkdir(journal.c_str(), 0700) == 0; },
                   "it is a folder"},
        PlacedCase{"Fifo",
                   [](const fs::path& journal, const fs::path&) { return mkfifo(journal.c_str(), 0600) == 0; },
                   "it is a FIFO"},
        PlacedCase{
            "Socket", [](const fs::path& journal, const fs::path&) { return BindSocket(journal); }, "it is a socket"},
        PlacedCase{"Device",
                   [](const fs::path& journal, const fs::path&) {
                     return mknod(journal.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
                   },
                   "it is a device"},
        PlacedCase{"AnotherUsersFile",
                   [](const fs::path& journal, const fs::path&) {
                     std::ofstream(journal) << "launch x\n";
                     return chown(journal.c_str(), geteuid() + 1, getegid()) == 0;
                   },
                   "it is another user's file"}),
    [](const auto& info) { return std::string(info.param.name); });

// /proc seen as one locked down: no process's state can be read.
ce::ProcessStart Unreadable(pid_t) { return ce::ProcessStart{ce::ProcessStart::State::kUnknown, 0, EACCES}; }

struct HeldCase {
  const char* name;
  bool stopped;
  bool stateReadable;
  // What the line says after the lock's words, `pid` being the holder's.
  std::string (*more)(pid_t pid);
};

void PrintTo(const HeldCase& c, std::ostream* out) { *out << c.name; }

class JournalLockTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<HeldCase> {
 protected:
  void TearDown() override { ce::ReadProcessStartsThroughForTest(nullptr); }
};

TEST_P(JournalLockTest, HeldPastTheWaitFailsWithOneLineSayingOnlyWhatIsShown) {
  ASSERT_TRUE(ce::MakePrivateFolder(ce::RunDirectory()));
  const fs::path journal = JournalPath();
  velora::testing::ForkedHolder holder([&journal]() -> std::optional<std::string> {
    const int fd = open(journal.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || flock(fd, LOCK_EX) != 0) return std::nullopt;
    return "held";
  });
  ASSERT_TRUE(holder.report().has_value());
  const pid_t pid = holder.pid();
  if (GetParam().stopped) holder.Stop();
  if (!GetParam().stateReadable) ce::ReadProcessStartsThroughForTest(&Unreadable);
  InProcessResult result{};
  EXPECT_TRUE(holder.ReturnsWhileHeld([&] { result = RunInProcess({"journal"}); })) << "the command waited";
  EXPECT_EQ(result.exit, 1);
  EXPECT_EQ(result.err,
            kCannotRead + "another program has held it locked for over two seconds" + GetParam().more(pid) + "\n");
  EXPECT_EQ(result.out, "");
}

std::string NothingMore(pid_t) { return ""; }

INSTANTIATE_TEST_SUITE_P(Holders, JournalLockTest,
                         ::testing::Values(HeldCase{"Running", false, true, &NothingMore},
                                           HeldCase{"Stopped",
                                                    true,
                                                    true,
                                                    [](pid_t pid) {
                                                      return "; process " + std::to_string(pid) +
                                                             ", which holds it, is stopped";
                                                    }},
                                           HeldCase{"StoppedWithItsStateUnreadable", true, false, &NothingMore}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace journal_command_test
