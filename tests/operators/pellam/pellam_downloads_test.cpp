// The downloads catalogue against the fake operator library: what the
// wrapper asks of it, and what it answers without it.
#include "operators/pellam/pellam_downloads_wrapper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/operators/pellam/companion_fixture.h"

namespace {

using Velora::Operators::Pellam::PellamCategory;
using Velora::Operators::Pellam::PellamDownloadsWrapper;
using Strings = std::vector<std::string>;

class PellamDownloadsTest : public velora::testing::PellamCompanionTest {
 protected:
  // The journal lines that start with "companion downloads", in the order they were written.
  static Strings Calls() { return Journal("companion downloads"); }
  // The calls after `create`, which every test makes first.
  static Strings CallsAfterCreate() {
    Strings calls = Calls();
    if (!calls.empty() && calls.front() == "companion downloads create") calls.erase(calls.begin());
    return calls;
  }

  // Builds a std::string from the elements of the Velora string's view, one by one.
  static std::string Text(const Velora::string& text) { return std::string(text.view().begin(), text.view().end()); }

  // Asks for a fresh list each time and collects the names by index.
  static Strings Names(PellamDownloadsWrapper& wrapper) {
    Strings names;
    const auto categories = wrapper.GetCategories();
    for (uint32_t i = 0; i < categories->GetCount(); ++i) {
      names.push_back(Text(categories->GetItem(i)->GetCategoryName()));
    }
    return names;
  }
};

// Without a library, and with one that will not make its object, nothing
// but create is called and every answer is the empty one.
TEST_F(PellamDownloadsTest, WithoutTheLibraryOrItsObjectEveryAnswerIsEmpty) {
  const struct {
    const char* what;
    bool installed;
    Strings calls;
  } cases[] = {
      {"no library", false, {}},
      {"create refused", true, {"companion downloads create"}},
  };
  // Data is written to the settings key so that empty answers cannot come from missing data.
  // CreateFails makes an installed library refuse to make its object.
  SetText(kDownloads, u"Categories", u"Games|g.png|1");
  SetNumber(kDownloads, u"NewContent", 1);
  SetNumber(kDownloads, u"CreateFails", 1);
  for (const auto& [what, installed, calls] : cases) {
    // The absent case has to run first, because nothing here takes the companion away again.
    if (installed) AddCompanion("downloads");
    {
      PellamDownloadsWrapper wrapper;
      PellamCategory category;
      EXPECT_EQ(wrapper.GetCategoryCount(), 0) << what;
      EXPECT_EQ(wrapper.GetCategories()->GetCount(), 0u) << what;
      EXPECT_FALSE(wrapper.NewContentAvailable()) << what;
      EXPECT_FALSE(wrapper.UpdateNow()) << what;
      EXPECT_FALSE(wrapper.LaunchSettings()) << what;
      EXPECT_FALSE(wrapper.LaunchAbout()) << what;
      EXPECT_FALSE(wrapper.LaunchCategory(category)) << what;
      EXPECT_FALSE(wrapper.SetNextThumbnail(category)) << what;
      EXPECT_FALSE(wrapper.LaunchCurrentThumbnail(category)) << what;
      EXPECT_FALSE(wrapper.GetNextThumbnail(category)) << what;
    }
    EXPECT_EQ(Calls(), calls) << what;
  }
}

TEST_F(PellamDownloadsTest, NewContentIsAcceptedOnlyWhenTheLibraryAnswersThatThereIsSome) {
  AddCompanion("downloads");
  const struct {
    DWORD stored;
    bool answer;
    Strings calls;
  } cases[] = {
      {1, true, {"companion downloads newContentAvailable", "companion downloads acceptNewContent"}},
      {0, false, {"companion downloads newContentAvailable"}},
  };
  for (const auto& [stored, answer, calls] : cases) {
    SetNumber(kDownloads, u"NewContent", stored);
    // Counted before the wrapper is made; the +1 below skips the create that its constructor
    // journals.
    const size_t before = Calls().size();
    PellamDownloadsWrapper wrapper;
    EXPECT_EQ(wrapper.NewContentAvailable(), answer) << stored;
    const Strings all = Calls();
    // An answer of 1 makes the wrapper accept the new content; 0 means only the question is asked.
    EXPECT_EQ(Strings(all.begin() + static_cast<long>(before) + 1, all.end()), calls) << stored;
  }
}

TEST_F(PellamDownloadsTest, TheCategoriesComeInTheLibrarysOrderWithNoThumbnailAndNullTextsEmpty) {
  AddCompanion("downloads");
  // Each category is given as name, icon and id separated by '|', and categories are separated by
  // ';'. An empty name or icon comes back as "", and ids keep their sign and INT32_MAX.
  SetText(kDownloads, u"Categories", u"Games|g.png|7;|t.png|-3;Music||2147483647");
  PellamDownloadsWrapper wrapper;
  EXPECT_EQ(wrapper.GetCategoryCount(), 3);
  const auto categories = wrapper.GetCategories();
  const struct {
    std::string name;
    std::string icon;
    int32_t id;
  } expected[] = {{"Games", "g.png", 7}, {"", "t.png", -3}, {"Music", "", 2147483647}};
  ASSERT_EQ(categories->GetCount(), std::size(expected));
  for (uint32_t i = 0; i < std::size(expected); ++i) {
    const PellamCategory& category = *categories->GetItem(i);
    EXPECT_EQ(Text(category.GetCategoryName()), expected[i].name) << i;
    EXPECT_EQ(Text(category.GetCategoryIcon()), expected[i].icon) << i;
    EXPECT_EQ(category.GetCategoryId(), expected[i].id) << i;
    EXPECT_EQ(Text(category.GetThumbnailIcon()), "") << i;
    EXPECT_EQ(Text(category.GetThumbnailTitle()), "") << i;
    EXPECT_EQ(Text(category.GetThumbnailCopyright()), "") << i;
    EXPECT_FALSE(category.GetThubmnailIsNew()) << i;
  }
  // Index 3 is one past the three categories and gives nullptr rather than an item.
  EXPECT_EQ(categories->GetItem(3), nullptr);
}

TEST_F(PellamDownloadsTest, EachListOfCategoriesStartsFromTheFirstAndStandsOnItsOwn) {
  AddCompanion("downloads");
  SetText(kDownloads, u"Categories", u"A|a|1;B|b|2");
  PellamDownloadsWrapper wrapper;
  const auto first = wrapper.GetCategories();
  const auto second = wrapper.GetCategories();
  // Each call builds its own list, so the lists do not share items.
  ASSERT_NE(first.get(), second.get());
  ASSERT_EQ(second->GetCount(), 2u);
  EXPECT_EQ(Text(second->GetItem(0)->GetCategoryName()), "A");
  SetText(kDownloads, u"Thumbnails.1", u"i|t|c|1");
  ASSERT_TRUE(wrapper.GetNextThumbnail(*first->GetItem(0)));
  EXPECT_EQ(Text(first->GetItem(0)->GetThumbnailTitle()), "t");
  // Filling the first list's item leaves the same category in the second list untouched.
  EXPECT_EQ(Text(second->GetItem(0)->GetThumbnailTitle()), "");
  // A third list still starts at "A".
  EXPECT_EQ(Names(wrapper), (Strings{"A", "B"}));
}

TEST_F(PellamDownloadsTest, AThumbnailIsTakenOnlyWhenTheLibraryAnswersExactlyOne) {
  AddCompanion("downloads");
  // The library hands these out in turn, and starts over after the third.
  SetText(kDownloads, u"Thumbnails.4", u"one.png|One|(c) 1|1;two.png|Two|(c) 2|0;three.png|Three|(c) 3|1");
  PellamDownloadsWrapper wrapper;
  PellamCategory category(Velora::string(u"Clips"), Velora::string(u"c.png"), 4);
  // Each step fetches the library's next thumbnail; only an answer of 1 keeps it.
  const struct {
    DWORD answer;
    bool result;
    std::string title;
    bool isNew;
  } steps[] = {
      {0, false, "", false},    // "One" refused
      {1, true, "Two", false},  // taken
      {2, true, "Two", false},  // true, but not 1: "Three" is not taken
      {1, true, "One", true},   // the library starts over
      {0, false, "One", true},  // a failure keeps the last one taken
  };
  for (const auto& [answer, result, title, isNew] : steps) {
    SetNumber(kDownloads, u"ThumbnailAnswer", answer);
    EXPECT_EQ(wrapper.GetNextThumbnail(category), result) << answer << " " << title;
    EXPECT_EQ(Text(category.GetThumbnailTitle()), title) << answer;
    EXPECT_EQ(category.GetThubmnailIsNew(), isNew) << answer << " " << title;
  }
  EXPECT_EQ(Text(category.GetThumbnailIcon()), "one.png");
  EXPECT_EQ(Text(category.GetThumbnailCopyright()), "(c) 1");
}

TEST_F(PellamDownloadsTest, TheCategoryCallsPassTheCategorysIdAndTheLibrarysAnswer) {
  AddCompanion("downloads");
  PellamDownloadsWrapper wrapper;
  PellamCategory category(Velora::string(u"Clips"), Velora::string(u"c.png"), -12);
  const struct {
    bool (PellamDownloadsWrapper::*call)(PellamCategory&);
    std::string line;
  } calls[] = {
      {&PellamDownloadsWrapper::LaunchCategory, "companion downloads launchCategory -12"},
      {&PellamDownloadsWrapper::SetNextThumbnail, "companion downloads setNextThumbnail -12"},
      {&PellamDownloadsWrapper::LaunchCurrentThumbnail, "companion downloads actionCurrentThumbnail -12"},
  };
  const struct {
    bool (PellamDownloadsWrapper::*call)();
    std::string line;
  } plainCalls[] = {
      {&PellamDownloadsWrapper::UpdateNow, "companion downloads updateNow"},
      {&PellamDownloadsWrapper::LaunchSettings, "companion downloads launchSettings"},
      {&PellamDownloadsWrapper::LaunchAbout, "companion downloads launchAbout"},
  };
  // The same wrapper and category are used for every answer, so the answer is read on each call.
  // Both 1 and 5 give true.
  for (const DWORD answer : {1u, 0u, 5u}) {
    SetNumber(kDownloads, u"Answer", answer);
    for (const auto& [call, line] : calls) {
      EXPECT_EQ((wrapper.*call)(category), answer != 0) << line;
      // The category's id, -12, is passed as it is, sign included.
      EXPECT_EQ(Calls().back(), line);
    }
    for (const auto& [call, line] : plainCalls) {
      EXPECT_EQ((wrapper.*call)(), answer != 0) << line;
      EXPECT_EQ(Calls().back(), line);
    }
  }
}

TEST_F(PellamDownloadsTest, ALibraryThatNeverEndsItsListGivesAThousandCategories) {
  AddCompanion("downloads");
  SetText(kDownloads, u"Categories", u"A|a|1;B|b|2;C|c|3");
  SetNumber(kDownloads, u"Endless", 1);
  PellamDownloadsWrapper wrapper;
  const auto categories = wrapper.GetCategories();
  ASSERT_EQ(categories->GetCount(), PellamDownloadsWrapper::kMaxCategories);
  // The library repeats A, B, C without end. Item 999 is the thousandth, and 999 = 3 × 333, so it
  // is "A" again.
  EXPECT_EQ(Text(categories->GetItem(999)->GetCategoryName()), "A");
}

TEST_F(PellamDownloadsTest, TheLibrarysObjectIsMadeByCreateAndFreedByDestroy) {
  AddCompanion("downloads");
  { PellamDownloadsWrapper wrapper; }
  // Making the wrapper calls create and ending it calls destroy, with nothing in between.
  EXPECT_EQ(Calls(), (Strings{"companion downloads create", "companion downloads destroy"}));
}

}  // namespace
