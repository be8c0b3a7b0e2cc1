// The search box opens its pages through the shell service's navigation to
// the browser's location: each of its three operations does what a script's
// Shell_NavigateTo(28, ADDRESS) does, the same shell log line, the same
// memory request, the same OnNavigateTo and the same browser start, in the
// same order, whatever the address holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "application/shell_service/shell.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/text.h"
#include "services/internet/search/list_get.h"
#include "services/internet/search/search_settings.h"
#include "tests/application/shell_service/shell_service_fixture.h"
#include "tests/support/application/shell_navigation_scope.h"
#include "tests/support/foundation/ui_dispatcher_fixture.h"

namespace {

using Velora::Services::Shell;
using Velora::Services::google_suggestion::kSettingsKey;
using Velora::Services::google_suggestion::ListGet;

// The journal's prefix for a browser start, with its trailing blank. `sizeof kBrowserStart - 1` is
// the prefix's length without the terminating null, so taking the substring from there leaves
// exactly the address.
constexpr char kBrowserStart[] = "launch OperaL.exe ";

// Every location the shell's OnNavigateTo reports, in order. NoteBrowserFiring is a free function,
// so TearDown can disconnect it by the same address it was connected with.
std::vector<uint32_t> g_browserFirings;
void NoteBrowserFiring(uint32_t location) { g_browserFirings.push_back(location); }

// Everything one call leaves behind.
struct Opening {
  // The journal lines written during one call; Observe drops any lines that were already there.
  std::vector<std::string> journal;
  // The shell log lines written during the same call.
  std::vector<std::string> shellLog;
  std::vector<uint32_t> fired;

  // Defaulted equality compares all three vectors element by element. Two openings match only if
  // they have the same lines and firings in the same order.
  bool operator==(const Opening&) const = default;
};

// Lets gtest print each list readably when two Openings differ.
void PrintTo(const Opening& opening, std::ostream* out) {
  *out << "journal:";
  for (const std::string& line : opening.journal) *out << " [" << line << "]";
  *out << " shell log:";
  for (const std::string& line : opening.shellLog) *out << " [" << line << "]";
  *out << " fired:";
  for (const uint32_t location : opening.fired) *out << " " << location;
}

struct SearchOperation {
  const char* name;
  // Runs one search-box operation on a ListGet the caller has already built.
  void (*open)(ListGet& search);
};

// The query "two words" must come out in GoogleSearch's address as "two%20words".
const SearchOperation kSearchOperations[] = {
    {"GoToGoogle", [](ListGet& search) { search.GoToGoogle(); }},
    {"MoreFromGoogle", [](ListGet& search) { search.MoreFromGoogle(); }},
    {"GoogleSearch", [](ListGet& search) { search.GoogleSearch(Velora::string(u"two words"), -1); }},
};

// Each address is stored as all three search settings: query strings, blanks, quotes, a leading
// dash and a bare option.
const std::u16string kHostileAddresses[] = {
    u"https://example.org/a?b=c",
    u"https://example.org/with blanks/and \"quotes\"?q='x'",
    u"-x https://example.org/a",
    u"--help",
};

class BrowserAddressTest : public velora::testing::ShellServiceTest,
                           public ::testing::WithParamInterface<SearchOperation> {
 protected:
  // The search box watches its switches from the UI thread.
  void SetUp() override {
    // The dispatcher loop lives only between SetUp and TearDown. Because loop_ is declared after
    // dispatcher_, it would be destroyed before the dispatcher even without the reset.
    loop_.emplace(dispatcher_);
    g_browserFirings.clear();
    // TearDown disconnects this, so later tests in the process don't add to the global list.
    Shell::GetOnNavigateTo().Connect(&NoteBrowserFiring);
  }
  void TearDown() override {
    Shell::GetOnNavigateTo().Disconnect(&NoteBrowserFiring);
    loop_.reset();
  }

  template <class Call>
  Opening Observe(Call call) {
    // Journal and shell log build up across the whole test, so their sizes before the call mark
    // where this call's lines begin.
    const size_t journal = Journal().size();
    const size_t shellLog = ShellLines().size();
    // Cleared here so that fired holds only this call's firings.
    g_browserFirings.clear();
    call();
    const std::vector<std::string> journalNow = Journal();
    const std::vector<std::string> shellLogNow = ShellLines();
    return Opening{std::vector<std::string>(journalNow.begin() + static_cast<ptrdiff_t>(journal), journalNow.end()),
                   std::vector<std::string>(shellLogNow.begin() + static_cast<ptrdiff_t>(shellLog), shellLogNow.end()),
                   g_browserFirings};
  }

  Opening ThroughTheLocation(const std::string& address) {
    // Takes the same route as a script's Shell_NavigateTo(28, address); the address is converted
    // from UTF-8.
    return Observe([&] { Shell::NavigateTo(28, Velora::string::__UTF8ToBString(address.c_str())); });
  }

  velora::testing::ShellNavigationScope navigation_;
  Dispatcher dispatcher_;
  std::optional<velora::testing::UiDispatcherLoop> loop_;
};

TEST_P(BrowserAddressTest, OpensAsTheScriptsNavigationToTheBrowserDoes) {
  for (const std::u16string& address : kHostileAddresses) {
    for (const char16_t* setting : {u"GoToGoogle", u"MoreFromGoogle", u"GoogleSearch"}) {
      ASSERT_TRUE(SUCCEEDED(RegistrySetString(HKEY_LOCAL_MACHINE, kSettingsKey, setting, address.c_str())));
    }
    // Built after the settings are written, once per address.
    ListGet search;
    const Opening opened = Observe([&] { GetParam().open(search); });

    // The browser is started last, with the address as its one argument; the
    // search makes its own address of the page and the query.
    ASSERT_FALSE(opened.journal.empty());
    // The browser start is the last journal line.
    const std::string& started = opened.journal.back();
    ASSERT_TRUE(started.starts_with(kBrowserStart)) << started;
    const std::string opensAt = started.substr(sizeof kBrowserStart - 1);
    // GoogleSearch builds its own address, so only the encoded query is checked in it; the other
    // two operations open the stored setting unchanged.
    if (std::string(GetParam().name) == "GoogleSearch") {
      EXPECT_NE(opensAt.find("&q=two%20words"), std::string::npos) << opensAt;
    } else {
      EXPECT_EQ(opensAt, ce::Utf16ToUtf8(address));
    }
    EXPECT_EQ(opened.journal, (std::vector<std::string>{"close apps 2097152", started}));
    // Exactly one firing, and it is for location 28.
    EXPECT_EQ(opened.fired, std::vector<uint32_t>{28});
    EXPECT_EQ(opened.shellLog,
              std::vector<std::string>{"[Velora][Shell][T] Shellout Type: Opera commandLine: " + opensAt});
    // Replays the browser address through location 28 directly; the journal, shell log and firings
    // must all equal what the search box produced.
    EXPECT_EQ(opened, ThroughTheLocation(opensAt));
  }
}

INSTANTIATE_TEST_SUITE_P(SearchBox, BrowserAddressTest, ::testing::ValuesIn(kSearchOperations),
                         [](const ::testing::TestParamInfo<SearchOperation>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
