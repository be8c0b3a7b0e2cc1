// velora-device's command table: the usage it prints and the dispatch by name
// both come from it, so every row must show up in the one and reach its own
// handler through the other.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/device_fixture.h"
#include "tests/tools/velora-device/usage_forms.h"
#include "tools/velora-device/commands.h"
#include "tools/velora-device/usage_text.h"

namespace {

using velora::device::Command;
using velora::device::Commands;
using velora::device::RunCommand;

struct Outcome {
  int exitCode;
  std::string out;
  std::string err;
};

Outcome Dispatch(const std::vector<std::string>& words) {
  std::ostringstream out, err;
  const int exitCode = RunCommand(words, out, err);
  return {exitCode, out.str(), err.str()};
}

TEST(CommandTableTest, HelpListsEveryFormOfEveryCommand) {
  const Outcome help = Dispatch({"--help"});
  ASSERT_EQ(help.exitCode, velora::device::kExitOk);
  for (const Command* command : Commands()) {
    const auto forms = velora::testing::UsageForms(*command);
    EXPECT_FALSE(forms.empty()) << command->name;
    for (const auto& words : forms) {
      EXPECT_TRUE(words == command->name || words.starts_with(std::string(command->name) + " "))
          << words << " is listed under " << command->name;
      EXPECT_NE(help.out.find("\n  " + words), std::string::npos) << words;
    }
  }
}

TEST(CommandTableTest, EveryWayToTheUsagePrintsTheSameText) {
  const std::string usage = Dispatch({"--help"}).out;
  EXPECT_EQ(Dispatch({"help"}).out, usage);
  EXPECT_EQ(Dispatch({}).err, usage);
  EXPECT_EQ(Dispatch({"fly"}).err, "velora-device: unknown command fly\n" + usage);
}

// Dispatched on a device root that is there, as the command would be.
using CommandDispatchTest = velora::testing::DeviceTest;

// A form the command does not have is that command's own usage error, just as
// when its handler is called directly.
TEST_F(CommandDispatchTest, EachNameReachesItsOwnHandler) {
  std::set<std::string_view> names;
  for (const Command* command : Commands()) {
    EXPECT_TRUE(names.insert(command->name).second) << command->name << " is in the table twice";
    const Outcome dispatched = Dispatch({std::string(command->name), "--no-such-form"});
    std::ostringstream out, err;
    EXPECT_EQ(dispatched.exitCode, velora::device::kExitUsage) << command->name;
    EXPECT_EQ(dispatched.exitCode, command->run({"--no-such-form"}, out, err)) << command->name;
    EXPECT_EQ(dispatched.err, err.str()) << command->name;
    EXPECT_EQ(dispatched.err.find("unknown command"), std::string::npos) << dispatched.err;
    EXPECT_EQ(dispatched.out, "") << command->name;
  }
}

// Descriptions start in one column; a form too wide for it has its
// description on the next line, as has the rest of a long description.
TEST(CommandTableTest, UsageLinesUpTheDescriptions) {
  const Command wide{"wide",
                     "wide short\tfits beside its form\n"
                     "wide plain\n"
                     "wide form whose words leave one space clear\tbeside it\n"
                     "wide form whose words leave no space between\tbelow it\n"
                     "wide long\tfirst part of a description\n"
                     "\tand its second part\n",
                     nullptr};
  const Command last{"last", "last\twithout a final line break", nullptr};
  const Command* const table[] = {&wide, &last};
  EXPECT_EQ(velora::device::FormatUsage(table),
            "usage: velora-device [--device DIR] COMMAND ...\n"
            "  wide short                                  fits beside its form\n"
            "  wide plain\n"
            "  wide form whose words leave one space clear beside it\n"
            "  wide form whose words leave no space between\n"
            "                                              below it\n"
            "  wide long                                   first part of a description\n"
            "                                              and its second part\n"
            "  last                                        without a final line break\n"
            "The device root is --device DIR, else $VELORA_DEVICE, else ./device.\n");
}

}  // namespace
