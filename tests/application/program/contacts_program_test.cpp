// The sample phone's contacts and calls with the shell and velora-device as
// separate processes: the home page's favourites follow the store, and the
// calls page calls the contact of the newest call.
#include <signal.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/application/program/program_fixture.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::SceneWhen;

// The trailing newline makes the match exact to the row number: for row 1 the text "item 1
// Pages/FavoriteRow\n" does not match "item 10 Pages/FavoriteRow\n".
bool ShowsFavorite(const std::string& scene, int row) {
  return scene.find("item " + std::to_string(row) + " Pages/FavoriteRow\n") != std::string::npos;
}

class ContactsProgramTest : public velora::testing::ProgramTest {
 protected:
  // The new contact's object identifier.
  std::string AddContact(std::vector<std::string> fields) {
    // The fields are taken by value, so the caller's vector is left as it was; {"FirstName=Anna"}
    // runs as velora-device contact add FirstName=Anna.
    fields.insert(fields.begin(), {"contact", "add"});
    const auto added = Device(fields);
    EXPECT_EQ(added.exitCode, 0) << added.err;
    // Keeps only the first line of the output; if there is no newline, find gives npos and the
    // whole output is returned.
    return added.out.substr(0, added.out.find('\n'));
  }
};

TEST_F(ContactsProgramTest, TheHomePagesFavoritesFollowTheStore) {
  // Anna is marked a favourite and Ben is not, so only one favourite row is expected below.
  AddContact({"FirstName=Anna", "MobileTelephoneNumber=+46701234501", "ZeqFavorite=true"});
  AddContact({"FirstName=Ben", "MobileTelephoneNumber=+447700900102"});
  ChildProcess shell(Velora());
  ASSERT_TRUE(shell.WaitForErrorOutput("Navigate in complete: Velora://home.page")) << shell.ErrorOutput();
  // In front, the shell draws each change as it comes.
  ASSERT_EQ(Device({"send", "home"}).exitCode, 0);
  const auto one = SceneWhen([](const std::string& scene) { return ShowsFavorite(scene, 0); });
  ASSERT_TRUE(one.has_value()) << shell.ErrorOutput();
  // Row 1 must be absent, so Ben, who is not a favourite, has no row.
  EXPECT_FALSE(ShowsFavorite(*one, 1)) << *one;

  // Added while the shell runs; the returned id is matched in the notification line and later
  // names the contact to delete.
  const std::string dora = AddContact({"FirstName=Dora", "MobileTelephoneNumber=+4930555", "ZeqFavorite=true"});
  // The shell reports each change it hears of; its report read here also
  // keeps its error stream flowing.
  ASSERT_TRUE(shell.WaitForErrorOutput("Contacts - Contact notification 0x8105 for " + dora + "\n"))
      << shell.ErrorOutput();
  // A second favourite row appears only after the change has been reported.
  ASSERT_TRUE(SceneWhen([](const std::string& scene) { return ShowsFavorite(scene, 1); })) << shell.ErrorOutput();

  ASSERT_EQ(Device({"contact", "delete", dora}).exitCode, 0);
  ASSERT_TRUE(shell.WaitForErrorOutput("Contacts - Contact notification 0x8106 for " + dora + "\n"))
      << shell.ErrorOutput();
  const auto gone =
      SceneWhen([](const std::string& scene) { return ShowsFavorite(scene, 0) && !ShowsFavorite(scene, 1); });
  // On failure, the latest scene is printed next to the shell's output.
  ASSERT_TRUE(gone.has_value()) << shell.ErrorOutput() << Device({"scene"}).out;
  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
}

// The parameter-name suffix, the value written to the SendCallID registry dword, and the journal
// line that Enter must produce.
struct CallCase {
  const char* label;
  const char* sendCallId;
  const char* journal;
};

class CallsPageProgramTest : public ContactsProgramTest, public ::testing::WithParamInterface<CallCase> {};

TEST_P(CallsPageProgramTest, EnterCallsTheContactOfTheNewestCall) {
  AddContact({"FirstName=Anna", "LastName=Berg", "MobileTelephoneNumber=+46701234501"});
  ASSERT_EQ(
      Device({"call", "add", "--direction", "outgoing", "--number", "+15555550123", "--start", "2026-12-01T08:00:00Z"})
          .exitCode,
      0);
  // The expected journal line names Anna, so Enter on the first selected row must dial this missed
  // call's number rather than +15555550123.
  ASSERT_EQ(Device({"call", "add", "--direction", "missed", "--number", "+46701234501"}).exitCode, 0);
  // With 1, the expected journal line carries the number prefixed with *31#; with 0, it carries
  // the plain number.
  ASSERT_EQ(
      Device({"reg", "set", "HKCU", "ControlPanel\\Phone", "SendCallID", "dword", GetParam().sendCallId}).exitCode, 0);
  ChildProcess shell(Velora({"--switchtopage", "Velora://calls.page"}));
  ASSERT_TRUE(shell.WaitForErrorOutput("Navigate in complete: Velora://calls.page")) << shell.ErrorOutput();
  // Waits until the selection sits at row 0 and a second row exists, so both calls are listed
  // before Enter is sent.
  ASSERT_TRUE(SceneWhen([](const std::string& scene) {
    return scene.find("list first=0 rows=8 selected=0\n") != std::string::npos &&
           scene.find("item 1 Pages/CallRow\n") != std::string::npos;
  })) << shell.ErrorOutput();

  ASSERT_EQ(Device({"send", "key", "13"}).exitCode, 0);
  EXPECT_TRUE(AwaitJournal(GetParam().journal)) << shell.ErrorOutput();
  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(Calls, CallsPageProgramTest,
                         ::testing::Values(CallCase{"CallerIdSent", "0", "call +46701234501 (Anna Berg)"},
                                           CallCase{"CallerIdHidden", "1", "call *31#+46701234501 (Anna Berg)"}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
