#include "platform/ce/kernel/named_mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/kernel/object_names.h"
#include "platform/ce/last_error.h"

namespace {

// Longest host file name (NAME_MAX) less the room for the prefix.
constexpr size_t kLongestEscapedName = 240;

// The named mutexes of this process by lock file, and every mutex's count of
// handles.
ce::Mutex g_namesMutex;

// One mutex of this process, shared by all its handles. A named one holds a
// shared lock on its file while this process has a handle to it: that lock is
// what other processes see, and the kernel drops it when the process dies.
struct MutexState {
  std::string lockFile;  // empty for an unnamed mutex
  int presenceFd = -1;
  size_t handles GUARDED_BY(g_namesMutex) = 0;
  ce::Mutex ownerMutex;  // the owning thread and its count
  std::thread::id owner GUARDED_BY(ownerMutex);
  unsigned recursion GUARDED_BY(ownerMutex) = 0;
};

std::map<std::string, std::shared_ptr<MutexState>> g_named GUARDED_BY(g_namesMutex);

void Unreference(const std::shared_ptr<MutexState>& state) {
  ce::MutexLock lock(g_namesMutex);
  if (--state->handles > 0 || state->lockFile.empty()) return;
  close(state->presenceFd);
  g_named.erase(state->lockFile);
}

class MutexHandle : public ce::KernelObject {
 public:
  explicit MutexHandle(std::shared_ptr<MutexState> state) : state_(std::move(state)) {}
  ~MutexHandle() override { Unreference(state_); }
  MutexHandle(const MutexHandle&) = delete;
  MutexHandle& operator=(const MutexHandle&) = delete;

  MutexState& state() { return *state_; }

 private:
  std::shared_ptr<MutexState> state_;
};

// Answers whether another process holds the name, leaving a shared lock on
// `fd` either way. The guard makes the test-then-share step atomic among
// creators: an exclusive lock that succeeds proves nobody else holds the
// name, and flock's conversion to shared is not atomic on its own.
std::optional<bool> JoinName(const std::filesystem::path& directory, int fd) {
  const int guard = open((directory / ".guard").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (guard < 0) return std::nullopt;
  std::optional<bool> existed;
  if (flock(guard, LOCK_EX) == 0) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      existed = false;
    } else if (errno == EWOULDBLOCK) {
      existed = true;
    }
    if (existed && flock(fd, LOCK_SH) != 0) existed.reset();
  }
  close(guard);
  return existed;
}

HANDLE NewHandle(const std::shared_ptr<MutexState>& state) REQUIRES(g_namesMutex) {
  ++state->handles;
  return ce::AddHandle(std::make_shared<MutexHandle>(state));
}

void TakeInitialOwnership(MutexState& state) {
  ce::MutexLock lock(state.ownerMutex);
  state.owner = std::this_thread::get_id();
  state.recursion = 1;
}

}  // namespace

HANDLE CreateMutexW(void* /*security*/, BOOL initialOwner, const char16_t* name) {
  const std::u16string_view nameText = name == nullptr ? std::u16string_view() : std::u16string_view(name);
  if (nameText.empty()) {
    auto state = std::make_shared<MutexState>();
    if (initialOwner) TakeInitialOwnership(*state);
    ce::MutexLock lock(g_namesMutex);
    SetLastError(ERROR_SUCCESS);
    return NewHandle(state);
  }
  const std::string escaped = ce::EscapedObjectName(nameText);
  if (nameText.size() > MAX_PATH || escaped.size() > kLongestEscapedName) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return nullptr;
  }
  const auto directory = ce::PrivateRunFolder("mutexes");
  if (!directory) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  const std::string lockFile = (*directory / escaped).string();

  ce::MutexLock lock(g_namesMutex);
  if (const auto it = g_named.find(lockFile); it != g_named.end()) {
    const HANDLE handle = NewHandle(it->second);
    SetLastError(ERROR_ALREADY_EXISTS);
    return handle;
  }
  const int fd = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  const auto existed = JoinName(*directory, fd);
  if (!existed) {
    close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  auto state = std::make_shared<MutexState>();
  state->lockFile = lockFile;
  state->presenceFd = fd;
  if (initialOwner && !*existed) TakeInitialOwnership(*state);
  g_named.emplace(lockFile, state);
  const HANDLE handle = NewHandle(state);
  SetLastError(*existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

BOOL ReleaseMutex(HANDLE mutex) {
  const auto handle = ce::FindHandleOf<MutexHandle>(mutex);
  if (!handle) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  MutexState& state = handle->state();
  ce::MutexLock lock(state.ownerMutex);
  if (state.recursion == 0 || state.owner != std::this_thread::get_id()) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  if (--state.recursion == 0) state.owner = std::thread::id();
  return TRUE;
}
