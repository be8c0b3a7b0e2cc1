// Texts put between quotation marks on a command line stay one word each,
// whatever they hold: split as the messaging program splits its command
// line, the words are the options and the texts as given. The browser's
// address is its whole command line, unquoted and unchanged.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "application/shell/command_line_words.h"
#include "application/shell_service/command_line_text.h"
#include "application/shell_service/shell.h"
#include "platform/mapi/message_stores.h"
#include "tests/application/shell_service/shell_service_fixture.h"

namespace {

using Velora::Services::Shell;
using Words = std::vector<std::u16string>;

constexpr char kLaunch[] = "launch tmail.exe";

// The hostile texts: each tries to end its word and add one of its own.
const std::vector<std::u16string> kHostile = {
    u"plain",
    u"",
    u"a\" -evil \"b",
    u"a\\\" -evil \\\"b",
    u"ends in a backslash\\",
    u"ends in two\\\\",
    u"\"",
    u"\\\\\"\" -x",
    u"tab\tand space",
};

Words Split(const std::string& line) {
  const std::u16string text = ce::Utf8ToUtf16(line);
  std::vector<std::wstring> words = Velora::SplitCommandLine(std::wstring(text.begin(), text.end()));
  Words split;
  for (const std::wstring& word : words) split.emplace_back(word.begin(), word.end());
  return split;
}

struct QuotedCase {
  const char* label;
  std::function<void(const std::u16string&)> launch;
  std::function<Words(const std::u16string&)> words;
};

class HostileArgumentTest : public velora::testing::ShellServiceTest,
                            public ::testing::WithParamInterface<QuotedCase> {};

TEST_P(HostileArgumentTest, EachTextStaysOneWord) {
  for (const std::u16string& text : kHostile) {
    ce::AppendJournalLine(u"-");
    GetParam().launch(text);
    const std::vector<std::string> journal = Journal();
    ASSERT_TRUE(journal.back().starts_with(kLaunch)) << journal.back();
    EXPECT_EQ(Split(journal.back().substr(sizeof kLaunch - 1)), GetParam().words(text)) << journal.back();
  }
}

Velora::string Text(const std::u16string& text) {
  return Velora::string(text.c_str(), static_cast<int32_t>(text.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Launches, HostileArgumentTest,
    ::testing::Values(
        QuotedCase{"ComposeToEveryField",
                   [](const std::u16string& t) { Shell::ComposeMessage(Text(t), Text(t), Text(t), Text(t)); },
                   [](const std::u16string& t) {
                     return Words{u"-service", t, u"-to", t, u"-subject", t, u"-text", t};
                   }},
        QuotedCase{"ComposeServiceBeforeRecipient",
                   [](const std::u16string& t) { Shell::ComposeMessage(Text(t), Text(u" -subject evil")); },
                   [](const std::u16string& t) {
                     return Words{u"-service", t, u"-to", u" -subject evil"};
                   }},
        QuotedCase{"Email",
                   [](const std::u16string& t) { Shell::NavigateTo(10, Text(t)); },
                   [](const std::u16string& t) {
                     return Words{u"-service", t};
                   }},
        QuotedCase{"EmailCreateMessage",
                   [](const std::u16string& t) { Shell::NavigateTo(11, Text(t)); },
                   [](const std::u16string& t) {
                     return Words{u"-service", t, u"-to", u""};
                   }},
        QuotedCase{"NewMessageOnTheOneAccount",
                   [](const std::u16string& t) {
                     for (const auto& store :
                          mapi::ReadMessageStores().value_or(std::vector<mapi::MessageStoreRow>{})) {
                       mapi::RemoveMessageStore(store.displayName);
                     }
                     if (!t.empty()) mapi::AddMessageStore(t);
                     Shell::NavigateTo(13, Velora::string());
                   },
                   [](const std::u16string& t) {
                     return t.empty() ? Words{} : Words{u"-service", t, u"-to", u""};
                   }}),
    [](const ::testing::TestParamInfo<QuotedCase>& info) { return std::string(info.param.label); });

// Texts without a quotation mark or a backslash before the closing mark
// give the command lines exactly as written.
TEST(QuotedWordTest, ATextWithoutQuotationMarksIsOnlyQuoted) {
  EXPECT_EQ(Velora::Services::QuotedWord(u"Work"), u"\"Work\"");
  EXPECT_EQ(Velora::Services::QuotedWord(u""), u"\"\"");
  EXPECT_EQ(Velora::Services::QuotedWord(u"a\\b c"), u"\"a\\b c\"");
  EXPECT_EQ(Velora::Services::QuotedWord(u"say \"hi\""), u"\"say \\\"hi\\\"\"");
}

// The browser's command line is the caller's text as written, whatever it
// holds; the started program gets it whole, as its one argument.
using OperaAddressTest = velora::testing::ShellServiceTest;

TEST_F(OperaAddressTest, TheCommandLineIsTheTextAsWritten) {
  for (const std::u16string& text : kHostile) {
    Shell::NavigateTo(28, Text(text));
    const std::string expected = text.empty() ? "launch OperaL.exe" : "launch OperaL.exe " + ce::Utf16ToUtf8(text);
    EXPECT_EQ(Journal().back(), expected);
  }
}

}  // namespace
