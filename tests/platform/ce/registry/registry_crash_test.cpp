/*
 * Kills a helper writer program at chosen moments and checks the registry it leaves on the device.
 * Afterwards the value must be one of two whole blobs, registry.db must pass SQLite's integrity
 * check, and a later write must not be blocked by the dead writer. A second test checks that every
 * round the writer reported as flushed is still in the registry after the kill.
 */
#include <signal.h>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "platform/ce/registry/registry.h"
#include "tests/support/device_fixture.h"
#include "tests/support/process.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::ProgramPath;

class RegistryCrashTest : public velora::testing::DeviceTest {};

// Asks for Blob's size first, then reads into a buffer of that size. A missing key gives an empty
// vector, which matches neither whole value.
std::vector<BYTE> ReadBlob() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Zeq\\Crash", 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  DWORD size = 0;
  RegQueryValueExW(key, u"Blob", nullptr, nullptr, nullptr, &size);
  std::vector<BYTE> data(size);
  RegQueryValueExW(key, u"Blob", nullptr, nullptr, data.data(), &size);
  RegCloseKey(key);
  return data;
}

std::string IntegrityCheck(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
    if (sqlite3_step(stmt) == SQLITE_ROW) result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return result;
}

// A writer killed at any moment leaves the old or the new value, never a mix.
TEST_F(RegistryCrashTest, KilledWriterLeavesAWholeValue) {
  // Different delays kill the writer at different points in its writing.
  for (const int delayMs : {0, 7, 23, 61, 150}) {
    ChildProcess writer({ProgramPath("test-registry-writer"), device_.path().string()});
    ASSERT_TRUE(writer.WaitForOutput("ready")) << writer.Wait().err;
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    writer.Kill(SIGKILL);
    // A death by signal is reported as 128 plus the signal number.
    EXPECT_EQ(writer.Wait().exitCode, 128 + SIGKILL);

    const auto blob = ReadBlob();
    // The two whole values are 256 KiB of 0xAA and 128 KiB of 0x55. Any other size or byte means a
    // torn write.
    const bool first =
        blob.size() == 256 * 1024 && std::all_of(blob.begin(), blob.end(), [](BYTE b) { return b == 0xAA; });
    const bool second =
        blob.size() == 128 * 1024 && std::all_of(blob.begin(), blob.end(), [](BYTE b) { return b == 0x55; });
    EXPECT_TRUE(first || second) << "torn value of " << blob.size() << " bytes after " << delayMs << " ms";
    EXPECT_EQ(IntegrityCheck(device_.path() / "registry.db"), "ok");
    // This write succeeds only if the killed writer left no lock behind.
    EXPECT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, u"Software\\Zeq\\Crash", u"After", 1), S_OK)
        << "the dead writer holds no lock";
  }
}

// A write whose flush has returned survives the writer's death.
TEST_F(RegistryCrashTest, AFlushedWriteOutlivesAKilledWriter) {
  for (const int rounds : {1, 5, 20}) {
    ChildProcess writer({ProgramPath("test-registry-writer"), device_.path().string(), "--flush"});
    // Waits until the writer has reported this many flushed rounds before killing it.
    ASSERT_TRUE(writer.WaitForOutput("flushed " + std::to_string(rounds) + "\n")) << writer.Wait().err;
    writer.Kill(SIGKILL);
    const std::string out = writer.Wait().out;
    // The writer may report more rounds after the awaited line, so the last report in its whole
    // output counts. The 8 skips over "flushed ".
    const size_t last = out.rfind("flushed ");
    ASSERT_NE(last, std::string::npos);
    const unsigned long acknowledged = std::stoul(out.substr(last + 8));
    DWORD round = 0;
    ASSERT_EQ(RegistryGetDWORD(HKEY_CURRENT_USER, u"Software\\Zeq\\Crash", u"Round", &round), S_OK);
    // Round may be ahead of the last report, because a write can land before it is reported, but
    // it must never be behind.
    EXPECT_GE(round, acknowledged) << "a flushed round was lost";
    EXPECT_EQ(IntegrityCheck(device_.path() / "registry.db"), "ok");
  }
}

}  // namespace
