#include "foundation/xml/xml_nesting.h"

#include <cstring>

#include <rapidxml/rapidxml.hpp>

namespace zentrix {

namespace {

// The parser's own character classes, so that scan and parse cannot disagree
// about where a name ends.
using Tables = rapidxml::internal::lookup_tables<0>;

bool IsWhiteSpace(char c) { return Tables::lookup_whitespace[static_cast<unsigned char>(c)] != 0; }
bool IsNodeName(char c) { return Tables::lookup_node_name[static_cast<unsigned char>(c)] != 0; }
bool IsAttributeName(char c) { return Tables::lookup_attribute_name[static_cast<unsigned char>(c)] != 0; }

void SkipWhiteSpace(const char*& p) {
  while (IsWhiteSpace(*p)) ++p;
}

// Moves past the terminator; false at the end of the text.
bool SkipPast(const char*& p, const char* terminator) {
  const char* found = std::strstr(p, terminator);
  if (found == nullptr) return false;
  p = found + std::strlen(terminator);
  return true;
}

bool SkipDoctype(const char*& p) {
  while (*p != '>') {
    if (*p == '\0') return false;
    if (*p == '[') {
      ++p;
      for (int brackets = 1; brackets > 0; ++p) {
        if (*p == '\0') return false;
        if (*p == '[') ++brackets;
        if (*p == ']') --brackets;
      }
    } else {
      ++p;
    }
  }
  ++p;
  return true;
}

// After "<!": a comment, CDATA, a DOCTYPE or another declaration, none of
// which holds elements.
bool SkipDeclaration(const char*& p) {
  if (std::strncmp(p, "--", 2) == 0) return SkipPast(p += 2, "-->");
  if (std::strncmp(p, "[CDATA[", 7) == 0) return SkipPast(p += 7, "]]>");
  if (std::strncmp(p, "DOCTYPE", 7) == 0 && IsWhiteSpace(p[7])) return SkipDoctype(p += 8);
  return SkipPast(p, ">");
}

// After "<name": the attributes and the end of the start tag. `opens` tells
// whether the element has contents ('>') rather than none ("/>").
bool SkipStartTagRest(const char*& p, bool& opens) {
  SkipWhiteSpace(p);
  while (IsAttributeName(*p)) {
    while (IsAttributeName(*p)) ++p;
    SkipWhiteSpace(p);
    if (*p++ != '=') return false;
    SkipWhiteSpace(p);
    const char quote = *p;
    if (quote != '"' && quote != '\'') return false;
    const char* end = std::strchr(p + 1, quote);
    if (end == nullptr) return false;
    p = end + 1;
    SkipWhiteSpace(p);
  }
  if (*p == '>') {
    ++p;
    opens = true;
    return true;
  }
  if (p[0] == '/' && p[1] == '>') {
    p += 2;
    opens = false;
    return true;
  }
  return false;
}

// After '<' inside or outside an element: one node, and the depth it leaves.
// An element past the limit stops the scan with `tooDeep` set.
bool ScanNode(const char*& p, int& depth, int limit, bool& tooDeep) {
  if (*p == '?') return SkipPast(++p, "?>");
  if (*p == '!') return SkipDeclaration(++p);
  const char* name = p;
  while (IsNodeName(*p)) ++p;
  if (p == name) return false;
  if (depth + 1 > limit) {
    tooDeep = true;
    return false;
  }
  bool opens = false;
  if (!SkipStartTagRest(p, opens)) return false;
  if (opens) ++depth;
  return true;
}

// After "</": the end tag.
bool ScanEndTag(const char*& p) {
  while (IsNodeName(*p)) ++p;
  SkipWhiteSpace(p);
  return *p++ == '>';
}

}  // namespace

XmlNesting XmlNestingOf(const char* text, int limit) {
  const char* p = text;
  if (std::strncmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;
  int depth = 0;
  bool tooDeep = false;
  while (true) {
    SkipWhiteSpace(p);
    if (depth == 0) {
      if (*p == '\0') return XmlNesting::kWithin;
      if (*p != '<') return XmlNesting::kUnreadable;
    } else {
      // Text runs to the next '<'; entities never hide one.
      while (*p != '<' && *p != '\0') ++p;
      if (*p == '\0') return XmlNesting::kUnreadable;
      if (p[1] == '/') {
        p += 2;
        if (!ScanEndTag(p)) return XmlNesting::kUnreadable;
        --depth;
        continue;
      }
    }
    ++p;
    if (!ScanNode(p, depth, limit, tooDeep)) return tooDeep ? XmlNesting::kTooDeep : XmlNesting::kUnreadable;
  }
}

}  // namespace zentrix
