#include "platform/ce/files/shared_words.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <string>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/errno_errors.h"
#include "platform/ce/errors.h"
#include "platform/ce/files/backed_file.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/files/file_trouble.h"
#include "platform/ce/files/private_folder.h"
#include "platform/ce/files/regular_file.h"
#include "platform/ce/velora_assert.h"

namespace ce {
namespace {

static_assert(std::atomic_ref<uint64_t>::is_always_lock_free, "words shared by processes need lock-free steps");

std::atomic<int> g_roomFailure{0};
std::atomic<uint64_t> g_raises{0};

// Room on the disk for the first `size` bytes of the file, which grows to
// that size if shorter. Never ftruncate: a file grown without room would
// look whole to the other processes, and kill the first that writes there.
// 0 or an errno.
int GiveRoom(int fd, const struct stat& info, off_t size) {
  if (const int failure = g_roomFailure.load(); failure != 0) return failure;
  // A file whose every block is there already is left as it is: giving it
  // room again would move its change time, which tells the other processes
  // that it was written from outside (ChangeTime).
  if (info.st_size >= size && info.st_blocks * 512 >= size) return 0;
  return BackFile(fd, size);
}

// When the file was last changed: cut, grown, written by a copy put in its
// place (`cp` over it keeps its inode), or, on some file systems, written
// through a mapping for the first time since its page was last saved.
uint64_t ChangeTime(const struct stat& info) {
  return static_cast<uint64_t>(info.st_ctim.tv_sec) * 1000000000u + static_cast<uint64_t>(info.st_ctim.tv_nsec);
}

// Nonzero, and another each time: one process's words made afresh twice, or
// two processes' at once, get epochs of their own.
uint64_t NewEpoch() {
  static std::atomic<uint64_t> made{0};
  const auto now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  const uint64_t epoch = (uint64_t{static_cast<uint32_t>(getpid())} << 32) ^ now ^ (made.fetch_add(1) << 48);
  return epoch == 0 ? 1 : epoch;
}

struct Mapped {
  uint64_t generation = 0;
  std::shared_ptr<SharedWords> words;
};

Mutex g_mappedMutex;
// The words of the device root in force, by name.
std::map<std::string, Mapped, std::less<>> g_mapped GUARDED_BY(g_mappedMutex);

}  // namespace

void FailSharedWordsRoomForTest(int error) { g_roomFailure.store(error); }

uint64_t SharedWordsRaisesForTest() { return g_raises.load(); }

std::shared_ptr<SharedWords> SharedWords::Map(const std::string& name, size_t count, int* error) {
  const std::filesystem::path path = RunDirectory() / name;
  const size_t bytes = (count + kExtraWords) * sizeof(uint64_t);
  const int fd = OpenRegularFile(path, O_RDWR | O_CREAT, 0600);
  if (fd < 0) {
    // A FIFO or a device planted there shares no words, any more than a link.
    *error = errno == EINVAL ? EPERM : errno;
    TellFileTroubleOnce(path, "cannot be opened to share its words", *error);
    return nullptr;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    *error = errno;
  } else {
    // Growing only: two processes that make the file at once both make it
    // this size, and a larger file (a later program's) keeps its words.
    *error = GiveRoom(fd, info, static_cast<off_t>(bytes));
  }
  void* words = MAP_FAILED;
  if (*error == 0) {
    words = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (words == MAP_FAILED) *error = errno;
  }
  if (*error != 0) {
    close(fd);
    TellFileTroubleOnce(path, "cannot share its words", *error);
    return nullptr;
  }
  return std::shared_ptr<SharedWords>(new SharedWords(static_cast<uint64_t*>(words), count, fd, path));
}

std::shared_ptr<SharedWords> SharedWords::Of(std::string_view name, size_t count, const Raise& raise, DWORD* error) {
  VELORA_ASSERT(count > 0);
  DWORD failed = ERROR_SUCCESS;
  if (error == nullptr) error = &failed;
  *error = ERROR_SUCCESS;
  const uint64_t generation = DeviceRootGeneration();
  std::shared_ptr<SharedWords> words;
  // The status of the file in force.
  std::optional<struct stat> seen;
  {
    MutexLock lock(g_mappedMutex);
    const auto it = g_mapped.find(name);
    if (it != g_mapped.end() && it->second.generation == generation) {
      VELORA_ASSERT(it->second.words->count() == count);
      if (!it->second.words->shared()) return it->second.words;
      seen = it->second.words->Whole();
      if (seen) {
        words = it->second.words;
      } else {
        // Cut or replaced: mapped again, the cut file grown with room.
        g_mapped.erase(it);
      }
    }
    if (!words) {
      const std::string key(name);
      if (!IsPrivateFolder(RunDirectory())) {
        words.reset(new SharedWords(new uint64_t[count + kExtraWords](), count, -1, {}));
      } else {
        int mapError = 0;
        words = Map(key, count, &mapError);
        if (!words) {
          *error = ErrorFromErrno(mapError);
          return nullptr;
        }
        seen = words->Whole();
      }
      g_mapped.insert_or_assign(key, Mapped{generation, words});
    }
  }
  // Outside the lock: a raise may read what takes locks of its own, whose
  // holders may want shared words meanwhile. Words this process mapped
  // before may have been cut and grown again by another process that has not
  // raised them yet: whoever finds them unready raises them before use.
  if (words->shared()) {
    // A file replaced or cut right after it was mapped is met at the next use.
    *error = words->MakeReady(raise, seen);
    if (*error != ERROR_SUCCESS) return nullptr;
  }
  return words;
}

SharedWords::~SharedWords() {
  if (shared()) {
    munmap(words_, (count_ + kExtraWords) * sizeof(uint64_t));
    close(fd_);
  } else {
    delete[] words_;
  }
}

std::optional<struct stat> SharedWords::Whole() const {
  struct stat kept {};
  struct stat named {};
  // A file cut while mapped kills whoever touches a word past its end; one
  // replaced is no longer what the others map. Between this look and the
  // use a cut may still come: only a cut made from outside the device's
  // programs, which run/ being private leaves to its own user.
  if (fstat(fd_, &kept) != 0 || static_cast<size_t>(kept.st_size) < (count_ + kExtraWords) * sizeof(uint64_t) ||
      lstat(path_.c_str(), &named) != 0 || named.st_dev != kept.st_dev || named.st_ino != kept.st_ino) {
    return std::nullopt;
  }
  return kept;
}

void SharedWords::WriteEveryPage() const {
  static const auto pageWords = static_cast<size_t>(sysconf(_SC_PAGESIZE)) / sizeof(uint64_t);
  for (size_t index = 0; index < count_ + kExtraWords; index += pageWords) {
    std::atomic_ref<uint64_t>(words_[index]).fetch_or(0);
  }
}

DWORD SharedWords::MakeReady(const Raise& raise, const std::optional<struct stat>& seen) const {
  // Words raised since the file last changed are current. Any other change
  // may have put back an old copy whose counts lie below numbers in use, its
  // ready word set as it was then; one with another inode is a copy moved
  // into place.
  if (seen && ReadyWord().load() != 0 && ChangedWord().load() == ChangeTime(*seen) &&
      InodeWord().load() == static_cast<uint64_t>(seen->st_ino)) {
    // This process's writes to the words, made now rather than by its
    // caller, move the change time only between the two looks: the time
    // they gave is taken as the words', unless another process took one
    // meanwhile (it then raises the words again: nothing is lost).
    WriteEveryPage();
    struct stat after {};
    if (fstat(fd_, &after) == 0 && ChangeTime(after) != ChangeTime(*seen)) {
      uint64_t changed = ChangeTime(*seen);
      ChangedWord().compare_exchange_strong(changed, ChangeTime(after));
    }
    return ERROR_SUCCESS;
  }
  g_raises.fetch_add(1);
  // The raise's writes, and the marks below, must not look like a change.
  WriteEveryPage();
  struct stat info {};
  if (fstat(fd_, &info) != 0) return ErrorFromErrno(errno);
  if (raise) {
    if (const DWORD error = raise(*this); error != ERROR_SUCCESS) return error;
  }
  // Of processes raising at once, any may mark the words ready: each raised
  // them before, and a raise never lowers a count.
  uint64_t unready = 0;
  ReadyWord().compare_exchange_strong(unready, NewEpoch());
  InodeWord().store(static_cast<uint64_t>(info.st_ino));
  ChangedWord().store(ChangeTime(info));
  return ERROR_SUCCESS;
}

std::atomic_ref<uint64_t> SharedWords::Word(size_t index) const {
  VELORA_ASSERT(index < count_);
  return std::atomic_ref<uint64_t>(words_[index]);
}

void SharedWords::RaiseTo(size_t index, uint64_t value) const {
  auto word = Word(index);
  uint64_t seen = word.load();
  while (seen < value && !word.compare_exchange_weak(seen, value)) {
  }
}

uint64_t SharedWords::Epoch() const { return shared() ? ReadyWord().load() : 0; }

}  // namespace ce
