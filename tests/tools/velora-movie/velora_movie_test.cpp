// velora-movie as a separate process.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "platform/nuvex/engine.h"
#include "platform/nuvex/movie.h"
#include "platform/nuvex/movie_trailer.h"
#include "tests/support/device_fixture.h"
#include "tests/support/process.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using velora::testing::ProcessResult;
using velora::testing::ProgramPath;
using velora::testing::RunProgram;
namespace fs = std::filesystem;

// words is taken by value, so putting the program's path in front leaves the caller's vector as it
// was.
ProcessResult RunMovieTool(std::vector<std::string> words) {
  words.insert(words.begin(), ProgramPath("velora-movie"));
  return RunProgram(words);
}

// Reads the whole file as bytes. A file that cannot be opened gives an empty string, not an error.
std::string FileBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Every entry below `folder`, links not followed.
std::map<std::string, std::string> Tree(const fs::path& folder) {
  // Keys are relative, generic paths, so two trees taken at different times of the same folder
  // compare equal only if nothing under it changed.
  std::map<std::string, std::string> tree;
  // By default the iterator does not descend through links to folders, so a link to a folder
  // outside stays one entry and what it points at is never read.
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().lexically_relative(folder).generic_string();
    // A link is recorded by its target text, so a link that was retargeted, or replaced by a file,
    // shows up in the comparison.
    if (entry.is_symlink()) {
      tree[name] = "link to " + fs::read_symlink(entry.path()).string();
    } else {
      tree[name] = entry.is_directory() ? "folder" : FileBytes(entry.path());
    }
  }
  return tree;
}

// The fixture writes a movie that loads: a manifest whose main is main.lua and whose en-us locale
// has a Title string, and a main.lua that sets ready. source_ may use device_ in its initializer
// because the base class is built before it. The destructor deinitializes the engine for the tests
// that initialize it.
class VeloraMovieTest : public velora::testing::DeviceTest {
 protected:
  VeloraMovieTest() {
    std::filesystem::create_directories(source_);
    std::ofstream(source_ / "manifest.json")
        << R"({"name": "M", "main": "main.lua", "docks": ["GizmoDock"], "locales": {"en-us": {"Title": "Home"}}})";
    std::ofstream(source_ / "main.lua") << "ready = true";
  }
  ~VeloraMovieTest() override { nuvexDeinitialize(); }

  std::filesystem::path source_ = device_.path() / "source";
};

// The movie is then found on the device as \main.nuvex; the test expects that path to reach this
// file under the root's fs folder.
TEST_F(VeloraMovieTest, PacksAMovieThatPassesTheTrailerTestAndLoads) {
  const auto out = device_.path() / "fs" / "main.nuvex";
  const auto result = RunMovieTool({"pack", source_.string(), out.string()});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_THAT(result.out, StartsWith("packed " + out.string()));
  // Only the trailer test runs before the engine is initialized.
  EXPECT_TRUE(nuvex::MovieTrailerTest(u"\\main.nuvex"));
  ASSERT_TRUE(nuvexInitialize());
  nuvex::Movie movie;
  ASSERT_TRUE(movie.Load(u"\\main.nuvex", u"en-us", false));
  EXPECT_EQ(movie.GetLocale().GetString(u"Title"), u"Home");
}

// A movie is a build output: readable by all but what the packer's umask
// withholds, as a compiler's output is, so that another user can make a
// device from the build.
TEST_F(VeloraMovieTest, PackedMovieHasTheModesOfABuildOutput) {
  // The same output is packed over three times, so each mode must follow the umask of that run and
  // not the mode of the file already there.
  const auto out = device_.path() / "main.nuvex";
  for (const auto& [umask, mode] :
       std::vector<std::pair<std::string, std::string>>{{"022", "0644"}, {"077", "0600"}, {"002", "0664"}}) {
    // The shell sets the umask and then execs the tool, so the tool runs under that umask; "sh"
    // fills $0 and the rest become "$@".
    const auto result = RunProgram({"/bin/sh",
                                    "-c",
                                    "umask " + umask + " && exec \"$@\"",
                                    "sh",
                                    ProgramPath("velora-movie"),
                                    "pack",
                                    source_.string(),
                                    out.string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(velora::testing::ModeOf(out), mode) << "umask " << umask;
  }
}

TEST_F(VeloraMovieTest, HelpGoesToStandardOutput) {
  const auto result = RunMovieTool({"help"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_THAT(result.out, StartsWith("usage: velora-movie"));
  EXPECT_EQ(result.err, "");
}

// This suite has no device fixture. Its words are none, an unknown verb, and pack with one, two or
// four words, none of which is pack with a folder and an output.
class VeloraMovieUsageTest : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(VeloraMovieUsageTest, BadUsageExitsWithTwoAndTheUsage) {
  const auto result = RunMovieTool(GetParam());
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_THAT(result.err, HasSubstr("usage: velora-movie"));
  EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(Words, VeloraMovieUsageTest,
                         ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"unpack"},
                                           std::vector<std::string>{"pack"}, std::vector<std::string>{"pack", "dir"},
                                           std::vector<std::string>{"pack", "dir", "out", "more"}));

TEST_F(VeloraMovieTest, AFolderThatCannotBePackedExitsWithOneAndOneLine) {
  // The manifest is kept and only main.lua is broken, on its first line, so the reason names
  // main.lua:1.
  std::ofstream(source_ / "main.lua") << "ready = = true";
  const auto out = device_.path() / "out.nuvex";
  const auto result = RunMovieTool({"pack", source_.string(), out.string()});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "velora-movie: main.lua:1: unexpected symbol near '='\n");
  // A failed pack must not leave even an empty output behind.
  EXPECT_FALSE(std::filesystem::exists(out)) << "nothing written";
}

// The text of the reason comes from the system, so only the tool's prefix and a single line are
// checked.
TEST_F(VeloraMovieTest, AMissingFolderExitsWithOne) {
  const auto result =
      RunMovieTool({"pack", (device_.path() / "nowhere").string(), (device_.path() / "out.nuvex").string()});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_THAT(result.err, StartsWith("velora-movie: "));
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
}

// The output's parent folder does not exist; the reason ends with the system's text for that.
TEST_F(VeloraMovieTest, AnOutputThatCannotBeWrittenExitsWithOne) {
  const auto out = device_.path() / "no-such-folder" / "out.nuvex";
  const auto result = RunMovieTool({"pack", source_.string(), out.string()});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "velora-movie: cannot write " + out.string() + ": No such file or directory\n");
}

// A first pack succeeds so that there is a movie to keep. Then 8,192 x's in a Lua comment make the
// new movie far larger than the 4,096-byte limit below.
TEST_F(VeloraMovieTest, AWriteThatFailsLeavesThePreviousMovieAsItWas) {
  const auto out = device_.path() / "movies" / "main.nuvex";
  fs::create_directories(out.parent_path());
  ASSERT_EQ(RunMovieTool({"pack", source_.string(), out.string()}).exitCode, 0);
  const std::string previous = FileBytes(out);
  std::ofstream(source_ / "main.lua") << "ready = true\n--" << std::string(8192, 'x');
  // A file-size limit far below the new movie stands in for a full disk.
  const auto result = RunProgram(
      {"/usr/bin/prlimit", "--fsize=4096", "--", ProgramPath("velora-movie"), "pack", source_.string(), out.string()});
  EXPECT_EQ(result.exitCode, 1) << result.err;
  // The tool's own line comes first; an instrumented build's runtime, under
  // the same limit, may add lines of its own when it cannot save its counts.
  EXPECT_EQ(result.err.substr(0, result.err.find('\n') + 1),
            "velora-movie: cannot write " + out.string() + ": File too large\n");
  // The folder must hold only main.nuvex, still with the first pack's bytes, so the write may not
  // truncate the movie in place or leave a half-written file beside it.
  EXPECT_EQ(Tree(out.parent_path()), (std::map<std::string, std::string>{{"main.nuvex", previous}}))
      << "the previous movie as it was, and no partial file beside it";
}

// A folder or an output that must not be packed: the fixture's folder is
// damaged by `arrange`, which answers the output to pack into.
struct RefusedPack {
  // what names the case in failure output; arrange damages the folder and returns the output path;
  // error is a part of the expected line.
  const char* what;
  std::function<fs::path(const fs::path& source)> arrange;
  const char* error;
};

// Google Test calls this to show a parameter, so a failing case is named by what and not by the
// bytes of its std::function.
void PrintTo(const RefusedPack& pack, std::ostream* out) { *out << pack.what; }

// Makes any missing parent folders, then replaces the file's contents.
void WriteFile(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

class VeloraMovieRefuseTest : public VeloraMovieTest, public ::testing::WithParamInterface<RefusedPack> {};

// arrange runs before the tree is taken, so only what the tool does afterwards is compared.
TEST_P(VeloraMovieRefuseTest, ExitsWithOneAndOneLineLeavingTheFolderAsItWas) {
  const fs::path out = GetParam().arrange(source_);
  // symlink_status counts a link as present even when what it points at is missing, so an output
  // link that arrange made is seen.
  const bool outExisted = fs::exists(fs::symlink_status(out));
  const auto before = Tree(source_);
  const auto result = RunMovieTool({"pack", source_.string(), out.string()});
  EXPECT_EQ(result.exitCode, 1) << GetParam().what << ": " << result.err;
  EXPECT_THAT(result.err, StartsWith("velora-movie: ")) << GetParam().what;
  EXPECT_THAT(result.err, HasSubstr(GetParam().error)) << GetParam().what;
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << GetParam().what;
  EXPECT_EQ(Tree(source_), before) << GetParam().what;
  // A refused pack neither makes the output nor removes one that was there.
  EXPECT_EQ(fs::exists(fs::symlink_status(out)), outExisted) << GetParam().what;
}

// The device root, beside the source folder and so outside it.
fs::path OutputBeside(const fs::path& source) { return source.parent_path() / "out.nuvex"; }

INSTANTIATE_TEST_SUITE_P(
    Damages, VeloraMovieRefuseTest,
    ::testing::Values(
        RefusedPack{"a number beyond a double in the manifest",
                    [](const fs::path& source) {
                      // 1e999 is too large for a double. The JSON parser's own message, with its
                      // exception id, is carried into the line.
                      WriteFile(source / "manifest.json", R"({"name": "M", "scale": 1e999})");
                      return OutputBeside(source);
                    },
                    "manifest.json: manifest is not valid JSON: [json.exception.out_of_range.406] number overflow "
                    "parsing '1e999'"},
        RefusedPack{"a negative number beyond a double deep in the manifest",
                    [](const fs::path& source) {
                      // The number sits inside a locale string table, so the check must reach
                      // nested values too.
                      WriteFile(source / "manifest.json",
                                R"({"name": "M", "locales": {"en-us": {"Title": "Home", "size": -2e308}}})");
                      return OutputBeside(source);
                    },
                    "number overflow parsing '-2e308'"},
        RefusedPack{"the output is the folder's own manifest",
                    [](const fs::path& source) { return source / "manifest.json"; },
                    "is inside the movie folder"},
        RefusedPack{"the output is a new file in a subfolder",
                    [](const fs::path& source) {
                      // The build folder exists, but main.nuvex in it does not; the output is
                      // refused by where it would be, not because it exists.
                      fs::create_directories(source / "build");
                      return source / "build" / "main.nuvex";
                    },
                    "is inside the movie folder"},
        RefusedPack{"the output is reached through a link to the folder",
                    [](const fs::path& source) {
                      // The alias is outside the folder but leads into it, so the output path has
                      // to be resolved through the link to be refused.
                      fs::create_directory_symlink(source, source.parent_path() / "alias");
                      return source.parent_path() / "alias" / "main.lua";
                    },
                    "is inside the movie folder"},
        RefusedPack{"a script linked to a file outside",
                    [](const fs::path& source) {
                      // The target file exists and is readable, so the refusal comes from where
                      // the link leads, not from a failed read.
                      WriteFile(source.parent_path() / "secret.lua", "secret = 1");
                      fs::remove(source / "main.lua");
                      // The link is relative, so it resolves against the source folder and leaves
                      // it by "..".
                      fs::create_symlink("../secret.lua", source / "main.lua");
                      return OutputBeside(source);
                    },
                    "main.lua: the link to ../secret.lua leads outside the movie folder"},
        RefusedPack{"a folder of scripts linked outside",
                    [](const fs::path& source) {
                      // The manifest is replaced so that its main reaches through the linked
                      // folder.
                      WriteFile(source.parent_path() / "elsewhere" / "a.lua", "a = 1");
                      WriteFile(source / "manifest.json", R"({"name": "M", "main": "gizmos/a.lua"})");
                      // The link's target is an absolute path, so the reason shows a link to
                      // "/...".
                      fs::create_directory_symlink(source.parent_path() / "elsewhere", source / "gizmos");
                      return OutputBeside(source);
                    },
                    "gizmos: the link to /"},
        RefusedPack{"the manifest linked outside through a link that stays inside",
                    [](const fs::path& source) {
                      // manifest.json points to hop.json, which stays inside, but hop.json points
                      // outside. The reason names the first link, so the whole chain must be
                      // followed and not just its first step.
                      WriteFile(source.parent_path() / "other.json", R"({"name": "Other"})");
                      fs::remove(source / "manifest.json");
                      fs::create_symlink("hop.json", source / "manifest.json");
                      fs::create_symlink("../other.json", source / "hop.json");
                      return OutputBeside(source);
                    },
                    "manifest.json: the link to hop.json leads outside the movie folder"}));

// The link is relative and stays inside the folder, so it is followed and the linked file's text
// is what gets packed.
TEST_F(VeloraMovieTest, LinksThatStayInsideTheFolderArePacked) {
  WriteFile(source_ / "lib" / "main.lua", "ready = 'linked'");
  fs::remove(source_ / "main.lua");
  fs::create_symlink("lib/main.lua", source_ / "main.lua");
  const auto out = device_.path() / "fs" / "main.nuvex";
  const auto result = RunMovieTool({"pack", source_.string(), out.string()});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  ASSERT_TRUE(nuvexInitialize());
  nuvex::Movie movie;
  ASSERT_TRUE(movie.Load(u"\\main.nuvex", u"en-us", false));
  // ready is a global of the movie's Lua state after load, so the script that ran was the linked
  // one, which sets it to 'linked'.
  lua_getglobal(movie.GetLuaState(), "ready");
  EXPECT_STREQ(lua_tostring(movie.GetLuaState(), -1), "linked");
}

}  // namespace
