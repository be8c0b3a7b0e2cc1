// The browse stack: its text, popping every occurrence of the top object,
// and the references it holds.
#include "services/media/music_browse_stack.h"

#include <gtest/gtest.h>

namespace {

using Velora::Services::Melvane::MusicBrowseStack;
using Velora::Services::Melvane::MusicBrowseStackData;
using Entry = boost::intrusive_ptr<MusicBrowseStackData>;

// The test's local Entry holds one reference. Every count checked later is that one plus those the
// stack holds.
Entry Make(const char16_t* value) {
  Entry entry(new MusicBrowseStackData);
  entry->Value = value;
  return entry;
}

class MusicBrowseStackTest : public ::testing::Test {
 protected:
  // Instance() is one shared stack, so it is cleared before and after each test to keep entries
  // from leaking between tests.
  void SetUp() override { stack_.Clear(); }
  void TearDown() override { stack_.Clear(); }
  MusicBrowseStack& stack_ = MusicBrowseStack::Instance();
};

TEST_F(MusicBrowseStackTest, PushPopAndSerialize) {
  const Entry a = Make(u"a"), b = Make(u"b"), c = Make(u"c");
  stack_.Push(a);
  stack_.Push(b);
  stack_.Push(c);
  // The null push adds nothing, as the next Serialize still shows three entries.
  stack_.Push(nullptr);
  EXPECT_EQ(stack_.Serialize().view(), u"a|b|c");
  EXPECT_EQ(stack_.Peek(), c);
  EXPECT_EQ(stack_.Pop(), c);
  EXPECT_EQ(stack_.Serialize().view(), u"a|b");
  // Once popped, c is held only by the local. b is held by the local and the stack, giving 2.
  EXPECT_EQ(c->GetReferenceCount(), 1);
  EXPECT_EQ(b->GetReferenceCount(), 2);
}

TEST_F(MusicBrowseStackTest, PoppingAnObjectTakesEveryOccurrenceOfIt) {
  const Entry a = Make(u"a"), b = Make(u"b");
  stack_.Push(a);
  stack_.Push(b);
  stack_.Push(a);
  // a sits at both the top and the bottom. Popping it removes both occurrences, leaving "b", and
  // a's count falls back to the local's 1.
  EXPECT_EQ(stack_.Pop(), a);
  EXPECT_EQ(stack_.Serialize().view(), u"b");
  EXPECT_EQ(a->GetReferenceCount(), 1);
}

TEST_F(MusicBrowseStackTest, AnEmptyStackGivesNothing) {
  EXPECT_TRUE(stack_.GetEmpty());
  EXPECT_EQ(stack_.Peek(), nullptr);
  EXPECT_EQ(stack_.Pop(), nullptr);
  EXPECT_EQ(stack_.Serialize().view(), u"");
  stack_.Push(Make(u"x"));
  EXPECT_FALSE(stack_.GetEmpty());
  stack_.Clear();
  EXPECT_TRUE(stack_.GetEmpty());
}

}  // namespace
