// The launch opens the cities database on the sample phone and reports what
// it found; a phone without the file starts all the same.
#include <signal.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/ce/registry/registry.h"
#include "tests/application/program/program_fixture.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::ProgramTest;
using velora::testing::SceneShowing;

// One launch scenario: the parameter-name suffix, the value written to Weather_Focus before the
// launch, whether the sample database is kept, and the exact line the shell must print on its
// error stream.
struct WarmUpCase {
  const char* what;
  // When null, the registry is left untouched and the sample phone's own state decides the focus,
  // which the Sample case expects to be -1.
  const char16_t* focus;  // null: no value
  bool withFile;
  const char* line;
};

class CitiesWarmUpTest : public ProgramTest, public ::testing::WithParamInterface<WarmUpCase> {};

TEST_P(CitiesWarmUpTest, TheLaunchReportsTheCitiesDatabase) {
  const std::filesystem::path file = ProgramFile("zeq/databases/cities.db");
  ASSERT_TRUE(std::filesystem::exists(file));
  // The removal comes after the existence check, so the NoFile case tests the absence of a file
  // the sample phone does ship.
  if (!GetParam().withFile) std::filesystem::remove(file);
  if (GetParam().focus != nullptr) {
    // Written before the shell starts, because the launch is when the focus is reported: with Côte
    // d'Ivoire set the line says focus 2, and without it, focus -1.
    ASSERT_EQ(RegistrySetString(HKEY_CURRENT_USER, u"Software\\Zeq\\Velora", u"Weather_Focus", GetParam().focus), S_OK);
  }
  ChildProcess shell(Velora());
  // The expected line ends in a newline, so it must match up to the end of the line: "focus 2\n"
  // would not match a report of "focus 21".
  ASSERT_TRUE(shell.WaitForErrorOutput(GetParam().line)) << shell.ErrorOutput();
  ASSERT_TRUE(SceneShowing("component Pages/HomePage").has_value()) << shell.ErrorOutput();
  // The launch must neither create the database when it is missing nor remove it when it is
  // present.
  EXPECT_EQ(std::filesystem::exists(file), GetParam().withFile);
  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Phones, CitiesWarmUpTest,
    ::testing::Values(
        WarmUpCase{"Sample", nullptr, true, "veloramain - Cities database: 8 countries, focus -1\n"},
        WarmUpCase{"Focus", u"Côte d'Ivoire", true, "veloramain - Cities database: 8 countries, focus 2\n"},
        WarmUpCase{"NoFile", nullptr, false, "veloramain - Cities database not opened: unable to open database\n"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
