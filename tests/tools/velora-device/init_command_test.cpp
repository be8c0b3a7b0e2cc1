// velora-device init as a separate process: an init that fails on a real
// small disk names why and takes away only what it made, as do one stopped
// by a signal and one refusing a sample's FIFO, socket or device; one sent a
// stop signal once its device is whole says so with status 0; two inits of
// one root leave one whole device.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ce/files/device_init_mark.h"
#include "tests/support/device_fixture.h"
#include "tests/support/ext4_folder.h"
#include "tests/support/process.h"
#include "tests/support/process_status.h"
#include "tests/support/small_filesystem.h"

namespace init_command_test {
namespace {

namespace fs = std::filesystem;
using velora::testing::ChildProcess;
using velora::testing::ProcessResult;
using velora::testing::ProgramPath;
using velora::testing::RunProgram;

std::vector<std::string> InitWords(const fs::path& root, const fs::path& sample) {
  std::vector<std::string> words = {ProgramPath("velora-device"), "--device", root.string(), "init"};
  if (!sample.empty()) words.insert(words.end(), {"--from", sample.string()});
  return words;
}

// Every entry below `folder`, links not followed: its kind, and where a link
// points.
std::map<std::string, std::string> Listing(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const auto status = entry.symlink_status();
    entries[fs::relative(entry.path(), folder).string()] =
        fs::is_symlink(status) ? "link to " + fs::read_symlink(entry.path()).string()
                               : fs::is_directory(status) ? "folder" : "file of " + std::to_string(entry.file_size());
  }
  return entries;
}

std::string Replaced(std::string text, const std::string& token, const std::string& by) {
  for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + by.size())) {
    text.replace(at, token.size(), by);
  }
  return text;
}

// What is on the disk before the init, besides a file of the user's.
enum class Before { kNothing, kEmptyRoot, kRootLinkToNothing };
// The file system of the disk: ext4 counts its blocks and inodes as a
// phone's card does, tmpfs in pages and files.
enum class Disk { kExt4, kTmpfs };
// The sample the init copies: one of the test's own, or the one the build
// ships (init without --from).
enum class Sample { kOwn, kShipped };

struct FailingInit {
  const char* name;
  Disk kind;
  size_t bytes;
  size_t inodes;  // 0: as many as the file system gives
  Before before;
  const char* root;  // below the disk
  Sample sample;
  // The files of the own sample's phone file system and their sizes; a
  // size of 0 is the room the disk has left less `leave` bytes.
  std::vector<std::pair<const char*, size_t>> files;
  size_t leave;
  // The line starts and ends so; {root}, {sample} and {disk} are the paths.
  std::string starts;
  std::string ends;
  // The calls of the own sample's call log, each with a note of some 4 KB.
  size_t calls = 0;
};

constexpr char kNoInodes[] = ": no file can be added, the disk has no free inodes (error 112)\n";
constexpr char kFull[] = ": the disk is full (error 112)\n";
constexpr size_t kMiB = 1024 * 1024;

void PrintTo(const FailingInit& c, std::ostream* out) { *out << c.name; }

class FailingInitTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<FailingInit> {};

TEST_P(FailingInitTest, NamesWhyAndLeavesTheDiskAsItWas) {
  const FailingInit& c = GetParam();
  const fs::path disk = device_.path() / "disk";
  std::optional<velora::testing::Ext4Folder> ext4;
  std::optional<velora::testing::SmallFilesystem> tmpfs;
  if (c.kind == Disk::kExt4) {
    ext4.emplace(disk, c.bytes, c.inodes);
    if (!ext4->mounted()) GTEST_SKIP() << ext4->why();
  } else {
    tmpfs.emplace(disk, c.bytes, c.inodes);
    if (!tmpfs->mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  }
  const fs::path root = disk / c.root;
  std::ofstream(disk / "notes.txt") << "the user's own";
  if (c.before == Before::kEmptyRoot) fs::create_directory(root);
  if (c.before == Before::kRootLinkToNothing) fs::create_directory_symlink(disk / "gone", root);

  const fs::path sample = c.sample == Sample::kOwn ? device_.path() / "sample" : fs::path();
  if (c.sample == Sample::kOwn) {
    fs::create_directories(sample / "fs" / "Windows");
    std::ofstream(sample / "registry.txt") << "[HKCU\\Software\\Test]\nValue\tdword\t1\n";
  }
  for (const auto& [name, size] : c.files) {
    const fs::path file = sample / "fs" / "Windows" / name;
    fs::create_directories(file.parent_path());
    const fs::space_info room = fs::space(disk);
    const size_t bytes = size != 0 ? size : room.available - c.leave;
    std::ofstream(file, std::ios::binary) << std::string(bytes, 'v');
  }
  if (c.calls != 0) {
    std::ofstream log(sample / "calls.txt");
    for (size_t i = 0; i < c.calls; ++i) {
      log << "[call]\ndirection\tincoming\nstart\t2026-12-01T08:10:00Z\nend\t2026-12-01T08:11:00Z\nnote\t"
          << std::string(4000, 'n') << "\n\n";
    }
  }
  const auto before = Listing(disk);

  const ProcessResult init = RunProgram(InitWords(root, sample));
  EXPECT_EQ(init.exitCode, 1) << init.err;
  const std::string starts = Replaced(
      Replaced(Replaced(c.starts, "{root}", root.string()), "{sample}", sample.string()), "{disk}", disk.string());
  EXPECT_TRUE(init.err.starts_with(starts) && init.err.ends_with(c.ends)) << init.err;
  EXPECT_EQ(std::count(init.err.begin(), init.err.end(), '\n'), 1) << init.err;
  EXPECT_EQ(Listing(disk), before);
}

INSTANTIATE_TEST_SUITE_P(
    Disks, FailingInitTest,
    ::testing::Values(
        // An ext4 of 16 inodes keeps 11 for itself: the few left run out in
        // a deep sample's folders, at the registry after a shallow one, or
        // at the root's parents when there are six.
        FailingInit{"NoInodesWhileCopying", Disk::kExt4, 4 * kMiB, 16, Before::kNothing, "phone", Sample::kOwn,
                    {{"Start Menu/Programs/Games/Tools/a.lnk", 10}, {"b.lnk", 10}, {"c.lnk", 10}}, 0,
                    "velora-device: cannot copy {sample}/fs/", kNoInodes},
        FailingInit{"NoInodesForTheRegistry", Disk::kExt4, 4 * kMiB, 16, Before::kNothing, "phone", Sample::kOwn, {},
                    0, "velora-device: cannot write key Software\\Test", kNoInodes},
        FailingInit{"NoInodesForTheParentsOfTheRoot", Disk::kExt4, 4 * kMiB, 16, Before::kNothing, "a/b/c/d/e/f/phone",
                    Sample::kOwn, {}, 0, "velora-device: cannot make the folder {disk}/a/", kNoInodes},
        FailingInit{"NoRoomWhileCopying", Disk::kExt4, 1 * kMiB, 0, Before::kNothing, "a/b/phone", Sample::kOwn,
                    {{"big.bin", 2 * kMiB}}, 0, "velora-device: cannot copy {sample}/fs/Windows/big.bin", kFull},
        FailingInit{"NoRoomForTheStores", Disk::kExt4, 2 * kMiB, 0, Before::kEmptyRoot, "phone", Sample::kOwn,
                    {{"big.bin", 0}}, 16 * 1024, "velora-device: cannot ", kFull},
        FailingInit{"RootALinkToNothing", Disk::kExt4, 4 * kMiB, 0, Before::kRootLinkToNothing, "phone", Sample::kOwn,
                    {}, 0, "velora-device: the device root {root} is a link to no folder\n", "\n"},
        // The shipped sample on a tmpfs too small for it: each row runs out
        // at another step, well inside the band of sizes that does.
        // The call log alone outgrows the megabyte the disk has left for
        // the stores: some 8 MB of notes in UTF-16.
        FailingInit{"NoRoomForTheCallLog", Disk::kTmpfs, 16 * kMiB, 0, Before::kNothing, "phone", Sample::kOwn,
                    {{"big.bin", 0}}, 1 * kMiB, "velora-device: cannot write the call log" + std::string(kFull), "",
                    1000},
        // The shipped sample on a tmpfs too small for it, in bytes or in
        // files: it runs out in the registry, the message stores, or while
        // copying its phone file system.
        FailingInit{"ShippedOnOneMiB", Disk::kTmpfs, 1 * kMiB, 0, Before::kNothing, "phone", Sample::kShipped, {}, 0,
                    "velora-device: cannot write key ", kFull},
        FailingInit{"ShippedOnTwoMiB", Disk::kTmpfs, 2 * kMiB, 0, Before::kNothing, "phone", Sample::kShipped, {}, 0,
                    "velora-device: cannot write key ", kFull},
        FailingInit{"ShippedOnFourMiB", Disk::kTmpfs, 4 * kMiB, 0, Before::kNothing, "phone", Sample::kShipped, {}, 0,
                    "velora-device: cannot ", kFull},
        // Room for the registry and the messages, not for the contacts
        // (a band of some 3500 to 3800 KiB).
        FailingInit{"ShippedOnThreeThousandSevenHundredKiB", Disk::kTmpfs, 3700 * 1024, 0, Before::kNothing, "phone",
                    Sample::kShipped, {}, 0, "velora-device: cannot write the contacts" + std::string(kFull), ""},
        // Files for every store but the music volume (a band of some 68 to
        // 74 files).
        FailingInit{"ShippedOnSeventyTwoFiles", Disk::kTmpfs, 64 * kMiB, 72, Before::kNothing, "phone",
                    Sample::kShipped, {}, 0, "velora-device: cannot mount the music volume" + std::string(kNoInodes),
                    ""},
        FailingInit{"ShippedOnSixtySixFiles", Disk::kTmpfs, 64 * kMiB, 66, Before::kNothing, "phone",
                    Sample::kShipped, {}, 0, "velora-device: cannot ", kNoInodes},
        FailingInit{"ShippedOnFortyFiles", Disk::kTmpfs, 64 * kMiB, 40, Before::kNothing, "phone", Sample::kShipped,
                    {}, 0, "velora-device: cannot copy ", kNoInodes}),
    [](const auto& info) { return std::string(info.param.name); });

// Two inits of one root started together, its parents missing, with room
// for the device: exactly one says it made the device, the other that the
// root is not empty, and the device made is whole: its file system, its
// registry, no init's mark.
TEST(InitRaceTest, OfTwoInitsOfOneRootExactlyOneSucceedsAndTheDeviceStaysWhole) {
  velora::testing::TempDeviceRoot top;
  constexpr int kRounds = 20;
  for (int round = 0; round < kRounds; ++round) {
    const fs::path root = top.path() / ("round" + std::to_string(round)) / "parent" / "phone";
    std::vector<std::unique_ptr<ChildProcess>> inits;
    for (int i = 0; i < 2; ++i) inits.push_back(std::make_unique<ChildProcess>(InitWords(root, {})));
    int made = 0;
    for (auto& init : inits) {
      const ProcessResult result = init->Wait();
      if (result.exitCode == 0) {
        ++made;
        EXPECT_EQ(result.out, "device initialised at " + root.string() + "\n");
      } else {
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_EQ(result.err, "velora-device: the device root " + root.string() + " is not empty\n");
      }
    }
    ASSERT_EQ(made, 1) << "round " << round;
    EXPECT_FALSE(fs::exists(root / ce::kDeviceInitMark)) << "round " << round;
    EXPECT_TRUE(fs::is_directory(root / "fs" / "Windows")) << "round " << round;
    const ProcessResult get = RunProgram(velora::testing::DeviceToolCommand(
        root, {"reg", "get", "HKCU", "Software\\Zeq\\Velora", "EnableLandscape"}));
    EXPECT_EQ(get.out, "false\n") << "round " << round << ": " << get.err;
  }
}

// A sample that holds, in its phone file system or as a seed file, something
// that is no regular file or folder: a FIFO, a socket, a device, or a link
// to one of these. An open or a read of it could wait for ever (a FIFO) or
// never end (/dev/zero fills the disk), while the init holds the stop
// signals.

struct SpecialEntry {
  const char* name;
  // Below the sample.
  const char* where;
  // Makes it at `at`; what a link points to goes in `elsewhere`, outside
  // the phone's file system. False, with errno, when it cannot.
  bool (*make)(const fs::path& at, const fs::path& elsewhere);
  // The line, {path} the entry's path.
  std::string line;
};

void PrintTo(const SpecialEntry& c, std::ostream* out) { *out << c.name; }

bool MakeFifo(const fs::path& at, const fs::path&) { return mkfifo(at.c_str(), 0600) == 0; }

// A socket bound there, as a program serving on it would leave it.
bool BindSocket(const fs::path& at, const fs::path&) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (at.string().size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return false;
  }
  at.string().copy(address.sun_path, sizeof address.sun_path - 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const bool bound = fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  if (fd >= 0) close(fd);
  return bound;
}

bool LinkToZero(const fs::path& at, const fs::path&) { return symlink("/dev/zero", at.c_str()) == 0; }

bool LinkToNull(const fs::path& at, const fs::path&) { return symlink("/dev/null", at.c_str()) == 0; }

bool LinkToFifo(const fs::path& at, const fs::path& elsewhere) {
  return MakeFifo(elsewhere / "pipe", elsewhere) && symlink((elsewhere / "pipe").c_str(), at.c_str()) == 0;
}

// The line's start, {path} the entry's path; it ends with what the entry
// is.
constexpr char kNoFileToCopy[] = "velora-device: cannot copy {path}: it is no regular file or folder (";
constexpr char kNoSeedToRead[] = "velora-device: cannot read {path}: it is no regular file (";

class SpecialEntryTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<SpecialEntry> {};

// The init refuses it by name before reading from it, ends by itself with
// status 1, and leaves the disk as it was: a 64 MB tmpfs, which a copy of
// /dev/zero would fill before it failed with a full disk.
TEST_P(SpecialEntryTest, IsRefusedByNameAndLeavesTheDiskAsItWas) {
  const SpecialEntry& c = GetParam();
  const fs::path disk = device_.path() / "disk";
  velora::testing::SmallFilesystem tmpfs(disk, 64 * kMiB);
  if (!tmpfs.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  std::ofstream(disk / "notes.txt") << "the user's own";
  const fs::path sample = device_.path() / "sample";
  fs::create_directories(sample / "fs" / "Windows");
  fs::create_directories(sample / "elsewhere");
  std::ofstream(sample / "fs" / "Windows" / "notes.txt") << "copied";
  if (std::string(c.where) != "registry.txt") {
    std::ofstream(sample / "registry.txt") << "[HKCU\\Software\\Test]\nValue\tdword\t1\n";
  }
  const fs::path entry = sample / c.where;
  ASSERT_TRUE(c.make(entry, sample / "elsewhere")) << entry << ": " << strerror(errno);
  const auto before = Listing(disk);

  // A hang is killed at the test's deadline and fails here.
  ChildProcess init(InitWords(disk / "phone", sample));
  const ProcessResult result = init.Wait();
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_EQ(result.err, Replaced(c.line, "{path}", entry.string()));
  EXPECT_EQ(Listing(disk), before);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, SpecialEntryTest,
    ::testing::Values(
        SpecialEntry{"Fifo", "fs/Windows/pipe", MakeFifo, std::string(kNoFileToCopy) + "a FIFO)\n"},
        SpecialEntry{"Socket", "fs/Windows/socket", BindSocket, std::string(kNoFileToCopy) + "a socket)\n"},
        SpecialEntry{"LinkToZero", "fs/Windows/zero", LinkToZero, std::string(kNoFileToCopy) + "a character device)\n"},
        SpecialEntry{"LinkToFifo", "fs/Windows/pipe", LinkToFifo, std::string(kNoFileToCopy) + "a FIFO)\n"},
        SpecialEntry{"LinkToNull", "fs/Windows/null", LinkToNull, std::string(kNoFileToCopy) + "a character device)\n"},
        // The seed files are read before the root is taken.
        SpecialEntry{"FifoAsTheRegistrySeed", "registry.txt", MakeFifo, std::string(kNoSeedToRead) + "a FIFO)\n"},
        SpecialEntry{
            "LinkToZeroAsTheContactSeed", "pim.txt", LinkToZero, std::string(kNoSeedToRead) + "a character device)\n"},
        SpecialEntry{"SocketAsTheMessageSeed", "messages.txt", BindSocket, std::string(kNoSeedToRead) + "a socket)\n"},
        SpecialEntry{"LinkToFifoAsTheCallSeed", "calls.txt", LinkToFifo, std::string(kNoSeedToRead) + "a FIFO)\n"},
        SpecialEntry{
            "LinkToNullAsTheMusicSeed", "music.txt", LinkToNull, std::string(kNoSeedToRead) + "a character device)\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A link in the sample's phone file system to a regular file is copied as
// that file; one to a folder becomes an empty folder of the device's own
// (the copy does not go into a linked folder).
TEST(InitLinkTest, ALinkToAFileIsCopiedAsTheFileAndOneToAFolderAsAnEmptyFolder) {
  velora::testing::TempDeviceRoot top;
  const fs::path sample = top.path() / "sample";
  fs::create_directories(sample / "fs" / "Windows");
  fs::create_directories(sample / "elsewhere" / "folder");
  std::ofstream(sample / "elsewhere" / "linked.txt") << "the linked file";
  std::ofstream(sample / "elsewhere" / "folder" / "inner.txt") << "inside the linked folder";
  fs::create_symlink(sample / "elsewhere" / "linked.txt", sample / "fs" / "Windows" / "file");
  fs::create_symlink(sample / "elsewhere" / "folder", sample / "fs" / "Windows" / "folder");
  const fs::path root = top.path() / "phone";

  const ProcessResult init = RunProgram(InitWords(root, sample));
  ASSERT_EQ(init.exitCode, 0) << init.err;
  const fs::path windows = root / "fs" / "Windows";
  std::map<std::string, std::string> expected = {{"file", "file of 15"}, {"folder", "folder"}};
  EXPECT_EQ(Listing(windows), expected);
  std::ifstream copied(windows / "file");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), "the linked file");
}

// An init that test-device-stopper runs and stops at a named point of its
// work, so that a stop signal comes at a known moment: halfway, or once
// the device is whole.
class StoppedInitTest : public velora::testing::DeviceTest {
 protected:
  StoppedInitTest() {
    fs::create_directories(sample_ / "fs" / "Windows");
    std::ofstream(sample_ / "fs" / "Windows" / "notes.txt") << "copied";
    std::ofstream(sample_ / "registry.txt") << "[HKCU\\Software\\Test]\nValue\tdword\t1\n";
  }

  // The words of an init of `root` that stops at `point`.
  std::vector<std::string> StoppingInitWords(const fs::path& root, const std::string& point) const {
    return {ProgramPath("test-device-stopper"), root.string(), point, "init", "--from", sample_.string()};
  }

  // Waits until the init has stopped at `point`, sends it `signal`, lets it
  // go on and answers its result.
  static ProcessResult SignalWhileStopped(ChildProcess& init, const std::string& point, int signal) {
    EXPECT_TRUE(init.WaitForOutput("at " + point + "\n")) << init.ErrorOutput();
    EXPECT_TRUE(velora::testing::PollUntil([&] { return velora::testing::IsStopped(init.pid()); }));
    init.Kill(signal);
    init.Kill(SIGCONT);
    return init.Wait();
  }

  // The stop signals the test was not started ignoring: one it ignores
  // stays ignored in the init, which rightly does not hold it back (see the
  // nohup case below).
  static std::vector<int> StopSignals() {
    std::vector<int> signals;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
      struct sigaction action {};
      sigaction(signal, nullptr, &action);
      if (action.sa_handler != SIG_IGN) signals.push_back(signal);
    }
    return signals;
  }

  const fs::path sample_ = device_.path() / "sample";
};

constexpr char kHalfway[] = "phone files copied";
constexpr char kWhole[] = "device whole";

// An init stopped by SIGTERM, SIGINT or SIGHUP before its device is whole
// gives back what it made, the root's parents included, and says so in one
// line with status 1.
TEST_F(StoppedInitTest, AnInitStoppedByASignalLeavesNothingItMade) {
  const fs::path top = device_.path() / "top";
  fs::create_directory(top);
  std::ofstream(top / "notes.txt") << "the user's own";
  const auto before = Listing(top);
  for (const int signal : StopSignals()) {
    const fs::path root = top / "parent" / "phone";
    ChildProcess init(StoppingInitWords(root, kHalfway));
    const ProcessResult result = SignalWhileStopped(init, kHalfway, signal);
    EXPECT_EQ(result.exitCode, 1) << strsignal(signal) << ": " << result.err;
    EXPECT_EQ(result.err,
              "velora-device: init stopped by SIG" + std::string(sigabbrev_np(signal)) + " before the device at " +
                  root.string() + " was whole; what it made is taken away\n");
    EXPECT_EQ(Listing(top), before) << strsignal(signal);
  }
}

// A stop signal that comes once the init has taken its last look for one
// is never acted on: the device is whole, and the init says so and ends
// with status 0, so that a script is not told to init again a root that
// now holds a device.
TEST_F(StoppedInitTest, AStopSignalAfterTheLastLookLeavesTheDeviceMadeAndSaidSo) {
  for (const int signal : StopSignals()) {
    const fs::path root = device_.path() / ("phone-" + std::string(sigabbrev_np(signal)));
    ChildProcess init(StoppingInitWords(root, kWhole));
    const ProcessResult result = SignalWhileStopped(init, kWhole, signal);
    EXPECT_EQ(result.exitCode, 0) << strsignal(signal) << ": " << result.err;
    EXPECT_EQ(result.out, "at " + std::string(kWhole) + "\ndevice initialised at " + root.string() + "\n");
    EXPECT_EQ(result.err, "");
    EXPECT_FALSE(fs::exists(root / ce::kDeviceInitMark)) << strsignal(signal);
    EXPECT_TRUE(fs::is_regular_file(root / "fs" / "Windows" / "notes.txt")) << strsignal(signal);
  }
}

// An init started ignoring SIGHUP, as nohup starts it, goes on through one.
TEST_F(StoppedInitTest, AnInitStartedIgnoringHangUpsMakesTheDeviceThroughOne) {
  const fs::path root = device_.path() / "phone";
  std::vector<std::string> words = {"/bin/sh", "-c", "trap '' HUP; exec \"$@\"", "sh"};
  for (const std::string& word : StoppingInitWords(root, kHalfway)) words.push_back(word);
  ChildProcess init(words);
  const ProcessResult result = SignalWhileStopped(init, kHalfway, SIGHUP);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "at " + std::string(kHalfway) + "\ndevice initialised at " + root.string() + "\n");
  EXPECT_FALSE(fs::exists(root / ce::kDeviceInitMark));
}

}  // namespace
}  // namespace init_command_test
