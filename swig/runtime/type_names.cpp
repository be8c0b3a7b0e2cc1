/*
 * Builds the two names a type record carries from a native C++ type as the declarations write it,
 * and splits a display name into its "|"-separated alternatives. Each function makes one pass over
 * its input and shares no state.
 */
#include "swig/runtime/type_names.h"

namespace velora::swig {

std::string MangledName(std::string_view native) {
  std::string mangled = "_p_";
  for (size_t i = 0; i < native.size(); ++i) {
    const char c = native[i];
    // A "::" pair becomes "__" and the loop skips its second colon. A lone ':' is copied
    // unchanged.
    if (c == ':' && i + 1 < native.size() && native[i + 1] == ':') {
      mangled += "__";
      ++i;
    } else if (c == '<') {
      mangled += 'T';
    } else if (c == '>') {
      mangled += "_t";
    } else if (c == ',') {
      mangled += '_';
    } else if (c != ' ') {
      mangled += c;
    }
  }
  return mangled;
}

std::string DisplayName(std::string_view native) {
  std::string display;
  const auto dropTrailingBlanks = [&display] {
    while (!display.empty() && display.back() == ' ') display.pop_back();
  };
  bool droppingBlanks = true;  // blanks at the start and after "<" or "," are dropped
  for (const char c : native) {
    if (c == ' ' && droppingBlanks) continue;
    if (c == ',' || c == '>') dropTrailingBlanks();
    if (c == '>') display += ' ';
    display += c;
    droppingBlanks = c == '<' || c == ',';
  }
  dropTrailingBlanks();
  return display + " *";
}

std::vector<std::string_view> Alternatives(std::string_view display) {
  std::vector<std::string_view> alternatives;
  for (;;) {
    const size_t bar = display.find('|');
    alternatives.push_back(display.substr(0, bar));
    // With no "|" left, substr(0, npos) takes the rest, so a name without a bar yields one
    // element: the whole text.
    if (bar == std::string_view::npos) return alternatives;
    display.remove_prefix(bar + 1);
  }
}

}  // namespace velora::swig
