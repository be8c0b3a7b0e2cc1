// The shell's command lines come from other programs and from the registry:
// any text must split into words and parse into a request, or be refused,
// without fault. The bytes are taken as UTF-16 code units, so that lone
// surrogates reach the parser too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "application/shell/command_line_request.h"
#include "application/shell/command_line_words.h"

namespace {

// The word quoted so that the splitter gives it back whole: backslashes
// before a quote or the closing quote are doubled, a quote is escaped.
std::wstring Quoted(const std::wstring& word) {
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (const wchar_t c : word) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    quoted.push_back(c);
    backslashes = 0;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text;
  for (size_t at = 0; at + 1 < size; at += 2) text.push_back(static_cast<char16_t>(data[at] | data[at + 1] << 8));
  std::string refusal;
  Velora::ParseCommandLine(text, &refusal);

  const std::wstring wide(text.begin(), text.end());
  const std::vector<std::wstring> words = Velora::SplitCommandLine(wide);
  std::wstring joined;
  for (const std::wstring& word : words) joined += Quoted(word) + L" ";
  if (Velora::SplitCommandLine(joined) != words) std::abort();
  return 0;
}
