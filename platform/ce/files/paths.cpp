#include "platform/ce/files/paths.h"

#include <string>
#include <vector>

#include "platform/ce/files/device_root.h"
#include "platform/ce/files/resolves_inside.h"
#include "platform/ce/text.h"

namespace ce {
namespace {

namespace fs = std::filesystem;

struct Component {
  std::u16string name;
  std::string hostName;  // UTF-8
};

bool IsSeparator(char16_t unit) { return unit == u'\\' || unit == u'/'; }

// The components below the root, ".." already applied; nullopt when ".."
// climbs above the root or a name cannot be a host file name.
std::optional<std::vector<Component>> SplitPath(std::u16string_view cePath) {
  std::vector<Component> components;
  size_t start = 0;
  while (start <= cePath.size()) {
    size_t end = start;
    while (end < cePath.size() && !IsSeparator(cePath[end])) ++end;
    const std::u16string_view name = cePath.substr(start, end - start);
    start = end + 1;
    if (name.empty() || name == u".") continue;
    if (name == u"..") {
      if (components.empty()) return std::nullopt;
      components.pop_back();
      continue;
    }
    if (name.find(u'\0') != std::u16string_view::npos) return std::nullopt;
    auto hostName = TryUtf16ToUtf8(name);
    if (!hostName) return std::nullopt;
    components.push_back({std::u16string(name), std::move(*hostName)});
  }
  return components;
}

bool EntryExists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// The entry of `directory` that the component names: the exact name, else the
// first in byte order that differs only in ASCII case.
std::optional<std::string> FindEntry(const fs::path& directory, const Component& component) {
  if (EntryExists(directory / component.hostName)) return component.hostName;
  std::error_code ec;
  fs::directory_iterator it(directory, ec);
  if (ec) return std::nullopt;
  std::optional<std::string> found;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    std::string entry = it->path().filename().string();
    // Folding ASCII letters keeps the UTF-8 length: most entries stop here.
    if (entry.size() != component.hostName.size()) continue;
    const auto entryName = TryUtf8ToUtf16(entry);
    if (!entryName || !EqualsIgnoringAsciiCase(*entryName, component.name)) continue;
    if (!found || entry < *found) found = std::move(entry);
  }
  return found;
}

}  // namespace

std::optional<fs::path> MapPath(std::u16string_view cePath) {
  const auto components = SplitPath(cePath);
  if (!components) return std::nullopt;

  const fs::path root = FileSystemRoot();
  fs::path host = root;
  bool existing = EntryExists(root);
  fs::path deepestExisting = existing ? root : fs::path();
  for (const Component& component : *components) {
    if (existing) {
      if (auto entry = FindEntry(host, component)) {
        host /= *entry;
        deepestExisting = host;
        continue;
      }
      existing = false;
    }
    host /= component.hostName;
  }
  if (!deepestExisting.empty() && !ResolvesInside(deepestExisting, root)) return std::nullopt;
  return host;
}

}  // namespace ce
