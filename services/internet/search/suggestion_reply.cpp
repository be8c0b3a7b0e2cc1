/*
 * Parses the suggestion server's JSON reply with a SAX reader that counts elements at each nesting
 * depth rather than building a tree, so a reply cut short still gives up the suggestions that
 * closed before the cut. The reader tracks which top-level element is open, whether element 1 is
 * an array, and the first scalar of each suggestion array. A text is kept only when its array
 * closes. Result then picks the shape from what was seen.
 */
#include "services/internet/search/suggestion_reply.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "platform/ce/text.h"

namespace Velora::Services::google_suggestion {
namespace {

// Follows the reply's nesting: depth 1 is the top array, depth 2 the list
// of suggestions (when element 1 is an array), depth 3 one suggestion.
class ReplyReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  SuggestionReply Result() const {
    SuggestionReply reply;
    // Without a top-level array of at least two elements whose element 1 is an array, the default
    // ErrorFormat reply with no texts is returned.
    if (!topIsArray_ || topElements_ < 2 || !listIsArray_) return reply;
    // ["q",[]] leaves listElements_ at 0 and gives EmptyResult. ["q",[["a"]]] gives Suggestions
    // holding "a".
    reply.shape = listElements_ == 0 ? ReplyShape::EmptyResult : ReplyShape::Suggestions;
    reply.texts = texts_;
    return reply;
  }

  bool null() override { return Scalar(std::nullopt); }
  bool boolean(bool) override { return Scalar(std::nullopt); }
  bool number_integer(number_integer_t) override { return Scalar(std::nullopt); }
  bool number_unsigned(number_unsigned_t) override { return Scalar(std::nullopt); }
  bool number_float(number_float_t, const string_t&) override { return Scalar(std::nullopt); }
  bool string(string_t& value) override { return Scalar(value); }
  bool binary(binary_t&) override { return Scalar(std::nullopt); }

  bool start_object(std::size_t) override {
    ElementBegins(false);
    ++depth_;
    return true;
  }
  bool end_object() override {
    --depth_;
    return true;
  }
  bool start_array(std::size_t) override {
    ElementBegins(true);
    ++depth_;
    // Entering a suggestion array forgets the previous suggestion's text, so an array with no
    // leading string adds nothing.
    if (InList(depth_)) current_.reset();
    return true;
  }
  bool end_array() override {
    // A text joins the list only when its suggestion array closes, so one cut off by the end of
    // the input is never added.
    if (InList(depth_) && current_) texts_.push_back(*current_);
    --depth_;
    return true;
  }
  bool key(string_t&) override { return true; }
  // Returning false stops the parse at the error. What was gathered up to that point stays for
  // Result.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  // Depth `depth` is one suggestion's array inside element 1.
  bool InList(int depth) const { return depth == 3 && listIsArray_ && inElementOne_; }

  // A value begins at the current depth (before it is entered).
  void ElementBegins(bool isArray) {
    if (depth_ == 0) {
      topIsArray_ = isArray;
    } else if (depth_ == 1) {
      // topElements_ counts the top-level elements already begun, so it is 1 exactly when element
      // 1, the suggestion list, begins.
      inElementOne_ = topElements_ == 1;
      if (inElementOne_) listIsArray_ = isArray;
      ++topElements_;
    } else if (depth_ == 2 && inElementOne_ && listIsArray_) {
      ++listElements_;
    } else if (InList(depth_)) {
      ++suggestionElements_;
    }
    // Each value at depth 2 starts a fresh count of a suggestion's elements.
    if (depth_ == 2) suggestionElements_ = 0;
  }

  bool Scalar(const std::optional<std::string>& text) {
    // This is tested before ElementBegins counts the value, so only element 0 of a suggestion
    // array can supply its text. The "b" of ["a","b"] is ignored.
    const bool firstOfSuggestion = InList(depth_) && suggestionElements_ == 0;
    ElementBegins(false);
    if (firstOfSuggestion && text) {
      const std::u16string units = ce::Utf8ToUtf16(*text);
      current_ = Velora::string(units.c_str(), static_cast<int32_t>(units.size()));
    }
    return true;
  }

  int depth_ = 0;
  bool topIsArray_ = false;
  int topElements_ = 0;
  bool inElementOne_ = false;
  bool listIsArray_ = false;
  int listElements_ = 0;
  int suggestionElements_ = 0;
  std::optional<Velora::string> current_;
  std::vector<Velora::string> texts_;
};

}  // namespace

SuggestionReply ParseSuggestionReply(std::string_view utf8) {
  // An empty input counts as an empty result rather than a format error, and it is not parsed.
  if (utf8.empty()) return SuggestionReply{ReplyShape::EmptyResult, {}};
  ReplyReader reader;
  nlohmann::json::sax_parse(utf8.begin(), utf8.end(), &reader, nlohmann::json::input_format_t::json, false);
  return reader.Result();
}

}  // namespace Velora::Services::google_suggestion
