// A device made, seeded and then mounted read-only: every read prints what
// is stored, as on the writable root, and every write fails with a status a
// script can test, leaving what is stored as it was. A change left cut short
// is never printed as stored, and reads go on while a writer works on the
// same device through its writable path.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ce/errors.h"
#include "tests/support/device_fixture.h"
#include "tests/support/hot_journal.h"
#include "tests/support/process.h"
#include "tests/support/read_only_view.h"

namespace read_only_root_test {

namespace fs = std::filesystem;
using velora::testing::ChildProcess;
using velora::testing::DeviceToolCommand;
using velora::testing::ProcessResult;
using velora::testing::ProgramPath;
using velora::testing::RunProgram;

using Words = std::vector<std::string>;

ProcessResult RunOn(const fs::path& root, const Words& words) { return RunProgram(DeviceToolCommand(root, words)); }

std::string Joined(const Words& words) {
  std::string joined;
  for (const std::string& word : words) joined += word + ' ';
  return joined;
}

struct ReadCase {
  Words words;
  // The sample device's music volume lists nothing playing.
  bool printsRows = true;
};

const std::vector<ReadCase>& Reads() {
  static const std::vector<ReadCase> reads = {
      {{"reg", "get", "HKCU", "Software\\Zeq", "Probe"}},
      {{"message", "list"}},
      {{"message", "show", "1"}},
      {{"call", "list"}},
      {{"contact", "list"}},
      {{"contact", "show", "1"}},
      {{"mms", "list"}},
      {{"music", "nowplaying"}, false},
  };
  return reads;
}

class ReadOnlyRootTest : public velora::testing::DeviceTest {
 protected:
  void SetUp() override {
    root_ = device_.path() / "phone";
    const std::vector<Words> seeds = {
        {"init"},
        {"reg", "set", "HKCU", "Software\\Zeq", "Probe", "dword", "7"},
        {"sms", "deliver", "+4930111", "Kept here"},
        {"call", "add", "--direction", "missed", "--start", "2024-05-01T12:30:00Z", "--number", "+4930111"},
        {"contact", "add", "FirstName=Ann"},
        {"mms", "add", "k1", "--from", "+4930111", "kept"},
    };
    for (const Words& seed : seeds) {
      const ProcessResult seeded = RunOn(root_, seed);
      ASSERT_EQ(seeded.exitCode, 0) << Joined(seed) << seeded.err;
    }
  }

  // What each read prints on the writable root.
  std::vector<std::string> Stored() const {
    std::vector<std::string> stored;
    for (const ReadCase& read : Reads()) {
      const ProcessResult result = RunOn(root_, read.words);
      EXPECT_EQ(result.exitCode, 0) << Joined(read.words) << result.err;
      EXPECT_EQ(result.out.empty(), !read.printsRows) << Joined(read.words);
      stored.push_back(result.out);
    }
    return stored;
  }

  fs::path root_;
};

TEST_F(ReadOnlyRootTest, ReadsPrintWhatIsStoredAndWritesFailChangingNothing) {
  const std::vector<std::string> stored = Stored();
  {
    const velora::testing::ReadOnlyView view(root_);
    if (!view.mounted()) GTEST_SKIP() << "a read-only bind mount needs root";
    for (size_t i = 0; i < Reads().size(); ++i) {
      const Words& read = Reads()[i].words;
      const ProcessResult result = RunOn(view.path(), read);
      EXPECT_EQ(result.exitCode, 0) << Joined(read) << result.err;
      EXPECT_EQ(result.out, stored[i]) << Joined(read);
    }
    const std::vector<Words> writes = {
        {"reg", "set", "HKCU", "Software\\Zeq", "Probe", "dword", "8"},
        {"reg", "set", "HKCU", "Software\\Zeq\\New", "Probe", "dword", "8"},
        {"sms", "deliver", "+4930222", "Refused"},
        {"call", "add", "--direction", "incoming", "--start", "2024-05-02T08:00:00Z"},
        {"contact", "add", "FirstName=Bo"},
        {"contact", "delete", "1"},
        {"mms", "add", "k2", "--from", "+4930222", "refused"},
    };
    for (const Words& write : writes) {
      const ProcessResult result = RunOn(view.path(), write);
      EXPECT_NE(result.exitCode, 0) << Joined(write);
      EXPECT_FALSE(result.err.empty()) << Joined(write);
    }
    // The registry names the read-only root by its error.
    EXPECT_NE(RunOn(view.path(), writes[0]).err.find("(error " + std::to_string(ERROR_WRITE_PROTECT) + ")"),
              std::string::npos);
  }
  EXPECT_EQ(Stored(), stored) << "a refused write changed nothing";
}

// The call log's change that its writer (pim.db turned to rollback mode) left
// cut short is not listed as made: the calls stored are listed, or the list
// fails in one line that says why. Writable again, the root has them all.
TEST_F(ReadOnlyRootTest, ACallLogChangeCutShortIsNeverListedAsMade) {
  const ProcessResult stored = RunOn(root_, {"call", "list"});
  ASSERT_EQ(stored.exitCode, 0) << stored.err;
  ASSERT_TRUE(velora::testing::LeaveHotJournal(root_ / "pim.db", "DELETE FROM call_log"));
  {
    const velora::testing::ReadOnlyView view(root_);
    if (!view.mounted()) GTEST_SKIP() << "a read-only bind mount needs root";
    const ProcessResult listed = RunOn(view.path(), {"call", "list"});
    if (listed.exitCode == 0) {
      EXPECT_EQ(listed.out, stored.out);
    } else {
      EXPECT_EQ(listed.err.find('\n'), listed.err.size() - 1) << "one line: " << listed.err;
      EXPECT_NE(listed.err.find("(error " + std::to_string(ERROR_RECOVERY_FAILURE) + ")"), std::string::npos)
          << listed.err;
    }
  }
  EXPECT_EQ(RunOn(root_, {"call", "list"}).out, stored.out);
}

// The messages a list prints that a delivery below sent.
size_t Delivered(const std::string& listed) {
  size_t count = 0;
  for (size_t at = listed.find("\tDelivered "); at != std::string::npos; at = listed.find("\tDelivered ", at + 1)) {
    ++count;
  }
  return count;
}

// A device in use, seen through a read-only view while messages are
// delivered through its writable path: every read succeeds (none fails for
// the view's write protection, none takes the store for damaged), none lists
// fewer messages than the read before it, and the read after the last
// delivery lists them all.
TEST_F(ReadOnlyRootTest, ReadsGoOnWhileAWriterDeliversElsewhere) {
  constexpr size_t kDeliveries = 60;
  const velora::testing::ReadOnlyView view(root_);
  if (!view.mounted()) GTEST_SKIP() << "a read-only bind mount needs root";
  const std::string deliveries =
      "i=1; while [ $i -le " + std::to_string(kDeliveries) +
      " ]; do \"$0\" --device \"$1\" sms deliver +4930999 \"Delivered $i\" > /dev/null || exit 1; i=$((i + 1)); done";
  ChildProcess writer({"/bin/sh", "-c", deliveries, ProgramPath("velora-device"), root_.string()});
  // Two readers at a time, so that more reads meet a delivery's end.
  int reads = 0;
  size_t seen = 0;
  std::string failures;
  while (writer.Running()) {
    ChildProcess first(DeviceToolCommand(view.path(), {"message", "list"}));
    ChildProcess second(DeviceToolCommand(view.path(), {"message", "list"}));
    const size_t before = seen;
    for (ChildProcess* reader : {&first, &second}) {
      const ProcessResult read = reader->Wait();
      ++reads;
      if (read.exitCode != 0 || !read.err.empty()) {
        failures += "read " + std::to_string(reads) + ": " + read.err;
      } else if (Delivered(read.out) < before) {
        failures += "read " + std::to_string(reads) + " lists fewer messages than a read before it\n";
      } else {
        seen = std::max(seen, Delivered(read.out));
      }
    }
  }
  EXPECT_EQ(failures, "") << "of " << reads << " reads";
  const ProcessResult written = writer.Wait();
  ASSERT_EQ(written.exitCode, 0) << written.err;
  const ProcessResult last = RunOn(view.path(), {"message", "list"});
  ASSERT_EQ(last.exitCode, 0) << last.err;
  EXPECT_EQ(Delivered(last.out), kDeliveries) << last.out;
}

}  // namespace read_only_root_test
