#include "platform/ce/format.h"

#include <locale.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/ce/text.h"

namespace ce {
namespace {

using Kind = FormatArg::Kind;

// Collects the result, keeping no more than `limit` units: a counted buffer
// only needs to learn that the text is longer than itself, and a huge width
// must not make us build what nobody will read.
class Output {
 public:
  explicit Output(size_t limit) : limit_(limit) {}

  bool Full() const { return text_.size() >= limit_; }
  void Append(std::u16string_view units) { text_.append(units.substr(0, Room())); }
  void Repeat(char16_t unit, size_t count) { text_.append(std::min(count, Room()), unit); }
  std::u16string Take() { return std::move(text_); }

 private:
  size_t Room() const { return limit_ - text_.size(); }

  std::u16string text_;
  size_t limit_;
};

// Integer sizes of the phone: no modifier and `l` are both 32 bits.
enum class Size : uint8_t { kDefault, kShort, kLong, kLongLong };

struct Conversion {
  bool left = false;
  bool plus = false;
  bool space = false;
  bool alternate = false;
  bool zero = false;
  bool widthFromArg = false;
  bool precisionFromArg = false;
  size_t width = 0;
  int precision = -1;  // none given
  Size size = Size::kDefault;
  char16_t letter = 0;
};

// A width or precision beyond this is as good as infinite; saturating keeps
// the arithmetic on it safe.
constexpr size_t kMaxNumber = INT_MAX;

// Beyond this many digits every further digit of a double is zero in %f and
// %e, so a larger precision only asks for more zeros; we do not write them.
constexpr int kMaxRealPrecision = 1100;

bool IsDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

size_t ReadNumber(const char16_t*& p) {
  size_t number = 0;
  for (; IsDigit(*p); ++p) number = std::min(number * 10 + (*p - u'0'), kMaxNumber);
  return number;
}

// Reads flags, width, precision, size and letter after a '%'. Answers false
// when the format ends before the letter.
bool ParseConversion(const char16_t*& p, Conversion& c) {
  for (;; ++p) {
    if (*p == u'-') {
      c.left = true;
    } else if (*p == u'+') {
      c.plus = true;
    } else if (*p == u' ') {
      c.space = true;
    } else if (*p == u'#') {
      c.alternate = true;
    } else if (*p == u'0') {
      c.zero = true;
    } else {
      break;
    }
  }
  if (*p == u'*') {
    c.widthFromArg = true;
    ++p;
  } else {
    c.width = ReadNumber(p);
  }
  if (*p == u'.') {
    ++p;
    if (*p == u'*') {
      c.precisionFromArg = true;
      ++p;
    } else {
      c.precision = static_cast<int>(ReadNumber(p));
    }
  }
  const std::u16string_view rest(p);
  if (rest.starts_with(u"ll") || rest.starts_with(u"I64")) {
    c.size = Size::kLongLong;
    p += rest[0] == u'l' ? 2 : 3;
  } else if (rest.starts_with(u"I32")) {
    p += 3;
  } else if (rest.starts_with(u"I")) {
    ++p;  // pointer-sized, which is 32 bits on the phone
  } else if (rest.starts_with(u"l") || rest.starts_with(u"w")) {
    c.size = Size::kLong;
    ++p;
  } else if (rest.starts_with(u"h")) {
    c.size = Size::kShort;
    ++p;
  }
  if (*p == 0) return false;
  c.letter = *p++;
  return true;
}

bool IsInteger(const FormatArg& arg) { return arg.kind() == Kind::kSigned || arg.kind() == Kind::kUnsigned; }
bool IsText(const FormatArg& arg) { return arg.kind() == Kind::kText16 || arg.kind() == Kind::kText8; }

bool Accepts(char16_t letter, const FormatArg& arg) {
  switch (letter) {
    case u'd':
    case u'i':
    case u'u':
    case u'o':
    case u'x':
    case u'X':
    case u'c':
    case u'C': return IsInteger(arg);
    case u's':
    case u'S': return IsText(arg);
    case u'p': return IsText(arg) || arg.kind() == Kind::kPointer;
    case u'f':
    case u'F':
    case u'e':
    case u'E':
    case u'g':
    case u'G': return IsInteger(arg) || arg.kind() == Kind::kReal;
    default: return false;
  }
}

// The phone's int: the low 32 bits, signed.
int32_t AsInt(const FormatArg& arg) { return static_cast<int32_t>(static_cast<uint32_t>(arg.bits())); }

// Takes the '*' values and the value of `c` from `args` at `next`. Answers
// the value, or null (leaving `next` alone) when any of them is missing or
// does not fit, so that the conversion is written out as it stands.
const FormatArg* BindArguments(Conversion& c, std::span<const FormatArg> args, size_t& next) {
  size_t at = next;
  if (c.widthFromArg) {
    if (at >= args.size() || !IsInteger(args[at])) return nullptr;
    const int64_t width = AsInt(args[at++]);
    c.left = c.left || width < 0;
    c.width = static_cast<size_t>(width < 0 ? -width : width);
  }
  if (c.precisionFromArg) {
    if (at >= args.size() || !IsInteger(args[at])) return nullptr;
    c.precision = std::max(AsInt(args[at++]), -1);
  }
  if (at >= args.size() || !Accepts(c.letter, args[at])) return nullptr;
  next = at + 1;
  return &args[at];
}

// Writes prefix (sign or radix mark), `zeros` zeros and body within the
// field. As on the phone, the '0' flag pads with zeros after the prefix for
// every conversion that allows it, text included.
void Layout(Output& out, const Conversion& c, std::u16string_view prefix, size_t zeros, std::u16string_view body,
            bool zeroPad) {
  const size_t length = prefix.size() + zeros + body.size();
  const size_t pad = c.width > length ? c.width - length : 0;
  if (!c.left && !zeroPad) out.Repeat(u' ', pad);
  out.Append(prefix);
  if (!c.left && zeroPad) out.Repeat(u'0', pad);
  out.Repeat(u'0', zeros);
  out.Append(body);
  if (c.left) out.Repeat(u' ', pad);
}

std::u16string Digits(uint64_t value, unsigned radix, bool upper) {
  const char16_t* symbols = upper ? u"0123456789ABCDEF" : u"0123456789abcdef";
  std::u16string digits;
  do {
    digits.push_back(symbols[value % radix]);
    value /= radix;
  } while (value != 0);
  std::reverse(digits.begin(), digits.end());
  return digits;
}

// The layout shared by the integer conversions and %p: `precision` is the
// minimum count of digits, and a zero value with precision 0 has none.
void EmitDigits(Output& out, const Conversion& c, std::u16string_view sign, uint64_t magnitude, unsigned radix,
                bool upper, int precision, bool zeroPad) {
  const std::u16string digits = (precision == 0 && magnitude == 0) ? u"" : Digits(magnitude, radix, upper);
  size_t zeros = static_cast<size_t>(precision) > digits.size() ? precision - digits.size() : 0;
  std::u16string_view prefix = sign;
  if (c.alternate && radix == 8 && zeros == 0 && (digits.empty() || digits[0] != u'0')) zeros = 1;
  if (c.alternate && radix == 16 && magnitude != 0) prefix = upper ? u"0X" : u"0x";
  Layout(out, c, prefix, zeros, digits, zeroPad);
}

void EmitInteger(Output& out, const Conversion& c, const FormatArg& arg) {
  const unsigned bits = c.size == Size::kShort ? 16 : c.size == Size::kLongLong ? 64 : 32;
  const uint64_t mask = bits == 64 ? UINT64_MAX : (uint64_t{1} << bits) - 1;
  uint64_t magnitude = arg.bits() & mask;
  std::u16string_view sign;
  if (c.letter == u'd' || c.letter == u'i') {
    if (magnitude >> (bits - 1)) {
      sign = u"-";
      magnitude = (~magnitude + 1) & mask;
    } else if (c.plus) {
      sign = u"+";
    } else if (c.space) {
      sign = u" ";
    }
  }
  const unsigned radix = c.letter == u'o' ? 8 : (c.letter == u'x' || c.letter == u'X') ? 16 : 10;
  // A precision turns the '0' flag off: the digits already have their zeros.
  EmitDigits(
      out, c, sign, magnitude, radix, c.letter == u'X', c.precision < 0 ? 1 : c.precision, c.zero && c.precision < 0);
}

// The phone's pointers print as 8 upper-case hex digits; ours may need more.
void EmitPointer(Output& out, const Conversion& c, const FormatArg& arg) {
  EmitDigits(out, c, {}, reinterpret_cast<uintptr_t>(arg.address()), 16, true, 8, false);
}

// %C, %hc, %S and %hs name 8-bit characters; %lc, %wc, %c (and the s forms) UTF-16.
bool IsNarrow(const Conversion& c) {
  return c.size == Size::kShort || (c.size != Size::kLong && (c.letter == u'C' || c.letter == u'S'));
}

void EmitUnit(Output& out, const Conversion& c, const FormatArg& arg) {
  const std::u16string unit = IsNarrow(c) ? Utf8ToUtf16(std::string(1, static_cast<char>(arg.bits())))
                                          : std::u16string(1, static_cast<char16_t>(arg.bits()));
  Layout(out, c, {}, 0, unit, c.zero);
}

size_t BoundedLength(const char16_t* text, size_t limit) {
  size_t n = 0;
  while (n < limit && text[n] != 0) ++n;
  return n;
}

// Precision limits the units taken from the argument, in its own encoding.
void EmitText(Output& out, const Conversion& c, const FormatArg& arg) {
  const size_t limit = c.precision < 0 ? SIZE_MAX : static_cast<size_t>(c.precision);
  const bool terminated = arg.size() == FormatArg::kTerminated;
  std::u16string converted;
  std::u16string_view body;
  if (arg.address() == nullptr) {
    body = std::u16string_view(u"(null)").substr(0, limit);
  } else if (arg.kind() == Kind::kText16) {
    const auto* text = static_cast<const char16_t*>(arg.address());
    body = {text, terminated ? BoundedLength(text, limit) : std::min(arg.size(), limit)};
  } else {
    const auto* text = static_cast<const char*>(arg.address());
    const size_t n = terminated ? strnlen(text, limit) : std::min(arg.size(), limit);
    const bool more = terminated ? text[n] != 0 : n < arg.size();
    // A precision that ends inside a UTF-8 sequence drops the partial
    // character rather than turn it into replacement characters.
    converted = Utf8ToUtf16({text, Utf8CutLength({text, more ? n + 1 : n}, n)});
    body = converted;
  }
  Layout(out, c, {}, 0, body, c.zero);
}

// The C locale, whatever the program set, so that the decimal point is '.'.
locale_t CLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
  return locale;
}

// The phone writes at least three exponent digits ("1.5e+003").
void WidenExponent(std::string& text) {
  const size_t e = text.find_first_of("eE");
  if (e == std::string::npos) return;
  const size_t digits = text.size() - (e + 2);
  if (digits < 3) text.insert(e + 2, 3 - digits, '0');
}

void EmitReal(Output& out, const Conversion& c, const FormatArg& arg) {
  const double value = arg.kind() == Kind::kReal     ? arg.real()
                       : arg.kind() == Kind::kSigned ? static_cast<double>(static_cast<int64_t>(arg.bits()))
                                                     : static_cast<double>(arg.bits());
  std::string narrowFormat = "%";
  if (c.plus) narrowFormat += '+';
  if (c.space) narrowFormat += ' ';
  if (c.alternate) narrowFormat += '#';
  narrowFormat += ".*";
  narrowFormat += static_cast<char>(c.letter);
  const int precision = c.precision < 0 ? 6 : std::min(c.precision, kMaxRealPrecision);

  const locale_t previous = uselocale(CLocale());
  std::string text(static_cast<size_t>(std::snprintf(nullptr, 0, narrowFormat.c_str(), precision, value)), '\0');
  std::snprintf(text.data(), text.size() + 1, narrowFormat.c_str(), precision, value);
  uselocale(previous);

  if (c.letter != u'f' && c.letter != u'F') WidenExponent(text);
  const bool hasSign = !text.empty() && (text[0] == '-' || text[0] == '+' || text[0] == ' ');
  const std::u16string sign = hasSign ? std::u16string(1, static_cast<char16_t>(text[0])) : u"";
  const std::u16string body = Utf8ToUtf16(std::string_view(text).substr(hasSign ? 1 : 0));
  Layout(out, c, sign, 0, body, c.zero && std::isfinite(value));
}

void Emit(Output& out, const Conversion& c, const FormatArg& arg) {
  switch (c.letter) {
    case u'c':
    case u'C': return EmitUnit(out, c, arg);
    case u's':
    case u'S': return EmitText(out, c, arg);
    case u'p': return EmitPointer(out, c, arg);
    case u'f':
    case u'F':
    case u'e':
    case u'E':
    case u'g':
    case u'G': return EmitReal(out, c, arg);
    default: return EmitInteger(out, c, arg);
  }
}

std::u16string Render(const char16_t* format, std::span<const FormatArg> args, size_t limit) {
  if (format == nullptr) return {};
  Output out(limit);
  size_t next = 0;
  for (const char16_t* p = format; *p != 0 && !out.Full();) {
    if (*p != u'%') {
      const char16_t* run = p;
      while (*p != 0 && *p != u'%') ++p;
      out.Append({run, static_cast<size_t>(p - run)});
      continue;
    }
    const char16_t* start = p++;
    Conversion c;
    if (!ParseConversion(p, c)) {
      out.Append(start);
      break;
    }
    if (c.letter == u'%') {
      out.Append(u"%");
    } else if (const FormatArg* arg = BindArguments(c, args, next)) {
      Emit(out, c, *arg);
    } else {
      out.Append({start, static_cast<size_t>(p - start)});
    }
  }
  return out.Take();
}

}  // namespace

std::u16string FormatArgs(const char16_t* format, std::span<const FormatArg> args) {
  return Render(format, args, SIZE_MAX);
}

int FormatCounted(char16_t* buffer, size_t count, const char16_t* format, std::span<const FormatArg> args) {
  // One unit more than the buffer tells "exactly full" from "too long".
  const std::u16string text = Render(format, args, count == SIZE_MAX ? count : count + 1);
  std::copy_n(text.data(), std::min(text.size(), count), buffer);
  if (text.size() < count) {
    buffer[text.size()] = 0;
    return static_cast<int>(text.size());
  }
  return text.size() == count ? static_cast<int>(count) : -1;
}

}  // namespace ce
