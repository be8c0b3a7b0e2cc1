#include "platform/ce/files/name_numbers.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/ce/byte_record.h"
#include "platform/ce/change_points.h"
#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/files/private_folder.h"
#include "platform/ce/files/replace_file.h"
#include "platform/ce/files/shared_words.h"
#include "platform/ce/kernel/object_names.h"

namespace ce {
namespace {

// A name's file: number u64, then the name. A number's file: the name.
constexpr size_t kLongestFile = 64 * 1024;
// Names whose digests meet take the next places after it; so many can only
// be a folder that something else filled.
constexpr unsigned kPlacesPerDigest = 1024;

// FNV-1a over the name's units: the same in every process and every build,
// which std::hash need not be. Meeting digests cost only a place further on.
std::string DigestOf(std::u16string_view name) {
  uint64_t hash = 14695981039346656037ull;
  for (const char16_t unit : name) {
    for (const unsigned byte : {unit & 0xFFu, static_cast<unsigned>(unit) >> 8}) {
      hash ^= byte;
      hash *= 1099511628211ull;
    }
  }
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  return digits;
}

struct NameFile {
  uint64_t number = 0;
  std::u16string name;
};

// nullopt when nothing is there; a file that holds no name's number reads as
// a name of its own (none), so that the place is passed over.
std::optional<NameFile> ReadNameFile(const std::filesystem::path& path, bool* present) {
  std::error_code ec;
  *present = std::filesystem::exists(std::filesystem::symlink_status(path, ec));
  const auto bytes = ReadWholeFile(path, kLongestFile);
  if (!bytes) return std::nullopt;
  detail::ByteReader reader(*bytes);
  const auto number = reader.Get64();
  auto name = reader.GetText();
  if (!number || !name || !reader.AtEnd()) return std::nullopt;
  return NameFile{*number, std::move(*name)};
}

int WriteNumberFile(const std::filesystem::path& folder, uint64_t number, std::u16string_view name) {
  detail::ByteWriter writer;
  writer.PutText(name);
  return CreateFileWhole(folder / std::to_string(number), writer.bytes());
}

}  // namespace

void NameNumbers::ForgetOtherRoots() {
  mutex_.AssertHeld();
  if (generation_ == DeviceRootGeneration()) return;
  generation_ = DeviceRootGeneration();
  numbers_.clear();
  names_.clear();
}

std::optional<uint64_t> NameNumbers::NumberOf(std::u16string_view name, DWORD* error) {
  {
    MutexLock lock(mutex_);
    ForgetOtherRoots();
    if (const auto known = numbers_.find(std::u16string(name)); known != numbers_.end()) return known->second;
  }
  // Numbers another user could write, or the words of this process alone,
  // would be given twice.
  if (!IsPrivateFolder(RunDirectory())) {
    *error = ERROR_PATH_NOT_FOUND;
    return std::nullopt;
  }
  const auto folder = PrivateRunFolder(folder_);
  const std::shared_ptr<SharedWords> counter = folder ? SharedWords::Of(folder_ + "/count", 1) : nullptr;
  if (!counter || !counter->shared()) {
    *error = ERROR_ACCESS_DENIED;
    return std::nullopt;
  }
  const std::string digest = DigestOf(name);
  // A number taken by this call and written as the name's, not yet linked to
  // the name: used for whichever place the name gets.
  std::optional<uint64_t> taken;
  for (unsigned place = 0; place < kPlacesPerDigest;) {
    const std::filesystem::path path = *folder / (digest + "-" + std::to_string(place));
    bool present = false;
    if (const auto file = ReadNameFile(path, &present); file && file->name == name) {
      MutexLock lock(mutex_);
      numbers_.insert_or_assign(std::u16string(name), file->number);
      return file->number;
    }
    if (present) {
      ++place;
      continue;
    }
    if (!taken) {
      const uint64_t number = counter->Word(0).fetch_add(1);
      ReachChangePoint("name number");
      if (number >= limit_) {
        *error = ERROR_NOT_ENOUGH_MEMORY;
        return std::nullopt;
      }
      if (WriteNumberFile(*folder, number, name) != 0) {
        *error = ERROR_CANTWRITE;
        return std::nullopt;
      }
      taken = number;
    }
    detail::ByteWriter writer;
    writer.Put64(*taken);
    writer.PutText(name);
    const int written = CreateFileWhole(path, writer.bytes());
    if (written == 0) {
      MutexLock lock(mutex_);
      numbers_.insert_or_assign(std::u16string(name), *taken);
      return taken;
    }
    // Another process linked the place first: it is read again.
    if (written != EEXIST) {
      *error = ERROR_CANTWRITE;
      return std::nullopt;
    }
  }
  *error = ERROR_CANTWRITE;
  return std::nullopt;
}

std::optional<std::u16string> NameNumbers::NameOf(uint64_t number) {
  {
    MutexLock lock(mutex_);
    ForgetOtherRoots();
    if (const auto known = names_.find(number); known != names_.end()) return known->second;
  }
  if (number >= limit_) return std::nullopt;
  const auto bytes = ReadWholeFile(RunDirectory() / folder_ / std::to_string(number), kLongestFile);
  if (!bytes) return std::nullopt;
  detail::ByteReader reader(*bytes);
  auto name = reader.GetText();
  if (!name || !reader.AtEnd()) return std::nullopt;
  MutexLock lock(mutex_);
  names_.insert_or_assign(number, *name);
  return name;
}

}  // namespace ce
