/*
 * Checks ParseMovieManifest, which turns manifest JSON into a structure, or returns a result that
 * tests false and writes a one-line reason to its error argument. The accepted cases show which
 * fields are optional, that string escapes become UTF-16 text, and that locale names are kept in
 * lower case. The rejected cases pin, for each rule, the error text that begins with the offending
 * JSON path, such as libraries[0].characters[1].name.
 */
#include "platform/nuvex/movie_manifest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using nuvex::ParseMovieManifest;
using ::testing::HasSubstr;

TEST(MovieManifestTest, ReadsEveryPart) {
  std::string error;
  const auto manifest = ParseMovieManifest(R"({
    "name": "Home \u00e9",
    "main": "main.lua",
    "docks": ["GizmoDock", "ModalDock"],
    "libraries": [
      {"name": "Gizmos", "characters": [
        {"name": "Clock", "script": "gizmos/clock.lua"},
        {"name": "Alarm", "script": "gizmos/clock.lua"}]},
      {"name": "Empty", "characters": []}
    ],
    "locales": {"EN-us": {"Title": "Home", "Bye": "\u4e2d"}, "de-de": {}}
  })",
                                           error);
  ASSERT_TRUE(manifest) << error;
  EXPECT_EQ(manifest->name, u"Home \u00e9");
  EXPECT_EQ(manifest->mainScript, "main.lua");
  // Docks keep their manifest order.
  EXPECT_EQ(manifest->docks, (std::vector<std::u16string>{u"GizmoDock", u"ModalDock"}));
  ASSERT_EQ(manifest->libraries.size(), 2u);
  EXPECT_EQ(manifest->libraries[0].name, u"Gizmos");
  ASSERT_EQ(manifest->libraries[0].characters.size(), 2u);
  EXPECT_EQ(manifest->libraries[0].characters[1].name, u"Alarm");
  // Two characters may share one script file.
  EXPECT_EQ(manifest->libraries[0].characters[1].script, "gizmos/clock.lua");
  EXPECT_TRUE(manifest->libraries[1].characters.empty());
  ASSERT_TRUE(manifest->locales.contains(u"en-us")) << "locale names are kept in lower case";
  EXPECT_EQ(manifest->locales.at(u"en-us").at(u"Bye"), u"\u4e2d");
  EXPECT_TRUE(manifest->locales.at(u"de-de").empty());
  // Scripts lists the main script first and then each character script once: Clock and Alarm both
  // name gizmos/clock.lua, yet it appears a single time.
  EXPECT_EQ(manifest->Scripts(), (std::vector<std::string>{"main.lua", "gizmos/clock.lua"}));
}

TEST(MovieManifestTest, OnlyTheNameIsRequired) {
  std::string error;
  // Only name is required; every other field defaults to empty, and Scripts then gives nothing.
  const auto manifest = ParseMovieManifest(R"({"name": "Bare"})", error);
  ASSERT_TRUE(manifest) << error;
  EXPECT_TRUE(manifest->mainScript.empty());
  EXPECT_TRUE(manifest->docks.empty());
  EXPECT_TRUE(manifest->libraries.empty());
  EXPECT_TRUE(manifest->locales.empty());
  EXPECT_TRUE(manifest->Scripts().empty());
}

struct BadManifest {
  const char* json;
  const char* error;
};

class MovieManifestRejectTest : public ::testing::TestWithParam<BadManifest> {};

TEST_P(MovieManifestRejectTest, SaysWhatIsWrong) {
  std::string error;
  EXPECT_FALSE(ParseMovieManifest(GetParam().json, error));
  // The error is matched by substring, so each case pins only the part naming the field and the
  // rule.
  EXPECT_THAT(error, HasSubstr(GetParam().error));
  // The whole reason must fit on one line.
  EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MovieManifestRejectTest,
    ::testing::Values(
        BadManifest{R"({"name": )", "manifest is not valid JSON: "},
        BadManifest{R"([1, 2])", "manifest: expected an object"}, BadManifest{R"({})", "manifest: missing \"name\""},
        BadManifest{R"({"name": ""})", "name: expected a non-empty name"},
        BadManifest{R"({"name": 7})", "name: expected a string"},
        BadManifest{R"({"name": "m", "main": ""})", "main: \"\" is not a relative path"},
        BadManifest{R"({"name": "m", "main": "../outside.lua"})", "main: \"../outside.lua\" is not a relative path"},
        BadManifest{R"({"name": "m", "main": "/abs.lua"})", "is not a relative path"},
        BadManifest{R"({"name": "m", "main": "a//b.lua"})", "is not a relative path"},
        BadManifest{R"({"name": "m", "main": "a\\b.lua"})", "is not a relative path"},
        BadManifest{R"({"name": "m", "docks": "GizmoDock"})", "docks: expected an array"},
        BadManifest{R"({"name": "m", "docks": ["A", "A"]})", "docks[1]: \"A\" appears twice"},
        BadManifest{R"({"name": "m", "libraries": [{"characters": []}]})", "libraries[0]: missing \"name\""},
        BadManifest{R"({"name": "m", "libraries": [{"name": "L"}]})", "libraries[0]: missing \"characters\""},
        BadManifest{R"({"name": "m", "libraries": [{"name": "L", "characters": []}, {"name": "L", "characters": []}]})",
                    "libraries[1].name: \"L\" appears twice"},
        BadManifest{R"({"name": "m", "libraries": [{"name": "L", "characters": [{"name": "C"}]}]})",
                    "libraries[0].characters[0]: missing \"script\""},
        BadManifest{R"({"name": "m", "libraries": [{"name": "L", "characters": [
                      {"name": "C", "script": "a.lua"}, {"name": "C", "script": "b.lua"}]}]})",
                    "libraries[0].characters[1].name: \"C\" appears twice"},
        BadManifest{R"({"name": "m", "locales": {"en-us": {"Title": 1}}})", "locales.en-us.Title: expected a string"},
        BadManifest{R"({"name": "m", "locales": {"en-us": {}, "EN-US": {}}})", "the locale appears twice"},
        BadManifest{R"({"name": "m", "locales": ["en-us"]})", "locales: expected an object"},
        // Numbers beyond a double are refused where they stand, even in a
        // field that nothing reads; the manifest has no numeric fields, so
        // any number where a name or text belongs is refused as such.
        BadManifest{R"({"name": "m", "scale": 1e999})", "number overflow parsing '1e999'"},
        BadManifest{R"({"name": "m", "locales": {"en-us": {"Title": -1E+400}}})", "number overflow"},
        BadManifest{R"({"name": "m", "docks": [123456789012345678901234567890e300]})", "number overflow"},
        BadManifest{R"({"name": 18446744073709551616})", "name: expected a string"},
        BadManifest{R"({"name": "m", "docks": [-1]})", "docks[0]: expected a string"},
        BadManifest{R"({"name": "m", "main": 1.5})", "main: expected a string"}));

}  // namespace
