// The suggestion server's reply: a JSON array whose element 1 is an array of
// suggestions, each an array whose element 0 is the suggestion's text, as in
// ["typed",[["one"],["two"]]]. A reply cut short (the worker reads at most
// 2047 bytes) keeps every suggestion whose array closed before the cut.
#pragma once

#include <string_view>
#include <vector>

#include "foundation/strings/bstring.h"

namespace Velora::Services::google_suggestion {

enum class ReplyShape {
  Suggestions,  // element 1 held suggestions (texts may still be empty when none was whole)
  EmptyResult,  // an empty reply, or element 1 an empty array
  ErrorFormat,  // not an array of at least two elements, or element 1 not an array
};

struct SuggestionReply {
  ReplyShape shape = ReplyShape::ErrorFormat;
  std::vector<Velora::string> texts;
};

// Entries that are not arrays, and entries whose element 0 is not a text,
// are passed over.
SuggestionReply ParseSuggestionReply(std::string_view utf8);

}  // namespace Velora::Services::google_suggestion
