// The file name of a track's location.
#include "services/media/music_property_info.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks MusicPropertyInfo::GetFilename over a table of Location values.
struct FilenameCase {
  std::u16string location;
  std::u16string filename;
};

TEST(MusicPropertyInfoTest, TheFileNameIsWhatFollowsTheLastBackslashButTheFirst) {
  // The cut comes after the last backslash, unless that backslash is the first character. So
  // "\a.mp3" stays whole, text without a backslash is returned as is, and a trailing backslash
  // leaves nothing.
  const FilenameCase cases[] = {{u"\\Music\\a.mp3", u"a.mp3"},
                                {u"\\a.mp3", u"\\a.mp3"},
                                {u"a.mp3", u"a.mp3"},
                                {u"", u""},
                                {u"\\Music\\Rock\\", u""},
                                {u"\\My Music\\b\\c.wma", u"c.wma"}};
  for (const auto& [location, filename] : cases) {
    Velora::Services::Melvane::MusicPropertyInfo info;
    info.Location = Velora::string(location.c_str());
    EXPECT_EQ(info.GetFilename().view(), filename) << std::string(location.begin(), location.end());
  }
}

}  // namespace
