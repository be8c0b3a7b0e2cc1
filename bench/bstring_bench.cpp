// Velora's string against std::u16string on the operations the system leans
// on, for a short (6 units) and a long (2,000 units) text. Copying must be
// constant time; nothing else may be more than 1.5 times slower.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/ratio_reporter.h"
#include "foundation/strings/bstring.h"
#include "platform/ce/case_mapping.h"
#include "platform/ce/text.h"

namespace {

using Bstrlib::BString;

// "ab"-rich text of the given length, ending in a marker that find looks for.
std::u16string Sample(size_t length) {
  // For length 6: the loop adds "abx" once (size 3, and 6 < 6 fails), resize makes "abxy", and
  // "Zq" gives 6 units. For 2000 the loop stops at 1998, resize leaves it unchanged, and "Zq"
  // makes 2000. Lengths below 2 are out of range for length - 2.
  std::u16string text;
  while (text.size() + 3 < length) text += u"abx";
  text.resize(length - 2, u'y');
  return text + u"Zq";
}

// range(0) is the Arg given by BOTH_LENGTHS, 6 or 2000.
std::u16string SampleOf(const benchmark::State& state) { return Sample(static_cast<size_t>(state.range(0))); }

void CopyBString(benchmark::State& state) {
  const BString s(SampleOf(state).c_str());
  for (auto _ : state) {
    // The copy is made inside the loop, so each iteration pays for both the copy and its
    // destruction.
    BString copy(s);
    benchmark::DoNotOptimize(copy);
  }
}

void CopyU16(benchmark::State& state) {
  const std::u16string s = SampleOf(state);
  for (auto _ : state) {
    std::u16string copy(s);
    benchmark::DoNotOptimize(copy);
  }
}

void AppendBString(benchmark::State& state) {
  // Both sides copy before appending, so the copy and any growth on append are both timed.
  const BString s(SampleOf(state).c_str()), tail(u"-tail-");
  for (auto _ : state) {
    BString result(s);
    result += tail;
    benchmark::DoNotOptimize(result);
  }
}

void AppendU16(benchmark::State& state) {
  const std::u16string s = SampleOf(state), tail = u"-tail-";
  for (auto _ : state) {
    std::u16string result(s);
    result += tail;
    benchmark::DoNotOptimize(result);
  }
}

void FindBString(benchmark::State& state) {
  const BString s(SampleOf(state).c_str());
  // "Zq" occurs only at the end of the sample, so each find scans the whole text.
  for (auto _ : state) benchmark::DoNotOptimize(s.find(u"Zq"));
}

void FindU16(benchmark::State& state) {
  const std::u16string s = SampleOf(state);
  for (auto _ : state) benchmark::DoNotOptimize(s.find(u"Zq"));
}

void FindReplaceBString(benchmark::State& state) {
  const BString s(SampleOf(state).c_str());
  for (auto _ : state) {
    BString result(s);
    // Every "ab" becomes "abc". For 6 units, "abxyZq" turns into "abcxyZq".
    result.findreplace(u"ab", u"abc");
    benchmark::DoNotOptimize(result);
  }
}

// The usual one-pass way with the standard string.
void FindReplaceU16(benchmark::State& state) {
  const std::u16string s = SampleOf(state), find = u"ab", replacement = u"abc";
  for (auto _ : state) {
    std::u16string result;
    // Each 3-unit "abx" grows by one unit, so the result stays under 1.5 times the input and this
    // reserve avoids regrowth.
    result.reserve(s.size() + s.size() / 2);
    size_t from = 0;
    // from moves past each match in the source, so inserted text is never rescanned. The tail
    // after the last match is appended once the loop ends.
    for (size_t at; (at = s.find(find, from)) != std::u16string::npos; from = at + find.size()) {
      result.append(s, from, at - from);
      result += replacement;
    }
    result.append(s, from);
    benchmark::DoNotOptimize(result);
  }
}

void CaselessCompareBString(benchmark::State& state) {
  // The second text is the upper-cased sample, so every letter differs in case and the comparison
  // walks the whole text to a result of 0.
  std::u16string upper = SampleOf(state);
  for (auto& u : upper) u = ce::ToUpperUnit(u);
  const BString a(SampleOf(state).c_str()), b(upper.c_str());
  for (auto _ : state) benchmark::DoNotOptimize(a.caselessCmp(b));
}

// Equal units skip case mapping; the first unit that differs after lower-casing decides. When one
// text is a prefix of the other, the shorter sorts first: "abc" against "ABCD" gives -1.
int CaselessCompare(const std::u16string& a, const std::u16string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;
    const int d = ce::ToLowerUnit(a[i]) - ce::ToLowerUnit(b[i]);
    if (d != 0) return d;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

void CaselessCompareU16(benchmark::State& state) {
  std::u16string upper = SampleOf(state);
  for (auto& u : upper) u = ce::ToUpperUnit(u);
  const std::u16string a = SampleOf(state);
  for (auto _ : state) benchmark::DoNotOptimize(CaselessCompare(a, upper));
}

void FromUtf8BString(benchmark::State& state) {
  // The UTF-8 input is made once, outside the loop. The sample is ASCII, so its byte count equals
  // its unit count.
  const std::string utf8 = ce::Utf16ToUtf8(SampleOf(state));
  for (auto _ : state) {
    BString s = BString::__UTF8ToBString(utf8.data(), static_cast<int32_t>(utf8.size()));
    benchmark::DoNotOptimize(s);
  }
}

void FromUtf8U16(benchmark::State& state) {
  const std::string utf8 = ce::Utf16ToUtf8(SampleOf(state));
  for (auto _ : state) benchmark::DoNotOptimize(ce::Utf8ToUtf16(utf8));
}

// Registers each function with arguments 6 and 2000, giving names such as CopyBString/6 that
// Ratios refers to.
#define BOTH_LENGTHS(name) BENCHMARK(name)->Arg(6)->Arg(2000)
BOTH_LENGTHS(CopyBString);
BOTH_LENGTHS(CopyU16);
BOTH_LENGTHS(AppendBString);
BOTH_LENGTHS(AppendU16);
BOTH_LENGTHS(FindBString);
BOTH_LENGTHS(FindU16);
BOTH_LENGTHS(FindReplaceBString);
BOTH_LENGTHS(FindReplaceU16);
BOTH_LENGTHS(CaselessCompareBString);
BOTH_LENGTHS(CaselessCompareU16);
BOTH_LENGTHS(FromUtf8BString);
BOTH_LENGTHS(FromUtf8U16);

std::vector<velora::bench::Ratio> Ratios() {
  // Copying 2000 units may take at most 1.5 times as long as copying 6; this is how constant-time
  // copying is checked.
  std::vector<velora::bench::Ratio> ratios = {
      {"copy: 2000 units / 6 units (constant)", "CopyBString/2000", "CopyBString/6", 1.5}};
  for (const char* operation : {"Copy", "Append", "Find", "FindReplace", "CaselessCompare", "FromUtf8"}) {
    for (const char* length : {"6", "2000"}) {
      const std::string op(operation);
      // The names built here match the BOTH_LENGTHS registrations, for example FindBString/2000
      // against FindU16/2000. Every pair except Copy is held to 1.5.
      ratios.push_back({op + "/" + length + ": BString / u16string",
                        op + "BString/" + length,
                        op + "U16/" + length,
                        op == "Copy" ? 0 : 1.5});
    }
  }
  return ratios;
}

}  // namespace

// Runs every registered benchmark and checks the ratio rows built by Ratios.
int main(int argc, char** argv) { return velora::bench::RunWithRatios(argc, argv, Ratios()); }
