/*
 * Tests BString's life: its header is made only when needed, copies share it through a reference
 * count, and capacity grows by set steps. It also covers what misuse reports and what happens when
 * memory runs out or a header is write-protected. Misuse reports and returns, so it is checked
 * through captured debug output. Memory failure is forced with lua_extras::FailAllocationAfter,
 * which the fixture turns off again. Two tests run many threads, over shared copies and over
 * strings freed by a thread other than the one that made them.
 */
#include <gtest/gtest.h>

#include <barrier>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "foundation/strings/bstring.h"
#include "platform/ce/debug_output.h"
#include "platform/lua/fast_alloc.h"
#include "tests/support/foundation/bstring_probe.h"

namespace {

using Bstrlib::BString;
using velora::testing::CapacityOf;
using velora::testing::HeaderOf;
using velora::testing::ReferencesOf;
using velora::testing::Text;

// None of these reads gives the string a header, and c_str still points at a terminating zero
// unit.
TEST(BStringLifecycle, DefaultStringIsEmptyAndReadsMakeNoHeader) {
  const BString s;
  EXPECT_EQ(s.length(), 0);
  EXPECT_EQ(s.c_str()[0], u'\0');
  EXPECT_EQ(s.find(u"x"), -1);
  EXPECT_EQ(HeaderOf(s), nullptr);
}

TEST(BStringLifecycle, CopiesShareUntilOneChanges) {
  BString original(u"velora");
  BString copy(original);
  // A copy points at the same header and raises its count to 2.
  EXPECT_EQ(HeaderOf(copy), HeaderOf(original));
  EXPECT_EQ(ReferencesOf(original), 2);

  // The append gives the copy its own header, leaving the original alone with a count of 1.
  copy += u"!";
  EXPECT_EQ(Text(original), u"velora");
  EXPECT_EQ(Text(copy), u"velora!");
  EXPECT_EQ(ReferencesOf(original), 1);

  BString other(original);
  // Assigning to a sharing copy likewise leaves the original's text.
  other = u"home";
  EXPECT_EQ(Text(original), u"velora");
  EXPECT_EQ(Text(other), u"home");
}

TEST(BStringLifecycle, GrowingOneCharacterAtATimeDoublesTheCapacity) {
  BString s;
  std::vector<int32_t> capacities;
  for (int i = 0; i < 40; ++i) {
    s += u'x';
    // Records a capacity only when it changes, so the vector holds the distinct steps.
    if (capacities.empty() || capacities.back() != CapacityOf(s)) capacities.push_back(CapacityOf(s));
  }
  // Forty appends double the capacity from 8 up to 64.
  EXPECT_EQ(capacities, (std::vector<int32_t>{8, 16, 32, 64}));
  s.trunc(2);
  EXPECT_EQ(CapacityOf(s), 64) << "a buffer never shrinks";
}

struct ConstructionCase {
  const char* what;
  BString value;
  std::u16string text;
  int32_t capacity;
};

// Text gets its length plus one, so "abc" has 4 and a counted buffer of two units has 3. The list
// "a", "", "bc" joined with '|' is "a||bc", five units in a capacity of 8.
TEST(BStringLifecycle, ConstructorsTakeTheirCapacities) {
  const std::vector<Bstrlib::BString> items = {BString(u"a"), BString(), BString(u"bc")};
  const ConstructionCase cases[] = {
      {"text", BString(u"abc"), u"abc", 4},
      {"counted buffer", BString(u"abcdef", 2), u"ab", 3},
      {"one character", BString(u'z'), u"z", 2},
      {"joined list", BString(items, u'|'), u"a||bc", 8},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Text(c.value), c.text) << c.what;
    EXPECT_EQ(CapacityOf(c.value), c.capacity) << c.what;
  }
}

struct MisuseCase {
  const char* what;
  void (*misuse)();
  std::u16string message;
};

// Each misuse writes its message to the debug output and returns normally. A negative trunc leaves
// the text, and a null plus answers the left side. A comparison with null is false and reports
// twice, and a null format leaves "<NULL>".
TEST(BStringLifecycle, MisuseIsReportedAndTheProgramCarriesOn) {
  const MisuseCase cases[] = {
      {"null text",
       [] { BString s(static_cast<const char16_t*>(nullptr)); },
       u"BString::Failure in (char *) constructor\n"},
      {"negative trunc",
       [] {
         BString s(u"abc");
         s.trunc(-1);
         EXPECT_EQ(Text(s), u"abc");
       },
       u"BString::Failure in trunc\n"},
      {"out of bounds", [] { BString(u"ab").character(2); }, u"BString::character index out of bounds\n"},
      {"equal to null",
       [] { EXPECT_FALSE(BString(u"ab") == static_cast<const char16_t*>(nullptr)); },
       u"BString::Failure in compare (== NULL)\nBString::Failure in compare (==)\n"},
      {"plus null",
       [] { EXPECT_EQ(Text(BString(u"ab") + static_cast<const char16_t*>(nullptr)), u"ab"); },
       u"BString::Failure in + (char *) operator, NULL\n"},
      {"replace with null", [] { BString(u"ab").replace(0, 1, nullptr); }, u"BString::Failure in replace\n"},
      {"empty find", [] { BString(u"ab").findreplace(u"", u"x"); }, u"BString::Failure in findreplace\n"},
      {"null format",
       [] {
         BString s(u"x");
         s.format(nullptr);
         EXPECT_EQ(Text(s), u"<NULL>");
       },
       u"BString::BString::format (NULL, ...) is erroneous.\n"},
  };
  for (const auto& c : cases) {
    // A fresh capture per case, so each message is compared on its own.
    ce::DebugOutputCapture capture(true);
    c.misuse();
    EXPECT_EQ(capture.Text(), c.message) << c.what;
  }
}

// A negative capacity marks the header write-protected. An append is then refused with two lines
// of report, while assignment reports once and assigns all the same.
TEST(BStringLifecycle, WriteProtectedHeaderRefusesChangesWithItsMessage) {
  BString s(u"locked");
  HeaderOf(s)->record.capacity = -7;
  ce::DebugOutputCapture capture(true);
  s += u"!";
  EXPECT_EQ(Text(s), u"locked");
  EXPECT_EQ(capture.Text(), u"BString::Write protection error\nBString::Failure in concatenate\n");
  // Cleared so the next check sees only the assignment's report.
  capture.Clear();
  s = BString(u"free");
  EXPECT_EQ(capture.Text(), u"BString::Write protection error\n") << "assignment reports and assigns anyway";
  EXPECT_EQ(Text(s), u"free");
}

// A copy sharing a protected header is made private before the append. After one report the append
// goes through, into a header whose positive capacity shows it is not protected.
TEST(BStringLifecycle, SharedProtectedHeaderIsCopiedWhenMadePrivate) {
  BString s(u"locked");
  HeaderOf(s)->record.capacity = -7;
  BString copy(s);
  ce::DebugOutputCapture capture(true);
  copy += u"!";
  EXPECT_EQ(capture.Text(), u"BString::Write protection error\n") << "appending text reports the protection first";
  EXPECT_EQ(Text(copy), u"locked!");
  EXPECT_GT(CapacityOf(copy), 0);
  HeaderOf(s)->record.capacity = 7;  // lets the destructor free the buffer as usual
}

class BStringMemoryTest : public ::testing::Test {
 protected:
  // Turns forced allocation failure off, so none is left armed for later tests.
  ~BStringMemoryTest() override { lua_extras::FailAllocationAfter(0); }
};

TEST_F(BStringMemoryTest, RunningOutOfMemoryThrowsBadAllocation) {
  // With 1 the next allocation fails, and constructing from text needs one.
  lua_extras::FailAllocationAfter(1);
  EXPECT_THROW(BString(u"no memory"), std::bad_alloc);

  BString s(u"before");
  lua_extras::FailAllocationAfter(1);
  // A failed Allocate leaves neither the old text nor a header: length and capacity are both 0.
  EXPECT_THROW(s.Allocate(16), std::bad_alloc);
  EXPECT_EQ(s.length(), 0) << "the old text is gone, and no header came in its place";
  EXPECT_EQ(CapacityOf(s), 0);
}

TEST_F(BStringMemoryTest, AssignmentWithoutMemoryLeavesTheStringEmptyAndSaysSo) {
  BString s(u"before");
  ce::DebugOutputCapture capture(true);
  lua_extras::FailAllocationAfter(1);
  // A failed assignment empties the string and reports it; no exception comes out.
  s = u"after";
  EXPECT_EQ(s.length(), 0);
  EXPECT_EQ(capture.Text(), u"BString::Failure in =(const char *) operator\n");
}

TEST_F(BStringMemoryTest, GrowingWithoutMemoryKeepsTheText) {
  BString s(u"1234567");
  ce::DebugOutputCapture capture(true);
  // The growth rule falls back twice before it gives up.
  lua_extras::FailAllocationAfter(1, 3);
  // "1234567" was made with capacity 8, so two more units make nine and need a larger header. With
  // three allocations failing, the append reports and keeps the old text.
  s += u"89";
  EXPECT_EQ(Text(s), u"1234567");
  EXPECT_EQ(capture.Text(), u"BString::Failure in concatenate\n");
}

// A failed find-and-replace on a shared string still leaves it private,
// holding its old text in the room a copy gets.
struct SharedReplaceFailureCase {
  const char* what;
  std::u16string text;
  const char16_t* find;
  const char16_t* replacement;
  uint64_t failingAllocation;  // the private header is the first
  // How many allocations fail in a row, starting from that one.
  uint64_t failures;
  int32_t capacity;
};

TEST_F(BStringMemoryTest, SharedFindReplaceFailingKeepsTheTextInAPrivateString) {
  // An empty find fails before any allocation. Failing the second allocation once stops the list
  // of 100 matches from growing, and failing it twice leaves no room for the result. Each case
  // ends private with its old text, in capacities 8, 128 and 16.
  const SharedReplaceFailureCase cases[] = {
      {"empty find", u"abab", u"", u"x", 0, 0, 8},
      {"match list cannot grow", std::u16string(100, u'x'), u"x", u"yz", 2, 1, 128},
      {"no room for the result", u"abababab", u"ab", u"abcd", 2, 2, 16},
  };
  for (const auto& c : cases) {
    const BString original(c.text.c_str());
    BString edited(original);
    ce::DebugOutputCapture capture(true);
    lua_extras::FailAllocationAfter(c.failingAllocation, c.failures);
    edited.findreplace(c.find, c.replacement);
    // Turned off before the checks, so they run with allocation working.
    lua_extras::FailAllocationAfter(0);
    EXPECT_EQ(capture.Text(), u"BString::Failure in findreplace\n") << c.what;
    EXPECT_EQ(Text(edited), c.text) << c.what;
    EXPECT_EQ(CapacityOf(edited), c.capacity) << c.what;
    EXPECT_NE(HeaderOf(edited), HeaderOf(original)) << c.what;
    EXPECT_EQ(ReferencesOf(original), 1) << c.what;
  }
}

TEST_F(BStringMemoryTest, SharedFindReplaceWithoutMemoryThrowsAndStillShares) {
  const BString original(u"abab");
  BString edited(original);
  lua_extras::FailAllocationAfter(1);
  // The first allocation is the private header, so failing it throws at once and leaves edited
  // still sharing.
  EXPECT_THROW(edited.findreplace(u"ab", u"abc"), std::bad_alloc);
  EXPECT_EQ(HeaderOf(edited), HeaderOf(original));
  EXPECT_EQ(ReferencesOf(original), 2);
  EXPECT_EQ(Text(edited), u"abab");
}

TEST_F(BStringMemoryTest, SharedGrowingWithoutMemoryThrowsAndStillShares) {
  const BString more(u"defg");
  const struct {
    const char* what;
    std::function<void(BString&)> edit;
  } cases[] = {
      {"text", [](BString& s) { s += u"defg"; }},
      {"string", [&more](BString& s) { s += more; }},
      {"character", [](BString& s) { s += u'd'; }},
      {"insert", [&more](BString& s) { s.insert(1, more, u' '); }},
      {"insert characters", [](BString& s) { s.insertchrs(1, 4, u'-'); }},
  };
  // A fresh pair per case, so the count checked belongs to that case.
  for (const auto& c : cases) {
    const BString original(u"abc");
    BString edited(original);
    lua_extras::FailAllocationAfter(1);
    EXPECT_THROW(c.edit(edited), std::bad_alloc) << c.what;
    lua_extras::FailAllocationAfter(0);
    EXPECT_EQ(HeaderOf(edited), HeaderOf(original)) << c.what;
    EXPECT_EQ(ReferencesOf(original), 2) << c.what;
    EXPECT_EQ(Text(edited), u"abc") << c.what;
  }
}

TEST(BStringLifecycle, CopiesCrossThreadsSafely) {
  const BString shared(u"posted with a callback");
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // Copies, assigns and now and then edits copies of the one shared string. The edits make
    // copies private, and each copy is destroyed within its iteration.
    threads.emplace_back([&shared] {
      for (int i = 0; i < 20000; ++i) {
        BString copy(shared);
        BString other;
        other = copy;
        if (i % 100 == 0) copy += u'!';
        if (i % 100 == 50) copy.findreplace(u"callback", u"call");
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // All copies are gone, so the count must be back to 1, and no edit may have reached the shared
  // text.
  EXPECT_EQ(ReferencesOf(shared), 1);
  EXPECT_EQ(Text(shared), u"posted with a callback");
}

// The blocks of short strings are kept by the thread that frees them, which
// need not be the one that made them, and are reused there. Each round every
// thread makes a batch, short and long texts mixed, then checks and frees the
// batch its neighbour made while making and freeing strings of its own.
TEST(BStringLifecycle, StringsFreedOnAnotherThreadLeaveEveryTextIntact) {
  constexpr int kThreads = 6;
  constexpr int kRounds = 200;
  constexpr int kBatch = 100;
  // Texts differ by thread in their fill unit and by item and round in their first two units, so a
  // damaged or swapped string shows up.
  const auto textOf = [](int thread, int round, int item) {
    // 3 to 48 units: both sides of both block sizes that are kept.
    std::u16string text(static_cast<size_t>(3 + (round + item) % 46), u'a' + static_cast<char16_t>(thread));
    text[0] = u'0' + static_cast<char16_t>(item % 10);
    text[1] = u'0' + static_cast<char16_t>(round % 10);
    return text;
  };
  std::vector<std::vector<BString>> batches(kThreads);
  std::barrier roundEnd(kThreads);
  std::vector<int> damaged(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Each thread reads and frees the batch of the next one, in a ring.
      const int neighbour = (t + 1) % kThreads;
      for (int round = 0; round < kRounds; ++round) {
        for (int item = 0; item < kBatch; ++item) batches[t].emplace_back(textOf(t, round, item).c_str());
        // Every batch is complete before any thread starts on its neighbour's.
        roundEnd.arrive_and_wait();
        for (int item = 0; item < kBatch; ++item) {
          // Made while the neighbour's strings are being freed on this thread, so reused blocks
          // are exercised too.
          const BString own(textOf(t, round, item).c_str());
          if (Text(own) != textOf(t, round, item)) ++damaged[t];
          if (Text(batches[neighbour][item]) != textOf(neighbour, round, item)) ++damaged[t];
        }
        // Frees, on this thread, the strings its neighbour made.
        batches[neighbour].clear();
        // Keeps each thread from refilling its batch until the thread before it in the ring has
        // cleared it.
        roundEnd.arrive_and_wait();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // Each thread counts the damaged texts it saw, and every count must be zero.
  EXPECT_EQ(damaged, std::vector<int>(kThreads, 0));
}

}  // namespace
