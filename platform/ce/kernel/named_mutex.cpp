#include "platform/ce/kernel/named_mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/files/run_lock.h"
#include "platform/ce/kernel/object_names.h"
#include "platform/ce/last_error.h"

namespace {

// Longest host file name (NAME_MAX) less the room for the prefix.
constexpr size_t kLongestEscapedName = 240;
// The folder of run/ that holds the names' files.
constexpr char kMutexFolder[] = "mutexes";

// The named mutexes of this process by lock file, and every mutex's count of
// handles.
ce::Mutex g_namesMutex;

// One mutex of this process, shared by all its handles. A named one holds a
// shared lock on its file while this process has a handle to it: that lock is
// what other processes see, and the kernel drops it when the process dies.
struct MutexState {
  std::string lockFile;  // empty for an unnamed mutex
  int presenceFd = -1;
  int ownerFd = -1;  // the owner file: locked and stamped by the owning process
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
  close(state->ownerFd);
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
// `fd` either way; nullopt with the error CreateMutexW fails with. The guard
// makes the test-then-share step atomic among creators: an exclusive lock
// that succeeds proves nobody else holds the name, and flock's conversion to
// shared is not atomic on its own. The guard is waited for as long as any
// lock under run/ (run_lock.h): a creator stopped inside this step fails the
// others' creates with ERROR_TIMEOUT. The shared lock is never waited for:
// only a creator inside this step holds a name's file exclusively, and it
// holds the guard meanwhile.
std::optional<bool> JoinName(int fd, DWORD* error) {
  const ce::RunLock guard(std::string(kMutexFolder) + "/.guard");
  if (!guard.held()) {
    *error = guard.error() == static_cast<DWORD>(ERROR_TIMEOUT) ? ERROR_TIMEOUT : ERROR_ACCESS_DENIED;
    return std::nullopt;
  }
  std::optional<bool> existed;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    existed = false;
  } else if (errno == EWOULDBLOCK) {
    existed = true;
  }
  if (existed && flock(fd, LOCK_SH) != 0) existed.reset();
  if (!existed) *error = ERROR_ACCESS_DENIED;
  return existed;
}

HANDLE NewHandle(const std::shared_ptr<MutexState>& state) REQUIRES(g_namesMutex) {
  ++state->handles;
  return ce::AddHandle(std::make_shared<MutexHandle>(state));
}

// How often a waiter looks at an owner lock that another process holds.
constexpr auto kOwnerPoll = std::chrono::milliseconds(5);

enum class Claim { kTaken, kAbandoned, kBusy };

// Takes the owner lock of a named mutex for this process; kAbandoned when the
// last owner's stamp is still there. An unnamed mutex has no owner file.
Claim ClaimOwnerFile(const MutexState& state) {
  if (state.ownerFd < 0) return Claim::kTaken;
  if (flock(state.ownerFd, LOCK_EX | LOCK_NB) != 0) return Claim::kBusy;
  char stamp[16];
  const bool abandoned = pread(state.ownerFd, stamp, sizeof stamp, 0) > 0;
  const std::string pid = std::to_string(getpid());
  if (ftruncate(state.ownerFd, 0) != 0 || pwrite(state.ownerFd, pid.data(), pid.size(), 0) < 0) {
    // The stamp only tells a later owner about a death; ownership stands.
  }
  return abandoned ? Claim::kAbandoned : Claim::kTaken;
}

void ReleaseOwnerFile(const MutexState& state) {
  if (state.ownerFd < 0) return;
  if (ftruncate(state.ownerFd, 0) != 0) {
    // A stamp left behind makes the next owner see an abandoned mutex, which
    // it still owns: nothing is lost.
  }
  flock(state.ownerFd, LOCK_UN);
}

void TakeInitialOwnership(MutexState& state) {
  ce::MutexLock lock(state.ownerMutex);
  if (ClaimOwnerFile(state) == Claim::kBusy) return;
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
  const auto directory = ce::PrivateRunFolder(kMutexFolder);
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
  DWORD joinError = 0;
  const auto existed = JoinName(fd, &joinError);
  if (!existed) {
    close(fd);
    SetLastError(joinError);
    return nullptr;
  }
  const int ownerFd = open((lockFile + ".owner").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (ownerFd < 0) {
    close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  auto state = std::make_shared<MutexState>();
  state->lockFile = lockFile;
  state->presenceFd = fd;
  state->ownerFd = ownerFd;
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
  if (--state.recursion == 0) {
    state.owner = std::thread::id();
    ReleaseOwnerFile(state);
  }
  return TRUE;
}

DWORD WaitForMutex(HANDLE mutex, DWORD milliseconds) {
  const auto handle = ce::FindHandleOf<MutexHandle>(mutex);
  if (!handle) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  MutexState& state = handle->state();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    {
      ce::MutexLock lock(state.ownerMutex);
      if (state.recursion > 0 && state.owner == std::this_thread::get_id()) {
        ++state.recursion;
        return WAIT_OBJECT_0;
      }
      if (state.recursion == 0) {
        const Claim claim = ClaimOwnerFile(state);
        if (claim != Claim::kBusy) {
          state.owner = std::this_thread::get_id();
          state.recursion = 1;
          return claim == Claim::kAbandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
        }
      }
    }
    if (milliseconds != INFINITE && std::chrono::steady_clock::now() >= deadline) return WAIT_TIMEOUT;
    std::this_thread::sleep_for(kOwnerPoll);
  }
}
