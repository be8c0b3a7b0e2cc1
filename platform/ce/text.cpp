/*
 * Converts text between UTF-8 and UTF-16 one code point at a time: the plain forms put U+FFFD for
 * each malformed sequence or lone surrogate and go on, while the Try forms and DecodeUtf8Into stop
 * at the first. It also cuts UTF-8 without splitting a sequence, folds ASCII case and escapes text
 * onto one line.
 */
#include "platform/ce/text.h"

#include <algorithm>
#include <cstdint>

namespace ce {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at `i`; answers false (and skips one byte) on a
// malformed sequence, an overlong form, a surrogate or a value above U+10FFFF.
bool DecodeUtf8(std::string_view in, size_t& i, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(in[i]);
  if (b0 < 0x80) {
    cp = b0;
    ++i;
    return true;
  }
  int extra;
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1, min = 0x80, cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, min = 0x800, cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, min = 0x10000, cp = b0 & 0x07;
  } else {
    // Not a lead byte (a stray continuation, or 0xF8 and above): only this byte is skipped, so
    // decoding resumes at the next one.
    ++i;
    return false;
  }
  // The last continuation is at i + extra, which must lie inside `in`: a three-byte lead at 4 of 6
  // bytes needs index 6, so it fails.
  if (i + extra >= in.size()) {
    ++i;
    return false;
  }
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(in[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return false;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // The per-length minimum rejects overlong forms: C0 80 builds 0, below the minimum 0x80.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return false;
  }
  i += extra + 1;
  return true;
}

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    // For U+1F600, the subtraction leaves 0xF600, giving 0xD800 + 0x3D and 0xDC00 + 0x200, the
    // pair D83D DE00.
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

// Given only code points from DecodeUtf16 or U+FFFD, so none is above 0x10FFFF.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Decodes one code point of UTF-16 at `i`; a lone surrogate answers false.
bool DecodeUtf16(std::u16string_view in, size_t& i, char32_t& cp) {
  const char16_t u = in[i++];
  if (u < 0xD800 || u > 0xDFFF) {
    cp = u;
    return true;
  }
  // A high surrogate takes the next unit only when that is a low one; otherwise `i` has already
  // moved past this single unit.
  if (u <= 0xDBFF && i < in.size() && in[i] >= 0xDC00 && in[i] <= 0xDFFF) {
    cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (in[i++] - 0xDC00);
    return true;
  }
  return false;
}

bool IsContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 0x80) {
      out.push_back(byte);
      ++i;
      continue;
    }
    char32_t cp;
    // Each bad byte that DecodeUtf8 skips becomes its own U+FFFD.
    AppendUtf16(out, DecodeUtf8(utf8, i, cp) ? cp : kReplacement);
  }
  return out;
}

std::optional<std::u16string> TryUtf8ToUtf16(std::string_view utf8) {
  // One unit per input byte is enough: one to three bytes write one unit, and four write two.
  std::u16string out(utf8.size(), u'\0');
  const int64_t units = DecodeUtf8Into(utf8, out.data());
  if (units < 0) return std::nullopt;
  out.resize(static_cast<size_t>(units));
  return out;
}

// `out` must hold utf8.size() units; answers the number of units written, or -1 at the first bad
// sequence, with the units before it already written.
int64_t DecodeUtf8Into(std::string_view utf8, char16_t* out) {
  char16_t* const start = out;
  for (size_t i = 0; i < utf8.size();) {
    // Most text is ASCII: one byte, one unit.
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 0x80) {
      *out++ = byte;
      ++i;
      continue;
    }
    char32_t cp;
    if (!DecodeUtf8(utf8, i, cp)) return -1;
    if (cp < 0x10000) {
      *out++ = static_cast<char16_t>(cp);
    } else {
      cp -= 0x10000;
      *out++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
  }
  return out - start;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size();) {
    char32_t cp;
    AppendUtf8(out, DecodeUtf16(utf16, i, cp) ? cp : kReplacement);
  }
  return out;
}

std::optional<std::string> TryUtf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size();) {
    char32_t cp;
    if (!DecodeUtf16(utf16, i, cp)) return std::nullopt;
    AppendUtf8(out, cp);
  }
  return out;
}

size_t Utf8CutLength(std::string_view utf8, size_t limit) {
  // Answers limit, or the start of the sequence that the byte at limit continues: for C3 A9 after
  // one ASCII byte, a limit of 2 cuts at 1.
  if (limit >= utf8.size() || !IsContinuation(utf8[limit])) return std::min(limit, utf8.size());
  // A sequence is at most four bytes: its lead byte is at most three back.
  for (size_t k = limit; k > 0 && limit - k < 3;) {
    --k;
    if (static_cast<unsigned char>(utf8[k]) >= 0xC0) return k;
    // An ASCII byte before any lead leaves the continuation stray, so the cut stays at limit.
    if (!IsContinuation(utf8[k])) return limit;
  }
  return limit;
}

size_t TextLength(const char16_t* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

char16_t FoldAscii(char16_t unit) { return (unit >= u'A' && unit <= u'Z') ? static_cast<char16_t>(unit + 32) : unit; }

std::u16string FoldAscii(std::u16string_view text) {
  std::u16string out(text);
  for (auto& u : out) u = FoldAscii(u);
  return out;
}

// Only A to Z fold, so letters beyond ASCII must match exactly.
bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

std::u16string EscapedOnOneLine(std::u16string_view text) {
  std::u16string escaped;
  for (const char16_t unit : text) {
    switch (unit) {
      // Backslashes are doubled so that a backslash followed by n in the text stays apart from an
      // escaped line break.
      case u'\\': escaped += u"\\\\"; break;
      case u'\t': escaped += u"\\t"; break;
      case u'\r': escaped += u"\\r"; break;
      case u'\n': escaped += u"\\n"; break;
      default: escaped += unit;
    }
  }
  return escaped;
}

}  // namespace ce
