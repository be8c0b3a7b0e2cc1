/*
 * Tests GetModuleFileNameW's rules for copying, cutting short and failing, and also
 * ce::ModuleFileName and the per-thread last error. Each case fills a buffer one unit larger than
 * the size it passes and presets the last error. It then checks the return, the last error, the
 * guard unit past the size, and the text.
 */
#include "platform/ce/module.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"

namespace {

constexpr std::u16string_view kName = u"\\Program Files\\Velora\\velora.exe";
// Set before each call; a call that copies the whole name must leave it there.
constexpr DWORD kUntouched = 0xDEADu;
constexpr char16_t kFill = u'#';

struct ModuleCase {
  HMODULE module;
  DWORD size;
  DWORD answer;
  std::u16string text;  // what the buffer holds up to its terminator; empty with no write
  DWORD lastError;
};

const auto kLength = static_cast<DWORD>(kName.size());
// A handle other than the program's own module, which the call refuses.
const HMODULE kOtherModule = reinterpret_cast<HMODULE>(uintptr_t{0x10000});

class GetModuleFileNameTest : public ::testing::TestWithParam<ModuleCase> {};

TEST_P(GetModuleFileNameTest, CopiesTruncatesOrFails) {
  const ModuleCase& c = GetParam();
  // One unit more than the caller's size, to see that nothing is written past it.
  std::vector<char16_t> buffer(c.size + 1, kFill);
  SetLastError(kUntouched);
  EXPECT_EQ(GetModuleFileNameW(c.module, buffer.data(), c.size), c.answer);
  EXPECT_EQ(GetLastError(), c.lastError);
  EXPECT_EQ(buffer[c.size], kFill);
  // A zero answer means nothing may be written, so the first unit must still hold the fill.
  const bool written = c.answer != 0;
  if (written) {
    EXPECT_EQ(std::u16string(buffer.data()), c.text);
  } else {
    EXPECT_EQ(buffer[0], kFill);
  }
}

// With room for the name and its terminator, the length comes back and the error is left alone.
// With a size of the length or less, the name is cut to size minus one units plus a terminator,
// the size is returned and ERROR_INSUFFICIENT_BUFFER is set. Size 4 keeps \Pr, size 1 keeps only
// the terminator, and size 0 writes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetModuleFileNameTest,
    ::testing::Values(ModuleCase{nullptr, MAX_PATH, kLength, std::u16string(kName), kUntouched},
                      ModuleCase{nullptr, kLength + 1, kLength, std::u16string(kName), kUntouched},
                      ModuleCase{nullptr,
                                 kLength,
                                 kLength,
                                 std::u16string(kName.substr(0, kLength - 1)),
                                 static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER)},
                      ModuleCase{nullptr, 4, 4, u"\\Pr", static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER)},
                      ModuleCase{nullptr, 1, 1, u"", static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER)},
                      ModuleCase{nullptr, 0, 0, u"", static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER)},
                      ModuleCase{kOtherModule, MAX_PATH, 0, u"", static_cast<DWORD>(ERROR_INVALID_HANDLE)}));

TEST(ModuleFileName, IsTheCeFormOfTheProgram) { EXPECT_EQ(ce::ModuleFileName(), kName); }

// The other thread sees 0 rather than this thread's 7, and its own 9 does not reach this thread.
TEST(LastError, IsKeptPerThread) {
  SetLastError(7);
  DWORD seenByOther = kUntouched;
  std::thread other([&] {
    seenByOther = GetLastError();
    SetLastError(9);
  });
  other.join();
  EXPECT_EQ(seenByOther, 0u);
  EXPECT_EQ(GetLastError(), 7u);
}

}  // namespace
