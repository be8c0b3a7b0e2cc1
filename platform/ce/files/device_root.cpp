#include "platform/ce/files/device_root.h"

#include <atomic>
#include <cstdlib>
#include <optional>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/files/private_folder.h"

namespace ce {
namespace {

// The device root in force, resolved on first use.
Mutex g_mutex;
std::optional<std::filesystem::path> g_root GUARDED_BY(g_mutex);
std::atomic<uint64_t> g_generation{1};

}  // namespace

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
