/*
 * Tests how the end of the shell is reported. ReportCrash turns a crash code and the thrown object
 * into one log line, a debug-output line or nothing, depending on the object's kind and on whether
 * the error level is enabled. Real crashes of a peer program then check the exit status, stderr,
 * which exit handlers ran and the dump file. CrashProcessTest starts the peer with the device
 * folder and a crash kind, and reads back the dumps it left.
 */
#include "application/crash/crash_filter.h"

#include <filesystem>
#include <fstream>
#include <new>
#include <regex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "application/app/application.h"
#include "foundation/base/exception.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/errors.h"
#include "tests/support/application/shell_fixture.h"
#include "tests/support/device_fixture.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;
using Velora::Log::Level::kError;
using Velora::Log::Level::kTrace;
using velora::testing::ProcessResult;
using velora::testing::ProgramPath;
using velora::testing::RunProgram;
using velora::testing::ShellLog;
using velora::testing::ShellTest;

// What the phone's std::bad_alloc says.
class PhoneBadAlloc : public std::exception {
 public:
  // Not derived from std::bad_alloc, yet the table expects the same report as std::bad_alloc. Only
  // this what() text ties it to that case.
  const char* what() const noexcept override { return "bad allocation"; }
};

// Wraps any value, even an int, as an exception_ptr for the case table.
std::exception_ptr Thrown(auto object) { return std::make_exception_ptr(object); }

// One report: the crash code, the thrown object (null when nothing was thrown), the exact log
// lines and the exact debug output expected.
struct ReportCase {
  const char* name;
  uint32_t code;
  std::exception_ptr thrown;
  std::vector<std::string> logged;
  std::u16string debugOutput;
};

class ReportCrashTest : public ShellTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ReportCrashTest, SaysWhatTheExceptionWasOnVeloramain) {
  // Collects the application's log lines so they can be compared whole with the expected ones.
  ShellLog log(App().GetLogManager());
  ce::DebugOutputCapture debugOutput(true);
  Velora::ReportCrash(GetParam().code, Velora::ExceptionInfo{GetParam().thrown, 0});
  EXPECT_EQ(log.Lines(), GetParam().logged);
  EXPECT_EQ(debugOutput.Text(), GetParam().debugOutput);
}

// A failed call reads "<where> (line N) failed: <hresult>", followed by ": <words>" when the code
// has words; E_NOTIMPL has none. A system error reads "<message>: <words> (error N)". A bad_alloc
// of either kind logs nothing and writes two debug lines. A non-std object gives the unknown line.
// Nothing thrown with the C++ code writes only the end line. The no-memory code reports nothing at
// all, and both Win32 codes log the same line.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportCrashTest,
    ::testing::Values(
        ReportCase{"Message", Velora::kCppExceptionCode, Thrown(std::runtime_error("boom")), {"veloramain: boom"}, u""},
        ReportCase{"FailedCall",
                   Velora::kCppExceptionCode,
                   Thrown(Velora::Exception(HRESULT_FROM_WIN32(ERROR_TOO_MANY_OPEN_FILES), u"Store::Open", 80)),
                   {"veloramain: Store::Open (line 80) failed: 0x80070004: out of descriptors"},
                   u""},
        ReportCase{"FailedCallOfAnUnspecifiedFailure",
                   Velora::kCppExceptionCode,
                   Thrown(Velora::Exception(E_FAIL, u"Store::Open", 80)),
                   {"veloramain: Store::Open (line 80) failed: 0x80004005: unspecified failure"},
                   u""},
        ReportCase{"FailedCallOfAFullDisk",
                   Velora::kCppExceptionCode,
                   Thrown(Velora::Exception(HRESULT_FROM_WIN32(ERROR_DISK_FULL), u"Store::Open", 80)),
                   {"veloramain: Store::Open (line 80) failed: 0x80070070: the disk is full"},
                   u""},
        ReportCase{"FailedCallWithoutWords",
                   Velora::kCppExceptionCode,
                   Thrown(Velora::Exception(E_NOTIMPL, u"Store::Open", 80)),
                   {"veloramain: Store::Open (line 80) failed: 0x80004001"},
                   u""},
        // What std::thread throws when no thread can be started.
        ReportCase{"NoThread",
                   Velora::kCppExceptionCode,
                   Thrown(std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again))),
                   {"veloramain: Resource temporarily unavailable: no thread could be started, the user's limit "
                    "on processes is reached (error 164)"},
                   u""},
        ReportCase{"NoMemoryAsASystemError",
                   Velora::kCppExceptionCode,
                   Thrown(std::system_error(std::make_error_code(std::errc::not_enough_memory))),
                   {"veloramain: Cannot allocate memory: out of memory (error 8)"},
                   u""},
        ReportCase{"FailedPrecondition",
                   Velora::kCppExceptionCode,
                   Thrown(Velora::Exception(u"no window", u"Store::Open", 12)),
                   {"veloramain: Store::Open (line 12) failed: no window"},
                   u""},
        ReportCase{"BadAlloc",
                   Velora::kCppExceptionCode,
                   Thrown(std::bad_alloc()),
                   {},
                   u"BadAlloc\nThe shell ends: out of memory (error 8)\n"},
        ReportCase{"PhoneBadAlloc",
                   Velora::kCppExceptionCode,
                   Thrown(PhoneBadAlloc()),
                   {},
                   u"BadAlloc\nThe shell ends: out of memory (error 8)\n"},
        ReportCase{"NotAStdException",
                   Velora::kCppExceptionCode,
                   Thrown(7),
                   {"veloramain: an unknown c++ exception was thrown"},
                   u""},
        // std::terminate with no exception in flight (a joinable thread
        // destroyed): no reason can be had, but the end is still said.
        ReportCase{"NothingThrown",
                   Velora::kCppExceptionCode,
                   nullptr,
                   {},
                   u"The shell ends: an error that nothing caught ended it\n"},
        ReportCase{"NoMemory", Velora::kNoMemoryCode, nullptr, {}, u""},
        ReportCase{
            "AccessViolation", Velora::kAccessViolationCode, nullptr, {"veloramain: Win32 exception thrown"}, u""},
        ReportCase{"IllegalInstruction",
                   Velora::kIllegalInstructionCode,
                   nullptr,
                   {"veloramain: Win32 exception thrown"},
                   u""}),
    [](const auto& info) { return std::string(info.param.name); });

// Everything below the error level reaches nobody: bad_alloc's debug text
// included. What a thrown object was is said all the same, in one line on
// the debug output.
TEST_F(ShellTest, ACrashReportNeedsTheErrorLevelEnabledOnVeloramain) {
  // The sink is added back with a threshold one above kError for every channel, and at kTrace only
  // for "navigator". An error on the main channel therefore reaches no sink.
  ShellLog log(App().GetLogManager());
  App().GetLogManager().RemoveSink(&log);
  App().GetLogManager().AddSink(&log, kError + 1, Velora::string());
  App().GetLogManager().AddSink(&log, kTrace, Velora::string(u"navigator"));
  ce::DebugOutputCapture debugOutput(true);
  // An access violation with nothing thrown writes neither a log line nor debug output here.
  Velora::ReportCrash(Velora::kAccessViolationCode, Velora::ExceptionInfo{});
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(debugOutput.Text(), u"");

  Velora::ReportCrash(Velora::kCppExceptionCode, Velora::ExceptionInfo{Thrown(std::runtime_error("boom")), 0});
  Velora::ReportCrash(Velora::kCppExceptionCode, Velora::ExceptionInfo{Thrown(std::bad_alloc()), 0});
  Velora::ReportCrash(Velora::kCppExceptionCode,
                      Velora::ExceptionInfo{Thrown(Velora::Exception(E_FAIL, u"Store::Open", 80)), 0});
  Velora::ReportCrash(Velora::kCppExceptionCode,
                      Velora::ExceptionInfo{Thrown(Velora::Exception(E_NOTIMPL, u"Store::Open", 80)), 0});
  EXPECT_TRUE(log.Lines().empty());
  // Each thrown object is still said once, prefixed "The shell ends: ", in the order reported.
  // Unlike the enabled case, bad_alloc gets no extra "BadAlloc" line.
  EXPECT_EQ(debugOutput.Text(),
            u"The shell ends: boom\n"
            u"The shell ends: out of memory (error 8)\n"
            u"The shell ends: Store::Open (line 80) failed: 0x80004005: unspecified failure\n"
            u"The shell ends: Store::Open (line 80) failed: 0x80004001\n");
}

// Real crashes of a companion program that goes through velora's own entry guard.
class CrashProcessTest : public velora::testing::DeviceTest {
 protected:
  // The peer's command line is its path, the device folder and the crash kind, followed by any
  // options. The result carries the exit code and stderr.
  ProcessResult Crash(const std::string& kind, std::vector<std::string> options = {}) {
    options.insert(options.begin(), {ProgramPath("test-crash-peer"), device_.path().string(), kind});
    return RunProgram(options);
  }

  fs::path Folder() const { return device_.path() / "fs" / "ZeqLog"; }

  std::vector<fs::path> Dumps() const {
    std::vector<fs::path> dumps;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(Folder(), ignored)) dumps.push_back(entry.path());
    return dumps;
  }
};

// One end of the peer: the crash kind, whether it runs with --application, the low byte of the
// exit status, and text that must and must not appear on stderr.
struct EndCase {
  const char* name;
  const char* kind;
  bool application;
  int status;
  // Written on stderr; null: nothing is.
  const char* shown;
  const char* notShown;
};

class CrashEndTest : public CrashProcessTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(CrashEndTest, EndsWithTheCodeAndSaysWhatHappened) {
  const EndCase& c = GetParam();
  const ProcessResult result =
      Crash(c.kind, c.application ? std::vector<std::string>{"--application"} : std::vector<std::string>{});
  // Only the low byte of the exit code is compared, and stderr is printed when it differs.
  EXPECT_EQ(result.exitCode & 0xFF, c.status) << result.err;
  if (c.shown != nullptr) {
    EXPECT_NE(result.err.find(c.shown), std::string::npos) << result.err;
  }
  EXPECT_EQ(result.err.find(c.notShown), std::string::npos) << result.err;
  // Without --crash-dumps, none of these crashes leaves a dump.
  EXPECT_TRUE(Dumps().empty());
}

// With the application, a report goes through its log as "<channel> - <text>". Without it, the
// report is "The shell ends: <text>". Thrown objects end with 0x63, an access violation with 0x05
// and a divide by zero with 0x94. An access violation without the application prints no report.
INSTANTIATE_TEST_SUITE_P(
    Cases, CrashEndTest,
    ::testing::Values(
        EndCase{"Thrown", "runtime", true, 0x63, "veloramain - boom\n", "Win32"},
        EndCase{"ThrownWithoutApplication", "runtime", false, 0x63, "The shell ends: boom\n", "Win32"},
        EndCase{"ThrownOnAnotherThread", "thread", true, 0x63, "veloramain - boom\n", "Win32"},
        EndCase{"ThrownOnAnotherThreadWithoutApplication", "thread", false, 0x63, "The shell ends: boom\n", "Win32"},
        EndCase{"BadAlloc", "bad_alloc", true, 0x63, "BadAlloc\nThe shell ends: out of memory (error 8)\n", "veloramain"},
        EndCase{"BadAllocWithoutApplication", "bad_alloc", false, 0x63, "The shell ends: out of memory (error 8)\n",
                "BadAlloc"},
        EndCase{"NoThread",
                "no_thread",
                true,
                0x63,
                "veloramain - Resource temporarily unavailable: no thread could be started",
                "The shell ends"},
        EndCase{"NoThreadWithoutApplication",
                "no_thread",
                false,
                0x63,
                "The shell ends: no thread could be started, the user's limit on processes is reached (error 164)\n",
                "terminate called"},
        EndCase{"NotAStdException", "int", true, 0x63, "veloramain - an unknown c++ exception was thrown\n", "Win32"},
        EndCase{"NotAStdExceptionWithoutApplication",
                "int",
                false,
                0x63,
                "The shell ends: an unknown c++ exception was thrown\n",
                "Win32"},
        EndCase{"AccessViolation", "segv", true, 0x05, "veloramain - Win32 exception thrown\n", "boom"},
        EndCase{"AccessViolationWithoutApplication", "segv", false, 0x05, nullptr, "Win32"},
        EndCase{"DivideByZero", "fpe", true, 0x94, "veloramain - Win32 exception thrown\n", "boom"}),
    [](const auto& info) { return std::string(info.param.name); });

struct GlobalsCase {
  const char* name;
  const char* kind;
  // Whether any "globals - exit " line must appear on stderr.
  bool released;  // the exit handlers ran
};

class CrashGlobalsTest : public CrashProcessTest, public ::testing::WithParamInterface<GlobalsCase> {};

// The globals are set up before the guarded entry either way; only a normal
// return releases them, and the filter's end runs no exit handler.
TEST_P(CrashGlobalsTest, OnlyANormalReturnRunsTheExitHandlers) {
  const ProcessResult result = Crash(GetParam().kind, {"--application"});
  // This setup line must appear in every case, crash or not.
  EXPECT_NE(result.err.find("globals - 29 timer map\n"), std::string::npos) << result.err;
  // Both the module's exit line and any exit line at all appear only after a normal return.
  EXPECT_EQ(result.err.find("globals - exit 2 module URL\n") != std::string::npos, GetParam().released) << result.err;
  EXPECT_EQ(result.err.find("globals - exit ") != std::string::npos, GetParam().released) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, CrashGlobalsTest,
                         ::testing::Values(GlobalsCase{"Thrown", "runtime", false},
                                           GlobalsCase{"AccessViolation", "segv", false},
                                           GlobalsCase{"NormalReturn", "none", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A crash that writes a dump: the crash kind, the low byte of the exit status, and a pattern for
// the dump's first line.
struct DumpCase {
  const char* name;
  const char* kind;
  int status;
  const char* exceptionLine;
};

class CrashDumpFileTest : public CrashProcessTest, public ::testing::WithParamInterface<DumpCase> {};

TEST_P(CrashDumpFileTest, AnArmedCrashWritesEverySectionInOrder) {
  // --crash-dumps arms the writer, and exactly one dump must result.
  const ProcessResult result = Crash(GetParam().kind, {"--application", "--crash-dumps"});
  ASSERT_EQ(result.exitCode & 0xFF, GetParam().status) << result.err;
  const std::vector<fs::path> dumps = Dumps();
  ASSERT_EQ(dumps.size(), 1u);
  // The name is a fixed prefix followed by eight digits, an underscore and six digits, as in the
  // in-process tests.
  EXPECT_TRUE(std::regex_match(dumps[0].filename().string(), std::regex(R"(Velora_\d{8}_\d{6}\.dmp)")));

  std::ifstream file(dumps[0]);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The file must end with a newline, so getline yields only whole lines.
  ASSERT_TRUE(text.ends_with("\n"));
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);

  const std::string hex = "0x[0-9A-F]{8}";
  const std::string identifier = R"(\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\})";
  const std::string peer = ProgramPath("test-crash-peer");
  const std::string peerPath = fs::canonical(peer).string();
  size_t at = 0;
  // Guards the first indexing. Exception, process, modules, call stack and memory then follow in
  // that order, with at advancing through them.
  ASSERT_GT(lines.size(), 6u);
  EXPECT_TRUE(std::regex_match(lines[at++], std::regex(GetParam().exceptionLine))) << lines[0];
  EXPECT_TRUE(std::regex_match(
      lines[at++],
      std::regex("Process,test-crash-peer," + hex + R"(,\d+,0x53445352,1,)" + identifier + "," + peerPath)))
      << lines[1];

  // A module line carries either an identifier and a path, or the zero form with an empty last
  // field. Group 1 captures the module name.
  const std::regex module("Module,([^,]+)," + hex + R"(,\d+,(0x53445352,1,)" + identifier +
                          R"(,.+|0x00000000,0,\{00000000-0000-0000-0000-000000000000\},))");
  std::vector<std::string> modules;
  std::smatch match;
  // Every consecutive Module line is taken, so the first other line must begin the call stack.
  for (; at < lines.size() && lines[at].starts_with("Module,"); ++at) {
    EXPECT_TRUE(std::regex_match(lines[at], match, module)) << lines[at];
    modules.push_back(match[1]);
  }
  // The peer itself and the C library must both be among the modules.
  EXPECT_NE(std::find(modules.begin(), modules.end(), "test-crash-peer"), modules.end());
  EXPECT_NE(std::find(modules.begin(), modules.end(), "libc.so.6"), modules.end());

  ASSERT_LT(at, lines.size());
  // The begin line gives the frame count, between 1 and 32. Exactly that many hex frame lines
  // follow before End.
  ASSERT_TRUE(std::regex_match(lines[at], match, std::regex(R"(CallStack,Begin,(\d+))"))) << lines[at];
  const int frames = std::stoi(match[1]);
  EXPECT_GT(frames, 0);
  EXPECT_LE(frames, 32);
  for (int frame = 0; frame < frames; ++frame) {
    ASSERT_LT(++at, lines.size());
    EXPECT_TRUE(std::regex_match(lines[at], std::regex("CallStack," + hex))) << lines[at];
  }
  ASSERT_LT(++at, lines.size());
  EXPECT_EQ(lines[at++], "CallStack,End");

  // The memory line must be the last line of the file.
  ASSERT_EQ(at + 1, lines.size());
  ASSERT_TRUE(std::regex_match(lines[at], match, std::regex(R"(Memory,test-crash-peer,(\d+),(\d+),(\d+),(\d+))")))
      << lines[at];
  // Of the four memory figures, the first is at least the second, and the second is positive.
  EXPECT_GE(std::stoull(match[1]), std::stoull(match[2]));
  EXPECT_GT(std::stoull(match[2]), 0u);
  // The peer's stderr carries the same memory line, as the debug output does in-process.
  EXPECT_NE(result.err.find(lines[at] + "\n"), std::string::npos) << result.err;
}

// A thrown object's dump gives 0 as its second value. An access violation's value varies, so any 8
// hex digits match.
INSTANTIATE_TEST_SUITE_P(
    Cases, CrashDumpFileTest,
    ::testing::Values(DumpCase{"Thrown", "runtime", 0x63, "ExceptionInfo,0xE06D7363,0x00000000"},
                      DumpCase{"AccessViolation", "segv", 0x05, "ExceptionInfo,0xC0000005,0x[0-9A-F]{8}"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
