/*
 * Exercises FindFirstFile, FindNextFile and FindClose over folders made under
 * ce::FileSystemRoot(). Listed drains a search into name and attribute pairs, checks that it ended
 * with ERROR_NO_MORE_FILES, and closes the handle. The tests compare those lists for ordering and
 * for matching without regard to case. Failed searches must give INVALID_HANDLE_VALUE together
 * with a reason. A closed handle must be refused by both FindNextFile and FindClose.
 */
#include "platform/ce/files/find_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/last_error.h"
#include "tests/support/device_fixture.h"

namespace {

using FindFileTest = velora::testing::DeviceTest;

// The defaulted == compares both name and attributes, so comparing vectors of entries checks their
// order as well.
struct Entry {
  std::u16string name;
  DWORD attributes;
  bool operator==(const Entry&) const = default;
};

// Returns an empty list when the first call fails, without checking why; the failure tests check
// that instead. Otherwise it returns each entry in the order the search gives them.
std::vector<Entry> Listed(const char16_t* pattern) {
  std::vector<Entry> entries;
  WIN32_FIND_DATA found;
  const HANDLE search = FindFirstFile(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return entries;
  do {
    entries.push_back({found.cFileName, found.dwFileAttributes});
  } while (FindNextFile(search, &found));
  // The loop stops at the first failed FindNextFile; that failure must mean the end of the listing
  // and not some other error.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(search));
  return entries;
}

// Parent folders are made first, so a file can be placed in a folder that does not exist yet.
void Touch(const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

// The pattern's "menu" finds the folder "Menu". The expected order ignores case: ".hidden.lnk"
// comes first, and the folder "Tools" sits among the files rather than before them. "B.lnk" and
// "b.lnk" tie when case is ignored, and the uppercase one is expected first.
TEST_F(FindFileTest, EntriesComeByNameWithoutRegardToCaseWhateverTheHostOrder) {
  const auto folder = ce::FileSystemRoot() / "Menu";
  for (const char* name : {"b.lnk", "B.lnk", "a.lnk", "Zeta.lnk", ".hidden.lnk"}) Touch(folder / name);
  std::filesystem::create_directories(folder / "Tools");
  EXPECT_EQ(Listed(u"\\menu\\*"),
            (std::vector<Entry>{{u".hidden.lnk", FILE_ATTRIBUTE_HIDDEN},
                                {u"a.lnk", FILE_ATTRIBUTE_NORMAL},
                                {u"B.lnk", FILE_ATTRIBUTE_NORMAL},
                                {u"b.lnk", FILE_ATTRIBUTE_NORMAL},
                                {u"Tools", FILE_ATTRIBUTE_DIRECTORY},
                                {u"Zeta.lnk", FILE_ATTRIBUTE_NORMAL}}));
}

// A pattern without wildcards lists only the one entry, under its name as stored on disk.
TEST_F(FindFileTest, ANameFindsItsEntryWithoutRegardToCase) {
  Touch(ce::FileSystemRoot() / "Menu" / "Notes.LNK");
  EXPECT_EQ(Listed(u"\\Menu\\notes.lnk"), (std::vector<Entry>{{u"Notes.LNK", FILE_ATTRIBUTE_NORMAL}}));
}

struct FailingSearch {
  const char* label;
  const char16_t* pattern;
  DWORD error;
};

class FindFileFailureTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<FailingSearch> {};

// An empty folder or an absent name gives ERROR_FILE_NOT_FOUND. A missing folder, a file used as a
// folder, or climbing out of the device gives ERROR_PATH_NOT_FOUND.
TEST_P(FindFileFailureTest, GivesNoHandleAndSaysWhy) {
  std::filesystem::create_directories(ce::FileSystemRoot() / "Empty");
  Touch(ce::FileSystemRoot() / "Menu" / "a.lnk");
  WIN32_FIND_DATA found;
  SetLastError(0);
  EXPECT_EQ(FindFirstFile(GetParam().pattern, &found), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(Patterns, FindFileFailureTest,
                         ::testing::Values(FailingSearch{"EmptyFolder", u"\\Empty\\*", ERROR_FILE_NOT_FOUND},
                                           FailingSearch{"NoSuchName", u"\\Menu\\b.lnk", ERROR_FILE_NOT_FOUND},
                                           FailingSearch{"MissingFolder", u"\\Nowhere\\*", ERROR_PATH_NOT_FOUND},
                                           FailingSearch{"AFileAsFolder", u"\\Menu\\a.lnk\\*", ERROR_PATH_NOT_FOUND},
                                           FailingSearch{"LeavingTheDevice", u"\\..\\..\\*", ERROR_PATH_NOT_FOUND}),
                         [](const ::testing::TestParamInfo<FailingSearch>& info) {
                           return std::string(info.param.label);
                         });

// The first FindClose succeeds; after it, FindNextFile on the same handle fails with
// ERROR_INVALID_HANDLE, and a second FindClose returns false.
TEST_F(FindFileTest, AClosedSearchIsNoLongerASearch) {
  Touch(ce::FileSystemRoot() / "Menu" / "a.lnk");
  Touch(ce::FileSystemRoot() / "Menu" / "b.lnk");
  WIN32_FIND_DATA found;
  const HANDLE search = FindFirstFile(u"\\Menu\\*", &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(FindClose(search));
  EXPECT_FALSE(FindNextFile(search, &found));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(FindClose(search));
}

}  // namespace
