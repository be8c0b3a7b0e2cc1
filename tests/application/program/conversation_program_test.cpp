// The sample conversation page with the shell and velora-device as separate
// processes on one device root: the page shows the conversation with the
// sender of the newest Inbox SMS, one row per message under a header per
// day, and follows deliveries, its own reply, deletions and moves.
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/application/program/program_fixture.h"
#include "tests/support/nuvex/list_rows.h"
#include "tests/support/test_deadline.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::ListRows;
using velora::testing::RunProgram;

constexpr char kHome[] = "Navigate in complete: Velora://home.page";
constexpr char kConversation[] = "Navigate in complete: Velora://conversation.page";
constexpr char kAnn[] = "+4930111";

class ConversationProgramTest : public velora::testing::ProgramTest {
 protected:
  std::string Out(std::vector<std::string> words) {
    const auto result = Device(std::move(words));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return result.out;
  }
  // The id velora-device prints for a message it delivered or moved.
  std::string Id(std::vector<std::string> words) {
    std::string id = Out(std::move(words));
    if (!id.empty() && id.back() == '\n') id.pop_back();
    return id;
  }
  std::string DeliverAt(const char* time, const char* number, const char* text) {
    Out({"clock", "set", time});
    return Id({"sms", "deliver", number, text});
  }

  // The list rows `velora-device scene` prints once they are `expected`;
  // what it printed last after the test deadline.
  std::string RowsWhen(const std::string& expected) {
    const auto deadline = std::chrono::steady_clock::now() + velora::testing::TestDeadline();
    std::string rows;
    while (std::chrono::steady_clock::now() < deadline) {
      scene_ = Device({"scene"}).out;
      rows = ListRows(scene_);
      if (rows == expected) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return rows;
  }

  std::string scene_;
};

TEST_F(ConversationProgramTest, TheListFollowsTheConversationWithTheNewestSender) {
  ASSERT_EQ(Out({"mail", "store", "add", "SMS"}), "");
  const std::string hello = DeliverAt("2026-03-01T10:00", kAnn, "Hello");
  DeliverAt("2026-03-01T11:00", "+4930222", "Not Ann");
  const std::string again = DeliverAt("2026-03-02T09:00", kAnn, "Again");
  ChildProcess shell(Velora());
  ASSERT_TRUE(shell.WaitForErrorOutput(kHome)) << shell.ErrorOutput();
  ASSERT_EQ(RunProgram(Velora({"--switchtopage", "Velora://conversation.page"})).exitCode, 0);
  ASSERT_TRUE(shell.WaitForErrorOutput(kConversation)) << shell.ErrorOutput();

  // Newest first; each day opens with its header.
  ASSERT_EQ(RowsWhen("header 0;item 0;header 1;item 1;"), "header 0;item 0;header 1;item 1;")
      << scene_ << shell.ErrorOutput();
  EXPECT_NE(scene_.find("header 0 Pages/DayHeader\n"), std::string::npos) << scene_;
  EXPECT_NE(scene_.find("item 0 Pages/CallRow\n"), std::string::npos) << scene_;

  DeliverAt("2026-03-02T09:30", kAnn, "Third");
  ASSERT_EQ(RowsWhen("header 0;item 0;item 1;header 2;item 2;"), "header 0;item 0;item 1;header 2;item 2;") << scene_;

  ASSERT_EQ(Device({"send", "key", "13"}).exitCode, 0);
  const std::string withReply = "header 0;item 0;item 1;item 2;header 3;item 3;";
  ASSERT_EQ(RowsWhen(withReply), withReply) << scene_ << Device({"message", "list"}).out << shell.ErrorOutput();

  Out({"message", "delete", hello});
  ASSERT_EQ(RowsWhen("header 0;item 0;item 1;item 2;"), "header 0;item 0;item 1;item 2;") << scene_;
  Id({"message", "move", again, "deleted"});
  ASSERT_EQ(RowsWhen("header 0;item 0;item 1;"), "header 0;item 0;item 1;") << scene_;

  // No broken precondition of the list or its generator was reported on the way.
  EXPECT_EQ(shell.ErrorOutput().find("Assertion failed"), std::string::npos) << shell.ErrorOutput();
  // The shell lives on and still answers.
  ASSERT_EQ(RunProgram(Velora({"--switchtopage", "Velora://home.page"})).exitCode, 0);
  EXPECT_TRUE(shell.WaitForErrorOutput(std::string(kHome) + "\n")) << shell.ErrorOutput();
  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
}

}  // namespace
