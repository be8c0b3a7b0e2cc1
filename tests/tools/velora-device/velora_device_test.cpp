// velora-device as a separate process on a temporary device root.
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ce/files/device_root.h"
#include "platform/ce/registry/registry_notify.h"
#include "tests/support/change_collector.h"
#include "tests/support/device_fixture.h"
#include "tests/support/process.h"
#include "tests/support/small_filesystem.h"
#include "tests/support/test_deadline.h"

namespace {

using velora::testing::ChangeCollector;
using velora::testing::ChildProcess;
using velora::testing::ProcessResult;
using velora::testing::ProgramPath;
using velora::testing::RunProgram;
using namespace std::chrono_literals;
using namespace std::string_literals;

class VeloraDeviceTest : public velora::testing::DeviceTest {
 protected:
  // Builds the tool's command line bound to this fixture's device root, so the child process sees
  // the same registry as the test process.
  std::vector<std::string> Command(std::vector<std::string> words) {
    return velora::testing::DeviceToolCommand(device_.path(), std::move(words));
  }
  // Runs the command to completion and returns its exit code and both output streams.
  ProcessResult Run(std::vector<std::string> words) { return RunProgram(Command(std::move(words))); }
};

TEST_F(VeloraDeviceTest, WatchInOneProcessPrintsTheSetOfAnother) {
  // With --count 1 the watcher exits after its first report, so its exit ends the loop below.
  ChildProcess watch(Command({"reg", "watch", "HKCU", "Software\\Zeq\\Velora", "Foo", "--count", "1"}));
  // The watch may not be in place yet when a set lands: a repeated equal
  // write is reported too, so set until the watcher has had one.
  const auto deadline = std::chrono::steady_clock::now() + velora::testing::TestDeadline();
  while (watch.Running() && std::chrono::steady_clock::now() < deadline) {
    // The key and value names differ in case from the watch's, so a report here also shows that
    // matching ignores case; the printed name is the one the set used.
    ASSERT_EQ(Run({"reg", "set", "HKCU", "software\\zeq\\velora", "foo", "dword", "7"}).exitCode, 0);
    std::this_thread::sleep_for(50ms);
  }
  const auto result = watch.Wait();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "foo\tdword\t7\n");
}

TEST_F(VeloraDeviceTest, WritesOfOtherProcessesAndThreadsArriveInWriteOrder) {
  ChangeCollector collector;
  HREGNOTIFY watch = nullptr;
  ASSERT_EQ(ce::RegistryWatch(HKEY_CURRENT_USER, u"Software\\Zeq\\Velora", nullptr, collector.Callback(), &watch),
            S_OK);
  // Forty writes from a thread of this process run at the same time as five writes from child
  // processes, all to the same key.
  std::thread local([] {
    for (DWORD i = 1; i <= 40; ++i) RegistrySetDWORD(HKEY_CURRENT_USER, u"Software\\Zeq\\Velora", u"Local", i);
  });
  for (int i = 1; i <= 5; ++i) {
    ASSERT_EQ(Run({"reg", "set", "HKCU", "Software\\Zeq\\Velora", "Remote", "dword", std::to_string(i)}).exitCode, 0);
  }
  local.join();

  // Waits for 46 reports: the 45 value sets plus one more; reports that are not ValueSet are
  // skipped below.
  const auto reports = collector.WaitFor(45 + 1);
  std::map<std::u16string, std::vector<DWORD>> seen;
  int64_t previous = 0;
  for (const auto& report : reports) {
    // Sequence numbers must rise strictly across both sources, so reports come out in one total
    // order.
    EXPECT_GT(report.change.sequence, previous);
    previous = report.change.sequence;
    if (report.change.kind != ce::registry::ChangeKind::ValueSet) continue;
    DWORD value = 0;
    // Each set here stores a DWORD, so the first four bytes of the data are the value that was
    // written.
    std::memcpy(&value, report.change.data.data(), sizeof value);
    seen[report.change.valueName].push_back(value);
  }
  EXPECT_EQ(seen[u"Remote"], (std::vector<DWORD>{1, 2, 3, 4, 5}));
  ASSERT_EQ(seen[u"Local"].size(), 40u);
  // The thread wrote 1 to 40 in order, so an ascending list means none of its writes was reported
  // out of order.
  EXPECT_TRUE(std::is_sorted(seen[u"Local"].begin(), seen[u"Local"].end()));
  RegistryCloseNotification(watch);
}

TEST_F(VeloraDeviceTest, GetSetListDeleteRoundTrip) {
  // The sz text holds a multibyte UTF-8 sequence, which has to survive the round trip through the
  // UTF-16 store.
  ASSERT_EQ(Run({"reg", "set", "HKLM", "System\\State", "Name", "sz", "Zeq \xE4\xB8\xAD"}).exitCode, 0);
  ASSERT_EQ(Run({"reg", "set", "HKLM", "System\\State", "Blob", "binary", "00FF"}).exitCode, 0);
  // An empty value name sets the key's unnamed default value.
  ASSERT_EQ(Run({"reg", "set", "HKLM", "System\\State\\Phone", "", "sz", "default"}).exitCode, 0);

  // The key path and value name are given in a different case than they were set with, and the
  // value is still found.
  EXPECT_EQ(Run({"reg", "get", "HKLM", "system\\state", "NAME"}).out, "Zeq \xE4\xB8\xAD\n");
  EXPECT_EQ(Run({"reg", "get", "HKLM", "System\\State\\Phone"}).out, "default\n");
  const auto list = Run({"reg", "list", "HKLM", "System\\State"});
  EXPECT_EQ(list.exitCode, 0);
  // Subkeys are listed first as bare names, then values as name, type and text. Blob comes before
  // Name even though Name was set first.
  EXPECT_EQ(list.out, "Phone\nBlob\tbinary\t00ff\nName\tsz\tZeq \xE4\xB8\xAD\n");

  EXPECT_EQ(Run({"reg", "delete", "HKLM", "System\\State", "Blob"}).exitCode, 0);
  // Exit code 1 is a failed operation, here reading a value that was just deleted.
  EXPECT_EQ(Run({"reg", "get", "HKLM", "System\\State", "Blob"}).exitCode, 1);
  // Without a value name, delete removes the whole key, including its subkey Phone, so listing it
  // afterwards fails.
  EXPECT_EQ(Run({"reg", "delete", "HKLM", "System\\State"}).exitCode, 0);
  EXPECT_EQ(Run({"reg", "list", "HKLM", "System\\State"}).exitCode, 1);
}

// A command short of descriptors cannot read the registry: it says that it
// ran out of descriptors, never that the database is corrupt, and never
// takes the read that failed for a key that is not there.
TEST_F(VeloraDeviceTest, ARegistryReadShortOfDescriptorsSaysItRanOutOfDescriptors) {
  ASSERT_EQ(Run({"reg", "set", "HKLM", "System\\State", "Name", "sz", "Zeq"}).exitCode, 0);
  // Every command runs under each of three descriptor limits.
  for (int limit = 4; limit <= 6; ++limit) {
    for (const std::vector<std::string>& words :
         std::vector<std::vector<std::string>>{{"reg", "list", "HKLM", "System\\State"},
                                               {"reg", "get", "HKLM", "System\\State", "Name"},
                                               {"reg", "delete", "HKLM", "System\\State", "Name"}}) {
      const ProcessResult result = RunProgram(velora::testing::WithDescriptorLimit(limit, Command(words)));
      EXPECT_EQ(result.exitCode, 1) << words[1] << " at " << limit;
      // rfind with position 0 checks that stderr starts with this prefix.
      EXPECT_EQ(result.err.rfind("velora-device: cannot read HKLM\\System\\State", 0), 0u) << result.err;
      EXPECT_NE(result.err.find(": out of descriptors (error 4)\n"), std::string::npos) << result.err;
      EXPECT_TRUE(result.out.empty()) << result.out;
    }
  }
  // A delete that failed for lack of descriptors must have left the value untouched.
  EXPECT_EQ(Run({"reg", "get", "HKLM", "System\\State", "Name"}).out, "Zeq\n") << "the value is still there";
}

// Room for a device's registry, and not much more.
constexpr size_t kSmallDisk = 2 * 1024 * 1024;

// A full disk still reads what was stored; a write says the disk is full
// and changes nothing, and works again once there is room.
TEST_F(VeloraDeviceTest, OnAFullDiskStoredValuesAreReadAndWritesSayTheDiskIsFull) {
  const std::filesystem::path root = device_.path() / "small";
  velora::testing::SmallFilesystem disk(root, kSmallDisk);
  // The test is skipped, not failed, when the small filesystem cannot be mounted.
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small filesystem needs root";
  // The device root is created inside the small filesystem, so the registry lives on the disk that
  // gets filled.
  ASSERT_TRUE(ce::CreateDeviceRoot(root));
  const auto on = [&](std::vector<std::string> words) {
    return RunProgram(velora::testing::DeviceToolCommand(root, std::move(words)));
  };
  ASSERT_EQ(on({"reg", "set", "HKLM", "System\\State", "Name", "sz", "Zeq"}).exitCode, 0);
  // From here on the disk has no room, and only reads may succeed.
  disk.Fill();

  const ProcessResult get = on({"reg", "get", "HKLM", "System\\State", "Name"});
  EXPECT_EQ(get.exitCode, 0) << get.err;
  EXPECT_EQ(get.out, "Zeq\n");
  const ProcessResult list = on({"reg", "list", "HKLM", "System"});
  EXPECT_EQ(list.out, "State\n") << list.err;
  const ProcessResult set = on({"reg", "set", "HKLM", "System\\State", "Name", "sz", "Other"});
  EXPECT_EQ(set.exitCode, 1);
  EXPECT_EQ(set.err, "velora-device: cannot write HKLM\\System\\State value \"Name\": the disk is full (error 112)\n");
  // Creating a new key fails with the same reason as changing a value of an existing one.
  const ProcessResult made = on({"reg", "set", "HKLM", "System\\New", "Name", "sz", "Other"});
  EXPECT_EQ(made.exitCode, 1);
  EXPECT_NE(made.err.find(": the disk is full (error 112)\n"), std::string::npos) << made.err;

  disk.Free();
  // After Free, the stored value is checked before any new write, which shows that the failed
  // writes lost nothing.
  EXPECT_EQ(on({"reg", "get", "HKLM", "System\\State", "Name"}).out, "Zeq\n") << "nothing stored is lost";
  ASSERT_EQ(on({"reg", "set", "HKLM", "System\\State", "Name", "sz", "Other"}).exitCode, 0);
  EXPECT_EQ(on({"reg", "get", "HKLM", "System\\State", "Name"}).out, "Other\n");
}

struct ExitCase {
  std::vector<std::string> words;
  int exitCode;
  // Left empty, the row only requires stderr not to be empty; when given, stderr must match it
  // exactly.
  std::string message = {};  // when given, the whole of stderr
};

class VeloraDeviceExitTest : public VeloraDeviceTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(VeloraDeviceExitTest, FailuresAndBadUsageHaveTheirStatusAndOneLine) {
  const auto result = Run(GetParam().words);
  EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.err;
  EXPECT_FALSE(result.err.empty());
  // Exit code 1, a failed operation, must be reported in exactly one line.
  if (GetParam().exitCode == 1) {
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
  if (!GetParam().message.empty()) {
    EXPECT_EQ(result.err, GetParam().message);
  }
  // Exit code 2 is bad usage. Several rows name HKCU\Key, so that key must still not exist, which
  // shows that rejected arguments wrote nothing.
  if (GetParam().exitCode == 2) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Key", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND)
        << "bad usage writes nothing";
  }
}

// Names and sz text are checked before anything is written, each with its own fixed message.
const std::string kNoTabOrBreakInNames = "velora-device: a key or value name cannot contain a tab or a line break\n";
const std::string kNoTabOrBreakInText = "velora-device: text cannot contain a tab or a line break\n";

// The rows cover failures on a missing key (exit 1), then bad usage (exit 2): an unknown root, a
// bad type or number, a timeout outside its range, the largest int64_t included, tabs or breaks in
// names or text, and a missing or unknown command.
INSTANTIATE_TEST_SUITE_P(
    Cases, VeloraDeviceExitTest,
    ::testing::Values(ExitCase{{"reg", "get", "HKCU", "Missing", "X"}, 1},
                      ExitCase{{"reg", "delete", "HKCU", "Missing"}, 1},
                      ExitCase{{"reg", "watch", "HKCU", "Missing", "X", "--timeout", "1"}, 1},
                      ExitCase{{"reg", "get", "HKXX", "Key"}, 2},
                      ExitCase{{"reg", "set", "HKCU", "Key", "V", "dword", "-3"}, 2},
                      ExitCase{{"reg", "set", "HKCU", "Key", "V", "float", "1"}, 2},
                      ExitCase{{"reg", "watch", "HKCU", "Key", "--count", "zero"}, 2},
                      ExitCase{{"reg", "watch", "HKCU", "Key", "--timeout", "9223372036854775807"},
                               2,
                               "velora-device: --timeout takes 1 to 31536000 seconds, not "
                               "9223372036854775807\n"},
                      ExitCase{{"reg", "watch", "HKCU", "Key", "--timeout", "31536001"},
                               2,
                               "velora-device: --timeout takes 1 to 31536000 seconds, not "
                               "31536001\n"},
                      ExitCase{{"reg", "set", "HKCU", "Key", "Na\tme", "sz", "x"}, 2, kNoTabOrBreakInNames},
                      ExitCase{{"reg", "set", "HKCU", "Key", "Name\n", "dword", "1"}, 2, kNoTabOrBreakInNames},
                      ExitCase{{"reg", "set", "HKCU", "Key\\Sub\rName", "V", "dword", "1"}, 2, kNoTabOrBreakInNames},
                      ExitCase{{"reg", "set", "HKCU", "Key", "V", "sz", "a\tb"}, 2, kNoTabOrBreakInText},
                      ExitCase{{"reg", "set", "HKCU", "Key", "V", "sz", "line\r\nbreak"}, 2, kNoTabOrBreakInText},
                      ExitCase{{"reg"}, 2}, ExitCase{{"fly"}, 2}, ExitCase{{}, 2}));

// Another program keeps the registry's write lock for longer than a write
// waits for it: reads go on, and each kind of write fails saying why.
TEST_F(VeloraDeviceTest, WritesWhileAnotherProgramHoldsTheWriteLockSayTheRegistryIsBusy) {
  // The value is written before the lock is taken, so every later write has something to change
  // and the final check can show it unchanged.
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, u"Kept\\Sub", u"Value", 7), S_OK);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((device_.path() / "registry.db").c_str(), &db), SQLITE_OK);
  // BEGIN IMMEDIATE takes SQLite's write lock without writing, so other connections can still read
  // but cannot start a write.
  ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  const auto read = Run({"reg", "get", "HKCU", "Kept\\Sub", "Value"});
  EXPECT_EQ(read.exitCode, 0) << read.err;
  EXPECT_EQ(read.out, "7\n");

  struct Write {
    std::vector<std::string> words;
    std::string message;
  };
  const std::string busy = "velora-device: the registry is busy (another program holds its write lock): cannot ";
  // Each kind of write names its action and target after the shared busy prefix.
  const std::vector<Write> writes = {
      {{"reg", "set", "HKCU", "Kept\\Sub", "Value", "dword", "8"}, busy + "create HKCU\\Kept\\Sub value \"Value\"\n"},
      {{"reg", "delete", "HKCU", "Kept\\Sub", "Value"}, busy + "delete HKCU\\Kept\\Sub value \"Value\"\n"},
      {{"reg", "delete", "HKCU", "Kept\\Sub"}, busy + "delete HKCU\\Kept\\Sub\n"},
  };
  // Each waits out the lock, so they wait side by side.
  std::vector<std::unique_ptr<ChildProcess>> writers;
  // All writers start before any is waited on, so their lock waits overlap rather than adding up.
  for (const auto& write : writes) writers.push_back(std::make_unique<ChildProcess>(Command(write.words)));
  for (size_t i = 0; i < writes.size(); ++i) {
    const auto result = writers[i]->Wait();
    EXPECT_EQ(result.exitCode, 1) << writes[i].words[1];
    EXPECT_EQ(result.err, writes[i].message);
  }
  // Rolling back releases the lock. The value still reads 7, which shows that none of the refused
  // writes changed it.
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  DWORD value = 0;
  EXPECT_EQ(RegistryGetDWORD(HKEY_CURRENT_USER, u"Kept\\Sub", u"Value", &value), S_OK);
  EXPECT_EQ(value, 7u);
}

class VeloraDeviceInitTest : public VeloraDeviceTest {
 protected:
  // NewRoot only names a path under the fixture; init is what creates it.
  std::filesystem::path NewRoot() { return device_.path() / "phone"; }
  ProcessResult Init(const std::filesystem::path& root, std::vector<std::string> extra = {}) {
    // The device root is passed explicitly, and any extra words go after init as its options.
    std::vector<std::string> words = {ProgramPath("velora-device"), "--device", root.string(), "init"};
    words.insert(words.end(), extra.begin(), extra.end());
    return RunProgram(words);
  }
};

TEST_F(VeloraDeviceInitTest, CopiesTheSampleDeviceAndImportsItsRegistry) {
  const auto root = NewRoot();
  const auto result = Init(root);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(std::filesystem::is_directory(root / "fs" / "Windows"));
  EXPECT_TRUE(std::filesystem::is_directory(root / "fs" / "Program Files" / "Velora"));
  // Sample files such as .gitkeep are not copied into the new root.
  EXPECT_FALSE(std::filesystem::exists(root / "fs" / "ZeqLog" / ".gitkeep"));
  struct stat info {};
  ASSERT_EQ(stat((root / "run").c_str(), &info), 0);
  // The run folder is private to its user.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  const auto get = RunProgram({ProgramPath("velora-device"),
                               "--device",
                               root.string(),
                               "reg",
                               "get",
                               "HKCU",
                               "Software\\Zeq\\Velora",
                               "EnableLandscape"});
  // The value comes from the registry imported from the sample, which shows that the import ran.
  EXPECT_EQ(get.out, "false\n");

  // Init refuses a root that already has contents.
  const auto again = Init(root);
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_NE(again.err.find("not empty"), std::string::npos);
}

// The device root is its user's alone whatever the sample's modes: a build's
// outputs are readable by all, a file may be executable or read-only.
TEST_F(VeloraDeviceInitTest, CopiesTheSampleIntoPrivateFoldersAndFiles) {
  const auto sample = device_.path() / "sample";
  std::filesystem::create_directories(sample / "fs" / "Windows" / "Open");
  // The sample is made deliberately permissive or odd, folder and file modes alike, so the check
  // below shows that init resets every mode.
  std::filesystem::permissions(sample / "fs" / "Windows" / "Open", std::filesystem::perms::all);
  for (const auto& [name, mode] :
       std::vector<std::pair<std::string, std::filesystem::perms>>{{"readable.nuvex", std::filesystem::perms(0644)},
                                                                   {"program.exe", std::filesystem::perms(0755)},
                                                                   {"read-only.txt", std::filesystem::perms(0444)}}) {
    std::ofstream(sample / "fs" / "Windows" / "Open" / name) << name;
    std::filesystem::permissions(sample / "fs" / "Windows" / "Open" / name, mode);
  }
  const auto root = NewRoot();
  const auto result = Init(root, {"--from", sample.string()});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "fs")) {
    // Every folder copied under fs must be 0700 and every file 0600, whatever its mode in the
    // sample.
    EXPECT_EQ(velora::testing::ModeOf(entry.path()), entry.is_directory() ? "0700" : "0600") << entry.path();
    files += entry.is_regular_file() ? 1 : 0;
  }
  // Exactly the three files made above are copied under fs.
  EXPECT_EQ(files, 3u);
}

TEST_F(VeloraDeviceInitTest, ABadSeedLeavesNothingBehind) {
  const auto sample = device_.path() / "sample";
  std::filesystem::create_directories(sample / "fs" / "Windows");
  std::ofstream(sample / "registry.txt") << "[HKCU\\A]\nGood\tdword\t1\nBad\tdword\tx\n";
  const auto root = NewRoot();
  const auto result = Init(root, {"--from", sample.string()});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("line 3"), std::string::npos) << result.err;
  // A failed import removes the partly made root rather than leaving it behind.
  EXPECT_FALSE(std::filesystem::exists(root));
}

// A sample whose seed cannot even be looked at (here a link to itself; a
// folder its user may not enter is another way) fails the init with the
// system's reason in one line, not with an abort that says nothing.
TEST_F(VeloraDeviceInitTest, ASampleThatCannotBeLookedAtFailsTheInitWithItsReason) {
  const auto sample = device_.path() / "sample";
  std::filesystem::create_directories(sample / "fs" / "Windows");
  // The link's target is its own name in the same folder, so resolving it loops and the system
  // reports too many levels of symbolic links.
  std::filesystem::create_symlink("registry.txt", sample / "registry.txt");
  const auto root = NewRoot();
  const auto result = Init(root, {"--from", sample.string()});
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_TRUE(result.err.starts_with("velora-device: ")) << result.err;
  EXPECT_NE(result.err.find("Too many levels of symbolic links"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find((sample / "registry.txt").string()), std::string::npos) << result.err;
  // The reason must fit in one line that names both the path and the system's message.
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  EXPECT_FALSE(std::filesystem::exists(root));
}

TEST_F(VeloraDeviceInitTest, ASeedWithANulByteOrAKeyTooDeepIsRefusedByItsLine) {
  // A key 100,000 levels deep once kept init busy for minutes.
  std::string deep = "[HKCU";
  // 100,000 levels against the limit of 512 stated in the expected message.
  for (int i = 0; i < 100000; ++i) deep += "\\A";
  const struct {
    std::string seed;
    std::string message;
  } seeds[] = {
      {"[HKCU\\A]\nGood\tdword\t1\nText\tsz\tcut\0off\n"s, "line 3: the line holds a NUL byte"},
      {"[HKCU\\A]\n" + deep + "]\n", "line 2: a key is at most 512 levels deep"},
  };
  // Both seeds reuse the same sample and root; this works only because each failed init leaves no
  // root behind, as checked at the end of the loop.
  for (const auto& [seed, message] : seeds) {
    const auto sample = device_.path() / "sample";
    std::filesystem::create_directories(sample / "fs" / "Windows");
    std::ofstream(sample / "registry.txt", std::ios::binary) << seed;
    const auto root = NewRoot();
    const auto result = Init(root, {"--from", sample.string()});
    EXPECT_EQ(result.exitCode, 1) << message;
    EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(root));
  }
}

TEST_F(VeloraDeviceTest, EnvironmentNamesTheDeviceRootWhenNoOptionDoes) {
  // No --device option is given, so the root comes from VELORA_DEVICE. The test process then reads
  // the value through its own registry, which shows that the child wrote to this fixture's root.
  const auto result = RunProgram({ProgramPath("velora-device"), "reg", "set", "HKCU", "Env", "V", "dword", "3"},
                                 {"VELORA_DEVICE=" + device_.path().string()});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  DWORD value = 0;
  EXPECT_EQ(RegistryGetDWORD(HKEY_CURRENT_USER, u"Env", u"V", &value), S_OK);
  EXPECT_EQ(value, 3u);
}

}  // namespace
