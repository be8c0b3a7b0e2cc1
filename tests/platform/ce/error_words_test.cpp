// The words a line gives the failures that name what ran out or refused,
// for a Win32 error and for the HRESULT that carries one.
#include "platform/ce/error_words.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/ce/errors.h"

namespace {

struct WordsCase {
  const char* name;
  HRESULT result;
  const char16_t* words;  // null: none
};

class ErrorWordsTest : public ::testing::TestWithParam<WordsCase> {};

TEST_P(ErrorWordsTest, ACallsResultGetsTheWordsOfItsError) {
  const char16_t* words = ce::ResultWords(GetParam().result);
  if (GetParam().words == nullptr) {
    EXPECT_EQ(words, nullptr);
    return;
  }
  ASSERT_NE(words, nullptr);
  EXPECT_EQ(std::u16string(words), GetParam().words);
  // The Win32 error inside has the same words.
  if (GetParam().result != E_FAIL) {
    EXPECT_EQ(std::u16string(ce::ErrorWords(static_cast<DWORD>(GetParam().result) & 0xFFFFu)), GetParam().words);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Results, ErrorWordsTest,
    ::testing::Values(
        WordsCase{"OutOfDescriptors", HRESULT_FROM_WIN32(ERROR_TOO_MANY_OPEN_FILES), u"out of descriptors"},
        WordsCase{"DiskFull", HRESULT_FROM_WIN32(ERROR_DISK_FULL), u"the disk is full"},
        WordsCase{"WriteProtected",
                  HRESULT_FROM_WIN32(ERROR_WRITE_PROTECT),
                  u"the device root is on a read-only file system"},
        WordsCase{"AccessDenied", E_ACCESSDENIED, u"access denied"},
        WordsCase{"OutOfMemory", E_OUTOFMEMORY, u"out of memory"},
        WordsCase{"NotEnoughMemory", HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY), u"out of memory"},
        WordsCase{"NoThread",
                  HRESULT_FROM_WIN32(ERROR_MAX_THRDS_REACHED),
                  u"no thread could be started, the user's limit on processes is reached"},
        WordsCase{"DamagedDatabase", HRESULT_FROM_WIN32(ERROR_BADDB), u"the database is damaged"},
        WordsCase{"InputOutputError",
                  HRESULT_FROM_WIN32(ERROR_IO_DEVICE),
                  u"the disk failed to read or write (an input/output error)"},
        WordsCase{"UnspecifiedFailure", E_FAIL, u"unspecified failure"},
        // Codes without words of their own: another Win32 error, another
        // facility, success.
        WordsCase{"PathNotFound", HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), nullptr},
        WordsCase{"NotImplemented", E_NOTIMPL, nullptr},
        WordsCase{"Success", S_OK, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
