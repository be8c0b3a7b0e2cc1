/*
 * Checks ParseSuggestionReply on raw reply bytes. A reply is a JSON array whose second element is
 * the list of entries. Each entry that is an array with a string first gives one text, in order.
 * The shape tells apart three cases: a usable list, a reply not of that form, and an empty list or
 * empty body. A reply cut short keeps every entry that closed before the cut.
 */
#include "services/internet/search/suggestion_reply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ce/text.h"

namespace {

using Velora::Services::google_suggestion::ParseSuggestionReply;
using Velora::Services::google_suggestion::ReplyShape;

struct ReplyCase {
  const char* name;
  std::string reply;
  ReplyShape shape;
  std::vector<std::string> texts;
};

class SuggestionReplyTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(SuggestionReplyTest, FindsTheSuggestions) {
  const auto parsed = ParseSuggestionReply(GetParam().reply);
  EXPECT_EQ(parsed.shape, GetParam().shape);
  std::vector<std::string> texts;
  for (const Velora::string& text : parsed.texts) texts.push_back(ce::Utf16ToUtf8(text.view()));
  EXPECT_EQ(texts, GetParam().texts);
}

// The object after the list does not change what is found.
const std::string kThree = R"(["q",[["q one"],["q two"],["q three"]],{"x":1}])";

INSTANTIATE_TEST_SUITE_P(
    Replies, SuggestionReplyTest,
    ::testing::Values(
        ReplyCase{"ThreeInOrder", kThree, ReplyShape::Suggestions, {"q one", "q two", "q three"}},
        ReplyCase{
            "OnlyElementZeroOfEach", R"(["q",[["a","x",1],["b",{"k":"v"}]]])", ReplyShape::Suggestions, {"a", "b"}},
        ReplyCase{"EmptyEntrySkipped", R"(["q",[[],["b"]]])", ReplyShape::Suggestions, {"b"}},
        ReplyCase{"EntryNotAnArraySkipped", R"(["q",["a",{"t":"b"},7,["c"]]])", ReplyShape::Suggestions, {"c"}},
        ReplyCase{"TextNotFirstSkipped", R"(["q",[[1,"a"],["c"]]])", ReplyShape::Suggestions, {"c"}},
        ReplyCase{"NestedArrayFirstSkipped", R"(["q",[[["a"]],["c"]]])", ReplyShape::Suggestions, {"c"}},
        ReplyCase{"EmptyArrayIsErrorFormat", "[]", ReplyShape::ErrorFormat, {}},
        ReplyCase{"OneElementIsErrorFormat", R"(["q"])", ReplyShape::ErrorFormat, {}},
        ReplyCase{"ObjectIsErrorFormat", R"({"q":[["a"]]})", ReplyShape::ErrorFormat, {}},
        ReplyCase{"ElementOneNotAnArrayIsErrorFormat", R"(["q","a"])", ReplyShape::ErrorFormat, {}},
        ReplyCase{"NotJsonIsErrorFormat", "<html>busy</html>", ReplyShape::ErrorFormat, {}},
        ReplyCase{"EmptyListIsEmptyResult", R"(["q",[]])", ReplyShape::EmptyResult, {}},
        ReplyCase{"NothingIsEmptyResult", "", ReplyShape::EmptyResult, {}},
        ReplyCase{"CutInsideTheThirdKeepsTwo",
                  kThree.substr(0, kThree.find("q three") + 3),
                  ReplyShape::Suggestions,
                  {"q one", "q two"}},
        ReplyCase{"CutBeforeItsArrayClosesDropsIt",
                  kThree.substr(0, kThree.find("[\"q two\"]") + 8),
                  ReplyShape::Suggestions,
                  {"q one"}},
        ReplyCase{"CutInElementZeroIsErrorFormat", R"(["q o)", ReplyShape::ErrorFormat, {}},
        ReplyCase{"Utf8Texts",
                  "[\"c\",[[\"caf\xC3\xA9\"],[\"\\u20ac\"]]]",
                  ReplyShape::Suggestions,
                  {"caf\xC3\xA9", "\xE2\x82\xAC"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
