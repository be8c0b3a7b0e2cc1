// Every way the shell opens an address in the web browser reaches it alike:
// the search box's three operations and the browser's location start
// "OperaL.exe" with the same address as its one argument, written as it is,
// whatever it holds.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "application/shell_service/shell.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/text.h"
#include "services/internet/search/list_get.h"
#include "services/internet/search/search_settings.h"
#include "tests/application/shell_service/shell_service_fixture.h"
#include "tests/support/foundation/ui_dispatcher_fixture.h"

namespace {

using Velora::Services::Shell;
using Velora::Services::google_suggestion::kSettingsKey;
using Velora::Services::google_suggestion::ListGet;

constexpr char kBrowserLaunch[] = "launch OperaL.exe ";

const std::vector<std::u16string> kAddresses = {
    u"https://example.org/a?b=c",
    u"https://example.org/with blanks/and \"quotes\"?q='x'",
    u"-x https://example.org/a",
    u"--help",
};

class BrowserAddressTest : public velora::testing::ShellServiceTest {
 protected:
  // The search box watches its switches from the UI thread.
  void SetUp() override { loop_.emplace(dispatcher_); }
  void TearDown() override { loop_.reset(); }

  // The journal line the browser's location writes for the address.
  static std::string ThroughTheLocation(const std::string& address) {
    Shell::NavigateTo(28, Velora::string::__UTF8ToBString(address.c_str()));
    return Journal().back();
  }

  Dispatcher dispatcher_;
  std::optional<velora::testing::UiDispatcherLoop> loop_;
};

TEST_F(BrowserAddressTest, TheSearchBoxAndTheBrowsersLocationStartTheBrowserAlike) {
  for (const std::u16string& address : kAddresses) {
    for (const char16_t* setting : {u"GoToGoogle", u"MoreFromGoogle", u"GoogleSearch"}) {
      ASSERT_TRUE(SUCCEEDED(RegistrySetString(HKEY_LOCAL_MACHINE, kSettingsKey, setting, address.c_str())));
    }
    const std::string written = ce::Utf16ToUtf8(address);
    ListGet search;
    search.GoToGoogle();
    EXPECT_EQ(Journal().back(), kBrowserLaunch + written);
    search.MoreFromGoogle();
    EXPECT_EQ(Journal().back(), kBrowserLaunch + written);
    EXPECT_EQ(ThroughTheLocation(written), kBrowserLaunch + written);

    // The search makes its own address of the page and the query; the
    // browser gets that address as the location would give it.
    search.GoogleSearch(Velora::string(u"two words"), -1);
    const std::string searched = Journal().back();
    ASSERT_TRUE(searched.starts_with(kBrowserLaunch)) << searched;
    EXPECT_NE(searched.find("&q=two%20words"), std::string::npos) << searched;
    EXPECT_EQ(ThroughTheLocation(searched.substr(sizeof kBrowserLaunch - 1)), searched);
  }
}

}  // namespace
