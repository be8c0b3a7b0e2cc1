#include "platform/ce/files/name_numbers.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/ce/byte_record.h"
#include "platform/ce/change_points.h"
#include "platform/ce/errno_errors.h"
#include "platform/ce/errors.h"
#include "platform/ce/files/decimal_name.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/files/file_trouble.h"
#include "platform/ce/files/number_files.h"
#include "platform/ce/files/private_folder.h"
#include "platform/ce/files/replace_file.h"
#include "platform/ce/files/shared_words.h"
#include "platform/ce/files/writer_temporaries.h"
#include "platform/ce/kernel/object_names.h"

namespace ce {
namespace {

// A name's file: number u64, then the name.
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

// What a place holds: nothing (ENOENT), a name's number, or a file that
// holds none (damaged or foreign: passed over, and named once on the debug
// channel). `error` is the errno of a read that failed.
struct Place {
  std::optional<NameFile> file;
  int error = 0;

  bool empty() const { return error == ENOENT; }
  bool damaged() const { return !file && !empty(); }
};

Place ReadPlace(const std::filesystem::path& path) {
  Place place;
  const auto bytes = ReadWholeFile(path, kLongestFile, &place.error);
  if (!bytes) {
    if (!place.empty() && !OutOfResources(place.error)) {
      TellFileTroubleOnce(path, "holds no name's number", place.error);
    }
    return place;
  }
  detail::ByteReader reader(*bytes);
  const auto number = reader.Get64();
  auto name = reader.GetText();
  if (number && name && reader.AtEnd()) {
    place.file = NameFile{*number, std::move(*name)};
  } else {
    TellFileTroubleOnce(path, "holds no name's number", 0);
  }
  return place;
}

// Whether a file of the folder is a name's: DIGEST-PLACE.
bool IsNameFile(std::string_view file) {
  constexpr size_t kDigest = 16;
  if (file.size() <= kDigest + 1 || file[kDigest] != '-') return false;
  const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
  return std::all_of(file.begin(), file.begin() + kDigest, hex) &&
         DecimalOf<unsigned>(file.substr(kDigest + 1)).has_value();
}

// One past the highest number below `limit` that a name's file holds; 0 for
// none. A number file lost with the counter leaves the name's own. nullopt,
// with the errno, when the folder could not be listed whole or a name's file
// could not be read for want of descriptors or memory.
std::optional<uint64_t> CountPastNameFiles(const std::filesystem::path& folder, uint64_t limit, int* error) {
  uint64_t past = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!IsNameFile(it->path().filename().string())) continue;
    const Place place = ReadPlace(it->path());
    if (place.damaged() && OutOfResources(place.error)) {
      *error = place.error;
      return std::nullopt;
    }
    if (place.file && place.file->number < limit) past = std::max(past, place.file->number + 1);
  }
  *error = ec.value();
  if (*error != 0) return std::nullopt;
  return past;
}

// A full disk or a read-only one, said so; `otherwise` for the rest.
DWORD RoomError(int error, DWORD otherwise) {
  const DWORD mapped = ErrorFromErrno(error);
  return mapped == ERROR_DISK_FULL || mapped == ERROR_WRITE_PROTECT ? mapped : otherwise;
}

// Why a file of the folder could not be written.
DWORD WriteError(int error) { return RoomError(error, ERROR_CANTWRITE); }

// The shared counter of the folder's numbers, run/`words`. A counter made
// afresh (new, cut, or an old copy put back) goes on past every number
// given: every number file's and every name's. Null with `error` when it
// cannot be shared.
std::shared_ptr<SharedWords> OpenCounter(const std::filesystem::path& folder, const std::string& words, uint64_t limit,
                                         DWORD* error) {
  const auto raise = [folder, limit](const SharedWords& shared) -> DWORD {
    int listError = 0;
    const auto past = CountPastNumberFiles(folder, limit, &listError);
    if (!past) return ErrorFromErrno(listError);
    const auto pastNames = CountPastNameFiles(folder, limit, &listError);
    if (!pastNames) return ErrorFromErrno(listError);
    shared.RaiseTo(0, std::max(*past, *pastNames));
    return ERROR_SUCCESS;
  };
  DWORD failed = ERROR_SUCCESS;
  std::shared_ptr<SharedWords> counter = SharedWords::Of(words, 1, raise, &failed);
  if (counter && counter->shared()) return counter;
  *error = counter ? static_cast<DWORD>(ERROR_ACCESS_DENIED) : failed;
  return nullptr;
}

}  // namespace

void NameNumbers::ForgetOtherRoots() {
  mutex_.AssertHeld();
  if (generation_ == DeviceRootGeneration()) return;
  generation_ = DeviceRootGeneration();
  numbers_.clear();
  names_.clear();
  swept_ = false;
}

std::optional<uint64_t> NameNumbers::NumberOf(std::u16string_view name, DWORD* error) {
  bool sweep = false;
  {
    MutexLock lock(mutex_);
    ForgetOtherRoots();
    if (const auto known = numbers_.find(std::u16string(name)); known != numbers_.end()) return known->second;
    sweep = !swept_;
    swept_ = true;
  }
  // Numbers another user could write, or the words of this process alone,
  // would be given twice.
  if (!IsPrivateFolder(RunDirectory())) {
    *error = ERROR_PATH_NOT_FOUND;
    return std::nullopt;
  }
  const auto folder = PrivateRunFolder(folder_);
  if (!folder) {
    *error = RoomError(errno, ERROR_ACCESS_DENIED);
    return std::nullopt;
  }
  if (sweep) RemoveEndedWritersTemporaries(*folder);
  // Opened only for a name that needs a new number: a name numbered before
  // is read, never written, so it is found on a read-only device root too.
  std::shared_ptr<SharedWords> counter;
  const std::string digest = DigestOf(name);
  // A number for the name, written as its number's, not yet linked to the
  // name: used for whichever place the name gets.
  std::optional<uint64_t> taken;
  // Whether `taken` is a number this call took, whose file goes when another
  // process links the name first.
  bool takenHere = false;
  // A place passed over that may have held the name: its number is then
  // looked for among the number files before a new one is taken.
  bool damagedPassed = false;
  // A number taken here whose name went elsewhere or nowhere: its file goes,
  // so that the number files name each name by one number.
  const auto giveBack = [&](std::optional<uint64_t> kept) {
    if (takenHere && taken != kept) unlink((*folder / std::to_string(*taken)).c_str());
  };
  for (unsigned place = 0; place < kPlacesPerDigest;) {
    const std::filesystem::path path = *folder / (digest + "-" + std::to_string(place));
    const Place read = ReadPlace(path);
    if (read.file && read.file->name == name) {
      giveBack(read.file->number);
      MutexLock lock(mutex_);
      numbers_.insert_or_assign(std::u16string(name), read.file->number);
      return read.file->number;
    }
    if (read.damaged() && OutOfResources(read.error)) {
      giveBack(std::nullopt);
      *error = ErrorFromErrno(read.error);
      return std::nullopt;
    }
    if (!read.empty()) {
      damagedPassed = damagedPassed || read.damaged();
      ++place;
      continue;
    }
    // Running programs keep the number they know the name by.
    if (!taken && damagedPassed) taken = FindNumberFile(*folder, name);
    if (!taken) {
      if (!counter) counter = OpenCounter(*folder, folder_ + "/count", limit_, error);
      if (!counter) return std::nullopt;
      const uint64_t number = counter->Word(0).fetch_add(1);
      ReachChangePoint("name number");
      if (number >= limit_) {
        *error = ERROR_NOT_ENOUGH_MEMORY;
        return std::nullopt;
      }
      if (const int written = WriteNumberFile(*folder, number, name); written != 0) {
        *error = WriteError(written);
        return std::nullopt;
      }
      taken = number;
      takenHere = true;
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
      giveBack(std::nullopt);
      *error = WriteError(written);
      return std::nullopt;
    }
  }
  giveBack(std::nullopt);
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
  const auto name = ReadNumberFile(RunDirectory() / folder_, number);
  if (!name) return std::nullopt;
  MutexLock lock(mutex_);
  names_.insert_or_assign(number, *name);
  return name;
}

}  // namespace ce
