#include "platform/ce/files/journal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/ce/change_points.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/text.h"
#include "tests/support/device_fixture.h"
#include "tests/support/small_filesystem.h"
#include "tests/support/stopped_lock_holder.h"

namespace {

using JournalTest = velora::testing::DeviceTest;
using Lines = std::vector<std::string>;

TEST_F(JournalTest, AbsentJournalReadsAsEmpty) { EXPECT_EQ(ce::ReadJournalLines(), Lines{}); }

TEST_F(JournalTest, EventsFollowEachOtherOneLineEach) {
  ASSERT_TRUE(ce::AppendJournalLine(u"launch \\Windows\\a.exe"));
  ASSERT_TRUE(ce::AppendJournalLine(u"call +49 \u4E2D"));
  ASSERT_TRUE(ce::AppendJournalLine(u"sound\r\nring\n"));
  EXPECT_EQ(ce::ReadJournalLines(), (Lines{"launch \\Windows\\a.exe", "call +49 \xE4\xB8\xAD", "sound  ring "}));
}

TEST_F(JournalTest, MissingRunFolderIsMade) {
  std::filesystem::remove_all(ce::RunDirectory());
  ASSERT_TRUE(ce::AppendJournalLine(u"x"));
  EXPECT_EQ(ce::ReadJournalLines(), Lines{"x"});
  EXPECT_EQ(std::filesystem::status(ce::RunDirectory()).permissions(), std::filesystem::perms::owner_all);
}

TEST_F(JournalTest, UnwritableJournalIsReported) {
  std::filesystem::remove_all(ce::RunDirectory());
  std::ofstream(ce::RunDirectory()) << "not a folder";
  EXPECT_FALSE(ce::AppendJournalLine(u"x"));
}

TEST_F(JournalTest, WritersAtTheSameTimeNeverSplitALine) {
  constexpr int kWriters = 8;
  constexpr int kLines = 200;
  const std::u16string padding(300, u'p');
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([w, &padding] {
      for (int i = 0; i < kLines; ++i) {
        const std::string tag = std::to_string(w) + ":" + std::to_string(i) + " ";
        ce::AppendJournalLine(std::u16string(tag.begin(), tag.end()) + padding);
      }
    });
  }
  for (auto& writer : writers) writer.join();

  const auto lines = ce::ReadJournalLines();
  ASSERT_TRUE(lines);
  ASSERT_EQ(lines->size(), size_t{kWriters * kLines});
  std::set<std::string> seen;
  for (const auto& line : *lines) {
    const auto space = line.find(' ');
    ASSERT_NE(space, std::string::npos) << line;
    EXPECT_EQ(line.substr(space + 1), std::string(300, 'p'));
    seen.insert(line.substr(0, space));
  }
  EXPECT_EQ(seen.size(), size_t{kWriters * kLines});
}

// The length of the journal's lines together, each with its line break.
size_t JournalBytes(const Lines& lines) {
  size_t bytes = 0;
  for (const auto& line : lines) bytes += line.size() + 1;
  return bytes;
}

// Whether the lines are each writer's "W:I padding" lines, whole, with no
// line of a writer missing or repeated between its first and last; `next`
// gets each writer's index after its last line (-1 for none).
::testing::AssertionResult WholeAndInOrder(const Lines& lines, const std::string& padding, std::vector<int>* next) {
  next->assign(next->size(), -1);
  for (const auto& line : lines) {
    const size_t colon = line.find(':');
    const size_t space = line.find(' ');
    if (colon == std::string::npos || space == std::string::npos || colon > space ||
        line.substr(space + 1) != padding) {
      return ::testing::AssertionFailure() << "a line cut: " << line;
    }
    const int w = std::stoi(line.substr(0, colon));
    const int i = std::stoi(line.substr(colon + 1, space - colon - 1));
    if (w < 0 || static_cast<size_t>(w) >= next->size()) return ::testing::AssertionFailure() << line;
    if ((*next)[w] >= 0 && i != (*next)[w]) {
      return ::testing::AssertionFailure() << "after " << (*next)[w] - 1 << " of writer " << w << " comes " << i;
    }
    (*next)[w] = i + 1;
  }
  return ::testing::AssertionSuccess();
}

// Two programs journalling about three times the bound: the journal stays
// within it, each line of it whole, and what it keeps is the newest lines
// of each writer, down to half the bound, with none missing among them;
// read meanwhile, it shows no trim half done.
TEST_F(JournalTest, ProgramsJournallingWithoutEndKeepItBoundedWithTheNewestLinesWhole) {
  constexpr int kWriters = 2;
  const std::string padding(90, 'p');
  const int lines = static_cast<int>(3 * ce::kJournalLimit / kWriters / (padding.size() + 10));
  std::vector<pid_t> writers;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t writer = fork();
    if (writer == 0) {
      for (int i = 0; i < lines; ++i) {
        const std::string line = std::to_string(w) + ":" + std::to_string(i) + " " + padding;
        if (!ce::AppendJournalLine(ce::Utf8ToUtf16(line))) _exit(1);
      }
      _exit(0);
    }
    ASSERT_GT(writer, 0);
    writers.push_back(writer);
  }
  std::vector<int> next(kWriters, -1);
  size_t running = writers.size();
  while (running > 0) {
    const auto read = ce::ReadJournalLines();
    ASSERT_TRUE(read);
    EXPECT_TRUE(WholeAndInOrder(*read, padding, &next));
    running = 0;
    for (const pid_t writer : writers) {
      siginfo_t ended{};
      running +=
          waitid(P_PID, static_cast<id_t>(writer), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == 0;
    }
  }
  for (const pid_t writer : writers) {
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a line was not taken";
  }

  const auto kept = ce::ReadJournalLines();
  ASSERT_TRUE(kept);
  EXPECT_LE(JournalBytes(*kept), ce::kJournalLimit);
  EXPECT_GE(JournalBytes(*kept), ce::kJournalLimit / 2 - padding.size() - 10) << "more was dropped than the bound asks";
  EXPECT_EQ(std::filesystem::file_size(ce::RunDirectory() / "journal"), JournalBytes(*kept))
      << "a line without its end";
  ASSERT_TRUE(WholeAndInOrder(*kept, padding, &next));
  for (int w = 0; w < kWriters; ++w) {
    EXPECT_EQ(next[w], lines) << "writer " << w << "'s newest line is missing";
  }
}

// The journal filled up to its bound with lines of `line`, the last one
// leaving room for one more and not two.
void FillJournalNearItsBound(const std::string& line) {
  const std::filesystem::path journal = ce::RunDirectory() / "journal";
  std::ofstream full(journal, std::ios::app | std::ios::binary);
  while (std::filesystem::file_size(journal) + 2 * (line.size() + 1) <= ce::kJournalLimit)
    full << line << '\n' << std::flush;
}

// A program killed in the middle of cutting the journal short, its newest
// lines moved to the front and the file not yet cut after them: readers
// find those lines, whole and once, and the next line finishes the cut.
TEST_F(JournalTest, AWriterKilledWhileCuttingTheJournalLeavesItsNewestLinesReadable) {
  const std::filesystem::path journal = ce::RunDirectory() / "journal";
  ASSERT_TRUE(ce::AppendJournalLine(u"first"));
  const std::string line(99, 'o');
  FillJournalNearItsBound(line);
  const pid_t writer = fork();
  if (writer == 0) {
    ce::SetChangePointHook([](std::string_view point) {
      if (point == "lines moved to the front") raise(SIGKILL);
    });
    // The first fits; the second cuts.
    ce::AppendJournalLine(ce::Utf8ToUtf16(line));
    ce::AppendJournalLine(ce::Utf8ToUtf16(line));
    _exit(0);
  }
  ASSERT_GT(writer, 0);
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer was not killed while cutting";
  const auto cut = ce::ReadJournalLines();
  ASSERT_TRUE(cut);
  EXPECT_EQ(*cut, Lines((ce::kJournalLimit / 2) / (line.size() + 1), line)) << "the newest half, once";

  const std::string last = "after " + line;
  ASSERT_TRUE(ce::AppendJournalLine(ce::Utf8ToUtf16(last)));
  const auto after = ce::ReadJournalLines();
  ASSERT_TRUE(after);
  EXPECT_LE(JournalBytes(*after), ce::kJournalLimit / 2 + last.size() + 1) << "not cut";
  EXPECT_EQ(std::filesystem::file_size(journal), JournalBytes(*after)) << "the cut was not finished";
  EXPECT_EQ(after->back(), last);
  for (size_t i = 0; i + 1 < after->size(); ++i) ASSERT_EQ((*after)[i], line) << i;
}

// A disk with only a few bytes or none left: the cut that an event at the
// bound needs takes no room, so the event and those after it are kept, and
// the journal stays within its bound.
TEST_F(JournalTest, AJournalAtItsBoundTakesEventsOnADiskWithNoRoomLeft) {
  const std::string line(99, 'o');
  for (const size_t free : {size_t{0}, size_t{8192}}) {
    SCOPED_TRACE("bytes free: " + std::to_string(free));
    std::filesystem::remove(ce::RunDirectory() / "journal");
    velora::testing::SmallFilesystem disk(ce::RunDirectory(), ce::kJournalLimit + (256 << 10));
    if (!disk.mounted()) GTEST_SKIP() << "needs root to mount a small file system";
    FillJournalNearItsBound(line);
    const std::filesystem::path spare = ce::RunDirectory() / "spare";
    std::ofstream(spare, std::ios::binary) << std::string(free, 's');
    disk.Fill();
    std::filesystem::remove(spare);
    Lines events;
    for (int event = 0; event < 4; ++event) {
      events.push_back("event " + std::to_string(event) + " " + line);
      ASSERT_TRUE(ce::AppendJournalLine(ce::Utf8ToUtf16(events.back()))) << events.back();
    }
    const auto kept = ce::ReadJournalLines();
    ASSERT_TRUE(kept);
    ASSERT_GE(kept->size(), events.size());
    EXPECT_EQ(Lines(kept->end() - events.size(), kept->end()), events);
    EXPECT_LE(JournalBytes(*kept), ce::kJournalLimit);
    EXPECT_GE(JournalBytes(*kept), ce::kJournalLimit / 2 - line.size()) << "more was dropped than the bound asks";
    for (size_t i = 0; i + events.size() < kept->size(); ++i) ASSERT_EQ((*kept)[i], line) << i;
  }
}

// A program stopped (a debugger, Ctrl-Z) while it holds the journal's lock
// costs the others only the events they journal meanwhile: each append gives
// up by itself, and appends work again once the stopped program has gone.
TEST_F(JournalTest, AWriterStoppedHoldingTheLockHangsNoOtherWriterOrReader) {
  ASSERT_TRUE(ce::AppendJournalLine(u"before"));
  velora::testing::StoppedLockHolder holder(ce::RunDirectory() / "journal");
  ASSERT_TRUE(holder.held());
  bool appended = true;
  {
    const ce::DebugOutputCapture debug(true);
    EXPECT_TRUE(holder.ReturnsWhileHeld([&] { appended = ce::AppendJournalLine(u"while stopped"); }));
    EXPECT_EQ(ce::Utf16ToUtf8(debug.Text()),
              (ce::RunDirectory() / "journal").string() +
                  ": takes no journal line: another program has held it locked for "
                  "over two seconds; process " +
                  std::to_string(holder.pid()) + ", which holds it, is stopped\n");
  }
  EXPECT_FALSE(appended);
  std::optional<Lines> read = Lines{};
  int error = 0;
  EXPECT_TRUE(holder.ReturnsWhileHeld([&] { read = ce::ReadJournalLines(&error); }));
  EXPECT_EQ(read, std::nullopt);
  EXPECT_EQ(error, EWOULDBLOCK) << "what the journal command names";
  holder.Kill();
  ASSERT_TRUE(ce::AppendJournalLine(u"after"));
  EXPECT_EQ(ce::ReadJournalLines(), (Lines{"before", "after"}));
}

// Something put in the journal's place: nothing a program journals may land
// outside the device root, and no writer or reader may wait on it.
struct Planted {
  const char* name;
  void (*make)(const std::filesystem::path& journal, const std::filesystem::path& outside);
  // What the writers' line names there.
  const char* what;
};

class PlantedJournalTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<Planted> {};

TEST_P(PlantedJournalTest, TakesNoLineAndIsNamedOnce) {
  const std::filesystem::path journal = ce::RunDirectory() / "journal";
  const std::filesystem::path outside = device_.path() / "outside";
  std::ofstream(outside) << "kept\n";
  ASSERT_TRUE(ce::AppendJournalLine(u"before"));
  std::filesystem::remove(journal);
  GetParam().make(journal, outside);
  const ce::DebugOutputCapture debug(true);
  for (int event = 0; event < 3; ++event) EXPECT_FALSE(ce::AppendJournalLine(u"launch x"));
  EXPECT_EQ(ce::ReadJournalLines(), std::nullopt);
  std::ifstream kept(outside);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept\n");
  const std::u16string text = debug.Text();
  const std::u16string name = ce::Utf8ToUtf16(journal.string());
  const size_t first = text.find(name + u": takes no journal line: " + ce::Utf8ToUtf16(GetParam().what) + u"\n");
  EXPECT_NE(first, std::u16string::npos) << ce::Utf16ToUtf8(text);
  EXPECT_EQ(text.find(name, first + 1), std::u16string::npos) << ce::Utf16ToUtf8(text);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PlantedJournalTest,
    ::testing::Values(Planted{"LinkOutside",
                              [](const std::filesystem::path& journal, const std::filesystem::path& outside) {
                                std::filesystem::create_symlink(outside, journal);
                              },
                              "it is a link"},
                      Planted{"Fifo",
                              [](const std::filesystem::path& journal, const std::filesystem::path&) {
                                ASSERT_EQ(mkfifo(journal.c_str(), 0600), 0);
                              },
                              "it is a FIFO"},
                      Planted{"Folder",
                              [](const std::filesystem::path& journal, const std::filesystem::path&) {
                                std::filesystem::create_directory(journal);
                              },
                              "it is a folder"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
