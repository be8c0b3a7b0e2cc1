#include "platform/ce/files/device_root.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/files/device_init_mark.h"
#include "platform/ce/files/private_folder.h"

namespace ce {
namespace {

// The device root in force, resolved on first use.
Mutex g_mutex;
std::optional<std::filesystem::path> g_root GUARDED_BY(g_mutex);
std::atomic<uint64_t> g_generation{1};

// A path's length without the separators that may end it.
size_t PathLength(const std::filesystem::path& path) {
  const std::string& text = path.native();
  const size_t end = text.find_last_not_of('/');
  return end == std::string::npos ? 1 : end + 1;
}

// The longer of the root as given and as its links resolve: the databases
// are opened by the one, SQLite measures the other. A path that cannot be
// resolved is measured as given.
size_t RootLength(const std::filesystem::path& root) {
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(root, error);
  return std::max(PathLength(root), error ? size_t{0} : PathLength(resolved));
}

// The path as one word of sh: as it is when every character is one that sh
// takes literally, else in single quotes, each ' in it closing them, written
// as \', and opening them again.
std::string ShellWord(std::string_view path) {
  constexpr std::string_view kLiteral = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._-+,:@%=";
  if (!path.empty() && path.find_first_not_of(kLiteral) == std::string_view::npos) return std::string(path);
  std::string word = "'";
  for (const char c : path) {
    if (c == '\'') word += "'\\''";
    else word += c;
  }
  return word + "'";
}

// What a program that needs a device says where there is none, with the
// command that makes one.
std::string NoDevice(const std::string& where, const std::filesystem::path& root) {
  return "there is no device " + where + root.string() + "; make one with: velora-device --device " +
         ShellWord(root.native()) + " init";
}

}  // namespace

std::string DeviceRootTrouble(const std::filesystem::path& root, DeviceRootUse use) {
  if (const size_t length = RootLength(root); length > kLongestDeviceRoot) {
    return "the device root's path is " + std::to_string(length) + " bytes long, over the " +
           std::to_string(kLongestDeviceRoot) + " that its databases allow";
  }
  struct stat info {};
  const auto cannotLook = [&root](int error) {
    return "cannot look at the device root " + root.string() + ": " + std::generic_category().message(error);
  };
  if (stat(root.c_str(), &info) == 0) {
    if (!S_ISDIR(info.st_mode)) return "the device root " + root.string() + " is not a folder";
    if (use == DeviceRootUse::kToMake) return {};
    // A device whose init is under way or was cut short has init's mark,
    // whatever else that init has made; a whole one, made by any version of
    // init, has its file system.
    if (lstat((root / kDeviceInitMark).c_str(), &info) == 0) {
      return "the device in " + root.string() + " is unfinished, its init under way or cut short; once none runs, " +
             "empty the folder and make one with: velora-device --device " + ShellWord(root.native()) + " init";
    }
    if (errno != ENOENT) return cannotLook(errno);
    const bool fileSystemSeen = stat((root / "fs").c_str(), &info) == 0;
    if (fileSystemSeen && S_ISDIR(info.st_mode)) return {};
    if (!fileSystemSeen && errno != ENOENT && errno != ENOTDIR) return cannotLook(errno);
    std::error_code listing;
    const bool empty = std::filesystem::is_empty(root, listing);
    if (listing) return cannotLook(listing.value());
    // Init makes a device only in an empty folder: no line advises it here.
    if (!empty) return "there is no device in " + root.string() + ", which holds other files";
    return NoDevice("in ", root);
  }
  const int error = errno;
  if (error != ENOENT && error != ENOTDIR) return cannotLook(error);
  if (use == DeviceRootUse::kToMake) return {};
  return NoDevice("root at ", root);
}

std::filesystem::path ResolveDeviceRoot(const char* deviceOption) {
  std::filesystem::path root;
  if (deviceOption != nullptr && *deviceOption != '\0') {
    root = deviceOption;
  } else if (const char* env = std::getenv("VELORA_DEVICE"); env != nullptr && *env != '\0') {
    root = env;
  } else {
    root = "device";
  }
  return std::filesystem::absolute(root).lexically_normal();
}

std::filesystem::path DeviceRoot() {
  MutexLock lock(g_mutex);
  if (!g_root) g_root = ResolveDeviceRoot(nullptr);
  return *g_root;
}

void SetDeviceRoot(const std::filesystem::path& root) {
  MutexLock lock(g_mutex);
  g_root = std::filesystem::absolute(root).lexically_normal();
  g_generation.fetch_add(1);
}

uint64_t DeviceRootGeneration() { return g_generation.load(); }

bool CreateDeviceRoot(const std::filesystem::path& root) {
  const std::filesystem::path folder = root.has_filename() ? root : root.parent_path();
  std::error_code error;
  if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), error);
  return !error && MakePrivateFolder(folder) && MakePrivateFolder(folder / "fs") && MakePrivateFolder(folder / "run");
}

std::filesystem::path FileSystemRoot() { return DeviceRoot() / "fs"; }

std::filesystem::path RunDirectory() { return DeviceRoot() / "run"; }

}  // namespace ce
