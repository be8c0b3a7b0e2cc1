// The parser descends once per nested element, on the thread's stack, so a
// hostile file of a million "<a>" would overflow it. The text is scanned
// first, without recursion, and refused when it nests too deep.
#pragma once

namespace zentrix {

// Configuration and data files nest a few levels; 256 leaves room for any of
// them while keeping the parser's recursion (three frames a level, larger in
// sanitizer builds) far below the smallest thread stack the program uses.
inline constexpr int kMaxXmlNesting = 256;

enum class XmlNesting {
  kWithin,
  // An element lies deeper than the limit.
  kTooDeep,
  // Text the scan cannot follow, every element before it within the limit:
  // the parser would reject it too, before it descends any deeper.
  kUnreadable,
};

// Follows the parser's own grammar over the NUL-terminated UTF-8 text and
// tells whether no element lies deeper than `limit` (the root is level 1).
XmlNesting XmlNestingOf(const char* text, int limit);

// Within the limit and readable.
inline bool XmlNestsWithin(const char* text, int limit) { return XmlNestingOf(text, limit) == XmlNesting::kWithin; }

}  // namespace zentrix
