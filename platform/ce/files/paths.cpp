#include "platform/ce/files/paths.h"

#include <sys/stat.h>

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

enum class Entry { kMissing, kPlain, kLink };

// The entry itself, not what a link names.
Entry EntryAt(const std::string& hostPath) {
  struct stat info {};
  if (lstat(hostPath.c_str(), &info) != 0) return Entry::kMissing;
  return S_ISLNK(info.st_mode) ? Entry::kLink : Entry::kPlain;
}

struct Found {
  std::string name;
  Entry entry;
};

// The entry of `directory` that the component names: the exact name, else the
// first in byte order that differs only in ASCII case.
std::optional<Found> FindEntry(const std::string& directory, const Component& component) {
  const Entry exact = EntryAt(directory + '/' + component.hostName);
  if (exact != Entry::kMissing) return Found{component.hostName, exact};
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
  if (!found) return std::nullopt;
  const Entry entry = EntryAt(directory + '/' + *found);
  if (entry == Entry::kMissing) return std::nullopt;
  return Found{std::move(*found), entry};
}

}  // namespace

std::optional<fs::path> MapPath(std::u16string_view cePath) {
  const auto components = SplitPath(cePath);
  if (!components) return std::nullopt;

  const fs::path root = FileSystemRoot();
  std::string host = root.native();
  const Entry rootEntry = EntryAt(host);
  bool existing = rootEntry != Entry::kMissing;
  // Names are single components without "." or "..", so the existing part of
  // the path can only lead out of the root through a symbolic link on it;
  // resolving every link is left to the paths that have one.
  bool throughLink = rootEntry == Entry::kLink;
  size_t existingLength = existing ? host.size() : 0;
  for (const Component& component : *components) {
    if (existing) {
      if (auto found = FindEntry(host, component)) {
        host += '/';
        host += found->name;
        existingLength = host.size();
        throughLink = throughLink || found->entry == Entry::kLink;
        continue;
      }
      existing = false;
    }
    host += '/';
    host += component.hostName;
  }
  if (throughLink && !ResolvesInside(host.substr(0, existingLength), root)) return std::nullopt;
  return fs::path(std::move(host));
}

}  // namespace ce
