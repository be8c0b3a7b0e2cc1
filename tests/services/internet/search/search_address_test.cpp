/*
 * Checks SearchAddress, which appends three things to a result-page address: the escaped text as
 * q, an aq mark for how the text was chosen, and oq with the escaped last query. Each case starts
 * from one list of two history words and two suggestions. It then changes the chosen index, the
 * suggest switch, the failure count or the query.
 */
#include "services/internet/search/search_address.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Velora::Services::google_suggestion::SearchAddress;
using Velora::Services::google_suggestion::SearchContext;

constexpr char16_t kPage[] = u"https://s.invalid/m/search?v=1.0";

// The list: two history words, then two suggestions.
SearchContext Shown(int32_t index, bool suggestOn = true, uint32_t failures = 0) {
  SearchContext context;
  context.suggestOn = suggestOn;
  context.serverFailures = failures;
  context.index = index;
  for (const char16_t* word : {u"rain", u"rainbow", u"rain radar", u"Rain Man"}) context.list.emplace_back(word);
  context.historyCount = 2;
  context.suggestionCount = 2;
  context.queryText = Velora::string(u"rai n&x");
  return context;
}

struct AddressCase {
  const char* name;
  std::u16string text;
  SearchContext context;
  std::u16string address;
};

class SearchAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(SearchAddressTest, BuildsTheResultPageAddress) {
  EXPECT_EQ(SearchAddress(Velora::string(kPage), Velora::string(GetParam().text.c_str()), GetParam().context),
            GetParam().address);
}

constexpr char16_t kOq[] = u"&oq=rai%20n%26x";

SearchContext WithoutSuggestions() {
  SearchContext context = Shown(0);
  context.suggestionCount = 0;
  context.list.resize(2);
  return context;
}

SearchContext WithoutQuery() {
  SearchContext context = Shown(-1);
  context.queryText = Velora::string();
  return context;
}

// Typed text (-1) gives f, and a history row gives h. A suggestion gives its place among the
// suggestions, so row 3 gives 1 and row 2 gives 0. The row's word must equal the text ignoring
// case, or no aq is added. Any server failure gives o. Suggestions off give x and drop oq, as do
// no suggestions or no query text. Typed &, =, #, ? and + are escaped inside q.
INSTANTIATE_TEST_SUITE_P(
    Choices, SearchAddressTest,
    ::testing::Values(
        AddressCase{"TypedIsF", u"rai", Shown(-1), std::u16string(kPage) + u"&q=rai&aq=f" + kOq},
        AddressCase{"HistoryWordIsH", u"RAINBOW", Shown(1), std::u16string(kPage) + u"&q=RAINBOW&aq=h" + kOq},
        AddressCase{
            "SuggestionIsItsPosition", u"rain man", Shown(3), std::u16string(kPage) + u"&q=rain%20man&aq=1" + kOq},
        AddressCase{
            "FirstSuggestionIsZero", u"rain radar", Shown(2), std::u16string(kPage) + u"&q=rain%20radar&aq=0" + kOq},
        AddressCase{"ChosenButNotInTheListHasNoAq", u"snow", Shown(0), std::u16string(kPage) + u"&q=snow" + kOq},
        AddressCase{"ServerFailingIsO", u"rain", Shown(0, true, 1), std::u16string(kPage) + u"&q=rain&aq=o" + kOq},
        AddressCase{"SuggestionsOffIsX", u"rain", Shown(-1, false), std::u16string(kPage) + u"&q=rain&aq=x"},
        AddressCase{"NoSuggestionsNoOq", u"rain", WithoutSuggestions(), std::u16string(kPage) + u"&q=rain&aq=h"},
        AddressCase{"NoQueryTextNoOq", u"x", WithoutQuery(), std::u16string(kPage) + u"&q=x&aq=f"},
        AddressCase{"TypedDelimitersAddNoParameter",
                    u"a&aq=h#b?c=d+e",
                    Shown(-1),
                    std::u16string(kPage) + u"&q=a%26aq%3Dh%23b%3Fc%3Dd%2Be&aq=f" + kOq}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
