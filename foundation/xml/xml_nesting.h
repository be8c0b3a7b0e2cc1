// The parser descends once per nested element, on the thread's stack, so a
// hostile file of a million "<a>" would overflow it. The text is scanned
// first, without recursion, and refused when it nests too deep.
#pragma once

namespace zentrix {

// Configuration and data files nest a few levels; 256 leaves room for any of
// them while keeping the parser's recursion (three frames a level, larger in
// sanitizer builds) far below the smallest thread stack the program uses.
inline constexpr int kMaxXmlNesting = 256;

// Follows the parser's own grammar over the NUL-terminated UTF-8 text and
// answers whether no element lies deeper than `limit` (the root is level 1).
// Text the scan cannot follow is refused too: the parser would reject it.
bool XmlNestsWithin(const char* text, int limit);

}  // namespace zentrix
