/*
 * Exercises the logging manager: sinks registered with a lowest level and a channel prefix, logs
 * scoped to a channel, and streams that build one line and hand it to every matching sink when the
 * stream is released, here at the end of each statement. MemorySink records what arrives so tests
 * can check level, channel and text. Other tests check the debug-output, file and network trace
 * sinks, including how they refuse special files and unreachable receivers. The rule for trace
 * file names is tested as well.
 */
#include "foundation/log/log.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/foundation/bstring_probe.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "foundation/log/log_file_sink.h"
#include "foundation/log/log_stream.h"
#include "foundation/log/log_trace_sink.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/errors.h"
#include "platform/ce/types.h"
#include "tests/support/device_fixture.h"

namespace {

using namespace Velora::Log;

using velora::testing::Text;

// Keeps every line it is given.
class MemorySink : public ILogSink {
 public:
  // Copies channel and text into UTF-16 strings under the lock, since several threads can write at
  // once.
  void Write(boost::posix_time::ptime, int32_t level, Velora::string channel, Velora::string text) override {
    std::lock_guard lock(mutex_);
    lines.push_back({level, Text(channel), Text(text)});
  }
  struct Line {
    int32_t level;
    std::u16string channel;
    std::u16string text;
  };
  std::mutex mutex_;  // the lines, while other threads may log
  std::vector<Line> lines;
};

TEST(Log, NoSinkMeansNothingIsEnabled) {
  LogManager manager;
  const auto log = manager.GetScopedLog(u"application");
  // Walks every level from kTrace to kError, which relies on the level constants ascending.
  for (int32_t level = Level::kTrace; level <= Level::kError; ++level) EXPECT_FALSE(log->IsEnabled(level));
}

TEST(Log, LevelsAndChannelPrefixesChooseTheSinks) {
  LogManager manager;
  MemorySink errorsOnly, navigation;
  // The empty prefix takes every channel, but only at kError; the NAV sink takes every level, from
  // matching channels only.
  manager.AddSink(&errorsOnly, Level::kError, Velora::string());
  manager.AddSink(&navigation, Level::kTrace, u"NAV");
  // The cases show that the prefix ignores case, since navigator and Navigator both reach the NAV
  // sink, and that a channel shorter than the prefix, na, does not match.
  const struct {
    const char16_t* channel;
    int32_t level;
    bool errors;
    bool nav;
  } cases[] = {{u"navigator", Level::kTrace, false, true},
               {u"Navigator", Level::kError, true, true},
               {u"application", Level::kError, true, false},
               {u"application", Level::kWarning, false, false},
               {u"na", Level::kTrace, false, false}};
  for (const auto& c : cases) {
    const size_t errorsBefore = errorsOnly.lines.size(), navBefore = navigation.lines.size();
    const auto log = manager.GetScopedLog(c.channel);
    // IsEnabled is true when at least one sink would take a line at that level.
    EXPECT_EQ(log->IsEnabled(c.level), c.errors || c.nav) << "case " << (&c - cases);
    *log->CreateStream(c.level) << u"line";
    // Each statement delivers exactly one line to each matching sink and none to the rest.
    EXPECT_EQ(errorsOnly.lines.size() - errorsBefore, c.errors ? 1u : 0u);
    EXPECT_EQ(navigation.lines.size() - navBefore, c.nav ? 1u : 0u);
  }
  // With its only matching sink removed, the navigator channel is disabled again.
  manager.RemoveSink(&navigation);
  EXPECT_FALSE(manager.GetScopedLog(u"navigator")->IsEnabled(Level::kTrace));
}

TEST(Log, StreamWritesTextsAndNumbersAsAsked) {
  LogManager manager;
  MemorySink sink;
  manager.AddSink(&sink, Level::kTrace, Velora::string());
  *manager.GetScopedLog(u"Shell")->CreateStream(Level::kInfo)
      << u"[Velora][Navigation][" << 123u << u"] " << -5 << u' ' << std::hex << 255 << u' ' << uint64_t{1} << std::dec
      << u' ' << 10 << u' ' << "utf8 \xC3\xA4" << u' ' << Velora::string(u"bs") << u' '
      << reinterpret_cast<const void*>(uintptr_t{0xAB});
  // std::hex stays in force until std::dec, so 255 and the 64-bit 1 come out as ff and 1. The
  // narrow string is read as UTF-8, and the pointer is written with a 0x prefix.
  ASSERT_EQ(sink.lines.size(), 1u);
  EXPECT_EQ(sink.lines[0].level, Level::kInfo);
  EXPECT_EQ(sink.lines[0].channel, u"Shell");
  EXPECT_EQ(sink.lines[0].text, u"[Velora][Navigation][123] -5 ff 1 10 utf8 \u00E4 bs 0xab");
}

// A number in decimal and in hexadecimal, written by the log stream and by
// a standard stream.
struct NumberCase {
  // A type name for failure messages, a writer for the log stream, and the text a standard stream
  // gives.
  const char* type;
  std::function<void(LogStream&)> write;
  std::u16string standard;
};

template <class T>
NumberCase Number(const char* type, T number) {
  // The expected text comes from std::ostringstream: decimal, a space, then hexadecimal. For
  // example, int -1 gives "-1 ffffffff" and short -1 gives "-1 ffff", because a standard stream
  // writes a signed value in hex as the unsigned pattern of the same width.
  std::ostringstream out;
  out << number << ' ' << std::hex << number;
  const std::string text = out.str();
  // Widening byte by byte is enough, because the standard stream writes only ASCII digits, letters
  // and minus signs here.
  return {type,
          [number](LogStream& stream) { stream << number << u' ' << std::hex << number; },
          std::u16string(text.begin(), text.end())};
}

TEST(Log, NumbersAreWrittenAsAStandardStreamWritesThem) {
  LogManager manager;
  MemorySink sink;
  // The sink and every stream both use level 0, so each case's line reaches the sink.
  manager.AddSink(&sink, 0, Velora::string());
  const NumberCase cases[] = {
      Number("int", 0),
      Number("int", -1),
      Number("int", std::numeric_limits<int>::min()),
      Number("int", std::numeric_limits<int>::max()),
      Number("HRESULT", E_FAIL),
      Number("LONG", LONG{-2}),
      Number("short", short{-1}),
      Number("short", std::numeric_limits<short>::min()),
      Number("long", -1L),
      Number("long", std::numeric_limits<long>::min()),
      Number("long long", -1LL),
      Number("int64_t", std::numeric_limits<int64_t>::min()),
      Number("unsigned short", std::numeric_limits<unsigned short>::max()),
      Number("unsigned", 0xFFFFFFFFu),
      Number("DWORD", DWORD{0x80004005u}),
      Number("unsigned long", std::numeric_limits<unsigned long>::max()),
      Number("unsigned long long", 255ULL),
      Number("uint64_t", std::numeric_limits<uint64_t>::max()),
  };
  for (const auto& c : cases) {
    c.write(*manager.GetScopedLog(u"numbers")->CreateStream(0));
    ASSERT_FALSE(sink.lines.empty());
    // Each case is checked against the last line, the one its own stream has just delivered.
    EXPECT_EQ(sink.lines.back().text, c.standard) << c.type;
  }
}

TEST(Log, ALineIsCutAtFiveMillionUnits) {
  LogManager manager;
  MemorySink sink;
  manager.AddSink(&sink, Level::kTrace, Velora::string());
  const std::u16string chunk(1'000'000, u'x');
  {
    auto stream = manager.GetScopedLog(u"big")->CreateStream(Level::kTrace);
    // Six chunks make six million units; the stream stops at five million and reports failed, but
    // still delivers the cut line when it is released at the end of the block.
    for (int i = 0; i < 6; ++i) *stream << chunk.c_str();
    EXPECT_TRUE(stream->failed());
  }
  ASSERT_EQ(sink.lines.size(), 1u);
  EXPECT_EQ(sink.lines[0].text.size(), 5'000'000u);
}

TEST(Log, DebugOutputAddsALineFeedOnlyWhenMissing) {
  LogManager manager;
  manager.AddSink(&manager.GetDebugOutputSink(), Level::kTrace, Velora::string());
  ce::DebugOutputCapture capture(true);
  const auto log = manager.GetScopedLog(u"power");
  *log->CreateStream(Level::kTrace) << u"backlight off";
  *log->CreateStream(Level::kTrace) << u"backlight on\n";
  // A line reaches the debug output as channel, " - ", text. A line feed is appended only to the
  // line lacking one, so each line ends with exactly one.
  EXPECT_EQ(capture.Text(), u"power - backlight off\npower - backlight on\n");
}

TEST(Log, LinesFromManyThreadsArriveWhole) {
  LogManager manager;
  MemorySink sink;
  manager.AddSink(&sink, Level::kTrace, Velora::string());
  std::vector<std::thread> writers;
  // Eight threads of 500 lines each give 4000 lines. The lines are read only after every thread
  // has joined, and each must start with "thread ".
  for (int t = 0; t < 8; ++t) {
    writers.emplace_back([&manager, t] {
      const auto log = manager.GetScopedLog(u"worker");
      for (int i = 0; i < 500; ++i) *log->CreateStream(Level::kTrace) << u"thread " << t << u" line " << i;
    });
  }
  for (auto& w : writers) w.join();
  ASSERT_EQ(sink.lines.size(), 4000u);
  for (const auto& line : sink.lines) EXPECT_EQ(line.text.rfind(u"thread ", 0), 0u);
}

class LogFileTest : public velora::testing::DeviceTest {};

TEST_F(LogFileTest, FileHoldsUtf16LinesWithCrLfAndNoByteOrderMark) {
  // The device fixture maps the sink's path \ZeqLog\trace.txt onto fs/ZeqLog under its folder.
  std::filesystem::create_directories(device_.path() / "fs" / "ZeqLog");
  // Stale content that opening must replace, since the expected bytes hold none of it.
  std::ofstream(device_.path() / "fs" / "ZeqLog" / "trace.txt") << "old content that must go";
  {
    // The scope ends the sink and the manager before the file is read back.
    LogManager manager;
    FileSink sink(u"\\ZeqLog\\trace.txt");
    ASSERT_TRUE(sink.IsOpen());
    manager.AddSink(&sink, Level::kTrace, Velora::string());
    *manager.GetScopedLog(u"ab")->CreateStream(Level::kTrace) << u"\u4E2D";
  }
  std::ifstream in(device_.path() / "fs" / "ZeqLog" / "trace.txt", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 16 bytes: the channel ab, " - ", the character and CR LF, each unit written as two bytes with
  // the low byte first and no byte-order mark in front. The length is given explicitly because the
  // literal holds zero bytes.
  const std::string expected("a\0b\0 \0-\0 \0\x2D\x4E\r\0\n\0", 16);
  EXPECT_EQ(bytes, expected);
}

TEST_F(LogFileTest, AFileThatCannotBeMadeLeavesTheSinkInert) {
  FileSink sink(u"\\NoSuchFolder\\trace.txt");
  EXPECT_FALSE(sink.IsOpen());
  EXPECT_EQ(sink.GetOpening(), FileSink::Opening::kFailed);
  // Writing to the sink that failed to open must simply return.
  sink.Write({}, Level::kTrace, u"a", u"b");
}

// What stands at \ZeqLog\trace. A FIFO would otherwise hold the opening
// thread until someone reads it, or take the trace away from any file.
enum class SpecialFile { kFifo, kFifoWithReader, kFolder, kSocket };

struct SpecialFileCase {
  const char* name;
  SpecialFile kind;
};

class LogSpecialFileTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<SpecialFileCase> {
 protected:
  // Closes the FIFO reader or the socket that Make kept open.
  ~LogSpecialFileTest() override {
    if (held_ >= 0) close(held_);
  }

  // A failed ASSERT here only leaves Make, which is why the test wraps the call in
  // ASSERT_NO_FATAL_FAILURE.
  void Make(const std::filesystem::path& path) {
    switch (GetParam().kind) {
      case SpecialFile::kFifo: ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); break;
      case SpecialFile::kFifoWithReader:
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        // Non-blocking, so opening the read end does not wait for a writer; the FIFO then has a
        // reader when the sink tries it.
        held_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(held_, 0);
        break;
      case SpecialFile::kFolder: ASSERT_TRUE(std::filesystem::create_directory(path)); break;
      case SpecialFile::kSocket: {
        held_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The path must fit in sun_path together with its terminating zero, hence strictly less
        // than its size.
        ASSERT_LT(path.native().size(), sizeof address.sun_path);
        std::strcpy(address.sun_path, path.c_str());
        ASSERT_EQ(bind(held_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        break;
      }
    }
  }

  int held_ = -1;  // the FIFO's reader or the socket
};

TEST_P(LogSpecialFileTest, AnythingButARegularFileIsRefusedWithoutWaiting) {
  const auto folder = device_.path() / "fs" / "ZeqLog";
  std::filesystem::create_directories(folder);
  // Each kind (a FIFO with or without a reader, a folder or a socket) must give kNotRegularFile,
  // and the sink must not block on opening it.
  ASSERT_NO_FATAL_FAILURE(Make(folder / "trace"));
  FileSink sink(u"\\ZeqLog\\trace");
  EXPECT_FALSE(sink.IsOpen());
  EXPECT_EQ(sink.GetOpening(), FileSink::Opening::kNotRegularFile);
}

INSTANTIATE_TEST_SUITE_P(Cases, LogSpecialFileTest,
                         ::testing::Values(SpecialFileCase{"FifoWithoutReader", SpecialFile::kFifo},
                                           SpecialFileCase{"FifoWithReader", SpecialFile::kFifoWithReader},
                                           SpecialFileCase{"Folder", SpecialFile::kFolder},
                                           SpecialFileCase{"Socket", SpecialFile::kSocket}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Log, TraceFileNamesStayInTheLogFolder) {
  const struct {
    const char16_t* name;
    const char16_t* path;  // null: refused
  } cases[] = {{u"trace.txt", u"\\ZeqLog\\trace.txt"},
               {u"..\\..\\etc\\passwd", nullptr},
               {u"sub/trace.txt", nullptr},
               {u"..", nullptr},
               {u"", nullptr},
               {u"c:trace", nullptr}};
  for (const auto& c : cases) {
    const auto path = TraceFilePath(c.name);
    // set says whether a path was produced; value is compared only when one was.
    EXPECT_EQ(path.set, c.path != nullptr) << "case " << (&c - cases);
    if (c.path != nullptr && path.set) {
      EXPECT_EQ(Text(path.value), c.path);
    }
  }
}

// A trace receiver on loopback that reads one record.
class TraceReceiver {
 public:
  TraceReceiver() {
    // Port 0 in the zeroed address lets the system choose a free loopback port, which getsockname
    // then reports.
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    listen(listener_, 1);
  }
  ~TraceReceiver() {
    if (connection_ >= 0) close(connection_);
    close(listener_);
  }
  uint16_t port() const { return port_; }
  // Accepts the one connection on the first call, then reads until count bytes arrive or the peer
  // closes or fails; a shorter result means the record fell short.
  std::string Read(size_t count) {
    if (connection_ < 0) connection_ = accept(listener_, nullptr, nullptr);
    std::string bytes(count, '\0');
    size_t got = 0;
    while (got < count) {
      const ssize_t n = recv(connection_, bytes.data() + got, count - got, 0);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    return bytes;
  }

 private:
  int listener_ = -1;
  int connection_ = -1;
  uint16_t port_ = 0;
};

TEST(Log, TraceRecordsReachALoopbackReceiver) {
  TraceReceiver receiver;
  LogManager manager;
  TraceSink sink(Velora::string(), receiver.port());
  ASSERT_TRUE(sink.IsConnected());
  manager.AddSink(&sink, Level::kTrace, Velora::string());
  *manager.GetScopedLog(u"abc")->CreateStream(Level::kWarning) << u"x";
  // A record is an 8-byte head, level then length as 4-byte ints in host order, followed by "abc -
  // x" in UTF-16. That is 7 units or 14 bytes, so 22 bytes in all.
  const std::string record = receiver.Read(8 + 14);
  ASSERT_EQ(record.size(), 22u);
  int32_t level, length;
  std::memcpy(&level, record.data(), 4);
  std::memcpy(&length, record.data() + 4, 4);
  EXPECT_EQ(level, 2);  // The receiver reads the number itself: a warning is 2.
  EXPECT_EQ(length, 14);
  EXPECT_EQ(record.substr(8), std::string("a\0b\0c\0 \0-\0 \0x\0", 14));
}

TEST(Log, UnreachableTraceReceiverLeavesTheSinkInert) {
  TraceReceiver closed;
  const uint16_t port = closed.port();
  // Targets the port after the receiver's, wrapping 65535 to 1, where no listener is expected;
  // Write on the unconnected sink must then just return.
  TraceSink sink(u"127.0.0.1", static_cast<uint16_t>(port == 65535 ? 1 : port + 1));
  sink.Write({}, Level::kTrace, u"a", u"b");
}

}  // namespace
