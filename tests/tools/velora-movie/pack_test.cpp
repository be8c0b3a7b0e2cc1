/*
 * Checks PackMovieDirectory, which reads a movie folder's manifest.json and the scripts it names
 * and either returns a package or fails with a one-line reason in its error argument. The PackTest
 * fixture writes a map of relative names to contents under a "source" folder of the device root.
 * The accepting test turns the package back into entries with DecodeMoviePackage and compares them
 * in order. The parameterised rejecting test feeds each BadFolder to the packer and looks for a
 * substring of the reason.
 */
#include "tools/velora-movie/pack.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "platform/nuvex/movie_package.h"
#include "tests/support/device_fixture.h"

namespace {

using ::testing::HasSubstr;

class PackTest : public velora::testing::DeviceTest {
 protected:
  // Names may hold slashes, as in gizmos/a.lua, so each file's parent folders are made first. The
  // last create_directories makes the folder exist even when the map is empty.
  std::filesystem::path Folder(const std::map<std::string, std::string>& files) {
    const auto folder = device_.path() / "source";
    for (const auto& [name, content] : files) {
      std::filesystem::create_directories((folder / name).parent_path());
      std::ofstream(folder / name, std::ios::binary) << content;
    }
    std::filesystem::create_directories(folder);
    return folder;
  }
};

// main.lua is named twice, as "main" and as B's script, yet packed once. notes.txt is named by
// nothing and stays out.
TEST_F(PackTest, PacksTheManifestThenEachNamedScriptOnce) {
  const std::string manifest = R"({"name": "M", "main": "main.lua", "locales": {"en-us": {}},
      "libraries": [{"name": "L", "characters": [
        {"name": "A", "script": "gizmos/a.lua"}, {"name": "B", "script": "main.lua"}]}]})";
  const auto folder = Folder({{"manifest.json", manifest},
                              {"main.lua", "x = 1"},
                              {"gizmos/a.lua", "y = 2"},
                              {"notes.txt", "not part of the movie"}});
  std::string error;
  const auto packed = velora::movie::PackMovieDirectory(folder, error);
  ASSERT_TRUE(packed) << error;
  const auto entries = nuvex::DecodeMoviePackage(*packed);
  ASSERT_TRUE(entries);
  // The order is the manifest, then main, then the characters' scripts in the order the manifest
  // lists them.
  EXPECT_EQ(
      *entries,
      (std::vector<nuvex::MovieEntry>{{"manifest.json", manifest}, {"main.lua", "x = 1"}, {"gizmos/a.lua", "y = 2"}}));
}

// what labels the failures; error is a part of the reason, not the whole line.
struct BadFolder {
  const char* what;
  std::map<std::string, std::string> files;
  const char* error;
};

class PackRejectTest : public PackTest, public ::testing::WithParamInterface<BadFolder> {};

TEST_P(PackRejectTest, SaysWhyInOneLine) {
  std::string error;
  EXPECT_FALSE(velora::movie::PackMovieDirectory(Folder(GetParam().files), error)) << GetParam().what;
  EXPECT_THAT(error, HasSubstr(GetParam().error)) << GetParam().what;
  // The reason must fit one line, whatever the cause, even a Lua message.
  EXPECT_EQ(error.find('\n'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, PackRejectTest,
    ::testing::Values(
        BadFolder{"no manifest", {{"main.lua", "x = 1"}}, "has no readable manifest.json"},
        BadFolder{"manifest not JSON", {{"manifest.json", "{"}}, "manifest.json: manifest is not valid JSON"},
        BadFolder{"manifest without name", {{"manifest.json", "{}"}}, "manifest.json: manifest: missing \"name\""},
        BadFolder{"missing script",
                  {{"manifest.json", R"({"name": "M", "main": "main.lua"})"}},
                  "main.lua: cannot read the file"},
        BadFolder{"script outside the folder",
                  {{"manifest.json", R"({"name": "M", "main": "../manifest.json"})"}},
                  "main: \"../manifest.json\" is not a relative path inside the movie"},
        BadFolder{"a folder named as script",
                  {{"manifest.json", R"({"name": "M", "main": "gizmos"})"}, {"gizmos/a.lua", ""}},
                  "gizmos: cannot read the file"},
        BadFolder{"syntax error",
                  {{"manifest.json", R"({"name": "M", "libraries": [{"name": "L", "characters": [
                     {"name": "A", "script": "a.lua"}]}]})"},
                   {"a.lua", "local x = 1\nif x then\n"}},
                  "a.lua:3: 'end' expected (to close 'if' at line 2) near '<eof>'"}));

}  // namespace
