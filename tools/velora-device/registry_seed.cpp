/*
 * Reads a seed text into keys with their values, then writes them to the registry.
 * ParseRegistrySeed walks the text one line at a time. A bracketed line goes to ParseKeyLine and
 * starts a new SeedKey, and any other line that is not blank or "#" goes to ParseValueLine and
 * joins the last key. The first bad line stops the parse with its number, so nothing is applied
 * from a half-read file. ApplyRegistrySeed then creates each key in order and sets its values,
 * stopping at the first key it cannot write.
 */
#include "tools/velora-device/registry_seed.h"

#include "platform/ce/text.h"
#include "tools/velora-device/command_errors.h"

namespace velora::device {
namespace {

std::string LineError(size_t number, const std::string& what) { return "line " + std::to_string(number) + ": " + what; }

// The number of names in a key path: as when the key is made, an empty name
// (a "\" at either end, or two together) counts for none.
size_t KeyDepth(std::string_view path) {
  size_t depth = 0;
  bool inName = false;
  for (const char c : path) {
    // A name is counted at its first character after a separator or the start, so "A\B" and
    // "\A\\B\" both give 2, and an empty path gives 0.
    if (c != '\\' && !inName) ++depth;
    inName = c != '\\';
  }
  return depth;
}

std::optional<SeedKey> ParseKeyLine(std::string_view line, std::string* what) {
  // The caller has checked that the line starts with "[" and ends with "]", so inner is what lies
  // between the brackets.
  const std::string_view inner = line.substr(1, line.size() - 2);
  const size_t slash = inner.find('\\');
  // With no backslash, slash is npos and the whole inner text is tried as the root, so "[HKCU]"
  // names the root itself with an empty path.
  const auto root = ParseRoot(inner.substr(0, slash));
  if (!root) {
    *what = "a key starts with HKLM or HKCU";
    return std::nullopt;
  }
  const std::string_view text = slash == std::string_view::npos ? std::string_view() : inner.substr(slash + 1);
  // The depth is checked on the UTF-8 text, before any conversion.
  if (KeyDepth(text) > kMaxSeedKeyDepth) {
    *what = "a key is at most " + std::to_string(kMaxSeedKeyDepth) + " levels deep";
    return std::nullopt;
  }
  const auto path = ce::TryUtf8ToUtf16(text);
  if (!path) {
    *what = "the key path is not UTF-8";
    return std::nullopt;
  }
  // The values start empty; ParseRegistrySeed appends the value lines that follow.
  return SeedKey{*root, *path, {}};
}

std::optional<SeedValue> ParseValueLine(std::string_view line, std::string* what) {
  const size_t firstTab = line.find('\t');
  // The second tab is looked for only after a first one is found, and either one missing leaves
  // secondTab at npos.
  const size_t secondTab = firstTab == std::string_view::npos ? firstTab : line.find('\t', firstTab + 1);
  if (secondTab == std::string_view::npos) {
    *what = "a value is name<TAB>type<TAB>data";
    return std::nullopt;
  }
  const auto name = ce::TryUtf8ToUtf16(line.substr(0, firstTab));
  if (!name) {
    *what = "the value name is not UTF-8";
    return std::nullopt;
  }
  // The type is what lies between the two tabs, and the data is everything after the second tab,
  // later tabs included. ParseTypedValue is handed `what`, and nothing else here sets a message
  // when it refuses.
  auto value = ParseTypedValue(line.substr(firstTab + 1, secondTab - firstTab - 1), line.substr(secondTab + 1), what);
  if (!value) return std::nullopt;
  return SeedValue{*name, std::move(*value)};
}

}  // namespace

std::optional<std::vector<SeedKey>> ParseRegistrySeed(std::string_view text, std::string* error) {
  // Editors on other systems start a UTF-8 file with a byte-order mark.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<SeedKey> keys;
  // Every line is counted, skipped ones too, so the number in a message matches the line as an
  // editor shows it.
  size_t number = 0;
  while (!text.empty()) {
    ++number;
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The line and its "\n" are dropped, and the last line may have no "\n" at all.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // A file with CRLF line ends leaves a "\r" at the end of each line.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // This check comes before the blank and "#" skip, so a comment line that holds a NUL is
    // refused as well.
    if (line.find('\0') != std::string_view::npos) {
      *error = LineError(number, "the line holds a NUL byte");
      return std::nullopt;
    }
    if (line.empty() || line.front() == '#') continue;

    std::string what;
    // A line that both starts with "[" and ends with "]" is a key; any other line that is not
    // blank or "#" is a value of the last key.
    if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
      auto key = ParseKeyLine(line, &what);
      if (!key) {
        *error = LineError(number, what);
        return std::nullopt;
      }
      keys.push_back(std::move(*key));
      continue;
    }
    // A value line that comes before any key line has no key to go to.
    if (keys.empty()) {
      *error = LineError(number, "a value before any [key] line");
      return std::nullopt;
    }
    auto value = ParseValueLine(line, &what);
    if (!value) {
      *error = LineError(number, what);
      return std::nullopt;
    }
    keys.back().values.push_back(std::move(*value));
  }
  return keys;
}

// Keys are written in file order, and one that fails stops the rest, while the keys before it stay
// written.
bool ApplyRegistrySeed(const std::vector<SeedKey>& keys, std::string* error) {
  for (const auto& key : keys) {
    HKEY handle = nullptr;
    // Full access is asked for because the values are set through this same handle.
    LONG rc = RegCreateKeyExW(key.root, key.path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr);
    // The loop stops at the first value that fails, and rc keeps that value's error.
    for (size_t i = 0; rc == ERROR_SUCCESS && i < key.values.size(); ++i) {
      const auto& v = key.values[i];
      rc = RegSetValueExW(
          handle, v.name.c_str(), 0, v.value.type, v.value.data.data(), static_cast<DWORD>(v.value.data.size()));
    }
    // handle is set only when the key was created or opened. It is flushed only when every value
    // went in, and closed either way.
    if (handle != nullptr) {
      if (rc == ERROR_SUCCESS) rc = RegFlushKey(handle);
      RegCloseKey(handle);
    }
    if (rc != ERROR_SUCCESS) {
      *error = "cannot write key " + ce::Utf16ToUtf8(key.path) + ErrorReason(rc);
      return false;
    }
  }
  return true;
}

}  // namespace velora::device
