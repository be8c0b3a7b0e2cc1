#include "platform/ce/files/shared_words.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/files/private_folder.h"
#include "platform/ce/velora_assert.h"

namespace ce {
namespace {

static_assert(std::atomic_ref<uint64_t>::is_always_lock_free, "words shared by processes need lock-free steps");

// The words of run/NAME, or nullptr when run/ cannot hold them.
uint64_t* MapWords(const std::string& name, size_t count) {
  const std::filesystem::path run = RunDirectory();
  if (!IsPrivateFolder(run)) return nullptr;
  const int fd = open((run / name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return nullptr;
  const off_t size = static_cast<off_t>(count * sizeof(uint64_t));
  struct stat info {};
  void* words = MAP_FAILED;
  // Growing only: two processes that make the file at once both make it
  // this size, and a larger file (a later program's) keeps its words.
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
      (info.st_size >= size || ftruncate(fd, size) == 0)) {
    words = mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  }
  close(fd);
  return words == MAP_FAILED ? nullptr : static_cast<uint64_t*>(words);
}

struct Mapped {
  uint64_t generation = 0;
  std::shared_ptr<SharedWords> words;
};

Mutex g_mappedMutex;
// The words of the device root in force, by name.
std::map<std::string, Mapped, std::less<>> g_mapped GUARDED_BY(g_mappedMutex);

}  // namespace

std::shared_ptr<SharedWords> SharedWords::Of(std::string_view name, size_t count) {
  VELORA_ASSERT(count > 0);
  const uint64_t generation = DeviceRootGeneration();
  MutexLock lock(g_mappedMutex);
  auto it = g_mapped.find(name);
  if (it != g_mapped.end() && it->second.generation == generation) {
    VELORA_ASSERT(it->second.words->count() == count);
    return it->second.words;
  }
  const std::string key(name);
  uint64_t* words = MapWords(key, count);
  const bool mapped = words != nullptr;
  if (!mapped) words = new uint64_t[count]();
  std::shared_ptr<SharedWords> made(new SharedWords(words, count, mapped));
  g_mapped.insert_or_assign(key, Mapped{generation, made});
  return made;
}

SharedWords::~SharedWords() {
  if (mapped_) {
    munmap(words_, count_ * sizeof(uint64_t));
  } else {
    delete[] words_;
  }
}

std::atomic_ref<uint64_t> SharedWords::Word(size_t index) const {
  VELORA_ASSERT(index < count_);
  return std::atomic_ref<uint64_t>(words_[index]);
}

}  // namespace ce
