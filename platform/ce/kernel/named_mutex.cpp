#include "platform/ce/kernel/named_mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/change_points.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/errno_errors.h"
#include "platform/ce/files/regular_file.h"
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
// read lock on its file while this process has a handle to it (JoinName):
// that lock is what other processes see, and the kernel drops it when the
// process dies.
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

// A name's file is never written: its bytes 1 and 2 carry locks of open file
// descriptions (fcntl F_OFD_*), which the kernel drops when the last
// descriptor of the description closes, however the process ends. Every
// process with a handle holds a read lock on the presence byte, or on the
// overflow byte when it joined while a creator was stalled. A joiner takes
// the write lock on the presence byte only to learn that nobody holds that
// byte, and turns it into a read lock at once; the kernel does so in one
// step, so no other process ever finds the byte free meanwhile.
constexpr off_t kPresenceByte = 1;
constexpr off_t kOverflowByte = 2;
// How often a joiner looks again at a presence byte a creator has
// write-locked, and how long it looks before it takes that creator for
// stopped (a debugger, Ctrl-Z) or hung: its write lock lasts microseconds.
constexpr auto kLookAgain = std::chrono::milliseconds(1);
constexpr auto kStalledCreator = std::chrono::milliseconds(100);

struct flock ByteLock(short type, off_t byte) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  lock.l_pid = 0;  // open file description locks require it
  return lock;
}

enum class Take { kTaken, kHeldElsewhere, kFailed };

Take TryLock(int fd, short type, off_t byte) {
  struct flock lock = ByteLock(type, byte);
  if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return Take::kTaken;
  return errno == EAGAIN || errno == EACCES ? Take::kHeldElsewhere : Take::kFailed;
}

// Whether another open file description holds any lock on `byte`.
std::optional<bool> LockedElsewhere(int fd, off_t byte) {
  struct flock lock = ByteLock(F_WRLCK, byte);
  if (fcntl(fd, F_OFD_GETLK, &lock) != 0) return std::nullopt;
  return lock.l_type != F_UNLCK;
}

// A joiner that found the presence byte write-locked for kStalledCreator
// takes its creator for stopped or hung and the name for existing, holding
// the overflow byte. Nobody write-locks the overflow byte: a read lock fails
// for no lock.
std::optional<bool> JoinBesideStalledCreator(int fd, std::u16string_view name) {
  if (TryLock(fd, F_RDLCK, kOverflowByte) != Take::kTaken) return std::nullopt;
  NKDbgPrintfW(u"Named mutex: another process stopped while it made %s; taken as existing\n", name);
  return true;
}

// Answers whether another process holds the name, leaving a read lock on
// `fd` either way; nullopt when the file cannot be locked. Exactly one of the
// processes that join a name at once finds it new: the one whose write lock
// on the presence byte succeeds while nobody holds the overflow byte. The
// overflow byte is looked at before the write lock is tried, so a joiner that
// comes to it while that creator is stalled cannot change the creator's
// answer; and a stalled creator never makes another process wait longer
// than kStalledCreator.
std::optional<bool> JoinName(int fd, std::u16string_view name) {
  const auto stalled = std::chrono::steady_clock::now() + kStalledCreator;
  for (;;) {
    const auto overflow = LockedElsewhere(fd, kOverflowByte);
    if (!overflow) return std::nullopt;
    const Take write = TryLock(fd, F_WRLCK, kPresenceByte);
    if (write == Take::kTaken) {
      ce::ReachChangePoint("named mutex");
      if (TryLock(fd, F_RDLCK, kPresenceByte) != Take::kTaken) return std::nullopt;
      return *overflow;
    }
    if (write == Take::kFailed) return std::nullopt;
    const Take read = TryLock(fd, F_RDLCK, kPresenceByte);
    if (read == Take::kTaken) return true;
    if (read == Take::kFailed) return std::nullopt;
    if (std::chrono::steady_clock::now() >= stalled) return JoinBesideStalledCreator(fd, name);
    std::this_thread::sleep_for(kLookAgain);
  }
}

// Whether another open file description holds the name: a lock on its
// presence or overflow byte.
std::optional<bool> HeldElsewhere(int fd) {
  const auto presence = LockedElsewhere(fd, kPresenceByte);
  if (!presence || *presence) return presence;
  return LockedElsewhere(fd, kOverflowByte);
}

// JoinName for a process that can only read the name's file (a read-only
// device root): it cannot make a name, so it joins only one that another
// process holds, and locks a byte only once it has seen another hold one,
// since a creator would take a name held by this process alone for existing.
// The holder seen may let go before the read lock is taken: a look after it
// makes sure the name is still held.
// True once joined (a read lock left on `fd`), false when nobody holds the
// name, nullopt when the file cannot be locked.
std::optional<bool> JoinHeldName(int fd, std::u16string_view name) {
  const auto stalled = std::chrono::steady_clock::now() + kStalledCreator;
  for (;;) {
    const auto held = HeldElsewhere(fd);
    if (!held || !*held) return held;
    const Take read = TryLock(fd, F_RDLCK, kPresenceByte);
    if (read == Take::kTaken) return HeldElsewhere(fd);
    if (read == Take::kFailed) return std::nullopt;
    if (std::chrono::steady_clock::now() >= stalled) return JoinBesideStalledCreator(fd, name);
    std::this_thread::sleep_for(kLookAgain);
  }
}

// Opens a name's file for reading and writing, made when missing; on a
// read-only device root, one that is there for reading only (`*readOnly`,
// when asked, set). -1 with errno otherwise.
int OpenNameFile(const std::string& path, bool* readOnly = nullptr) {
  if (readOnly != nullptr) *readOnly = false;
  const int fd = ce::OpenRegularFile(path, O_RDWR | O_CREAT, 0600);
  if (fd >= 0 || errno != EROFS) return fd;
  if (readOnly != nullptr) *readOnly = true;
  return ce::OpenRegularFile(path, O_RDONLY);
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
    SetLastError(ce::ErrorFromErrno(errno));
    return nullptr;
  }
  const std::string lockFile = (*directory / escaped).string();

  ce::MutexLock lock(g_namesMutex);
  if (const auto it = g_named.find(lockFile); it != g_named.end()) {
    const HANDLE handle = NewHandle(it->second);
    SetLastError(ERROR_ALREADY_EXISTS);
    return handle;
  }
  bool readOnly = false;
  const int fd = OpenNameFile(lockFile, &readOnly);
  if (fd < 0) {
    // A name whose file a read-only root lacks is held by nobody.
    SetLastError(readOnly && errno == ENOENT ? ERROR_WRITE_PROTECT : ce::ErrorFromErrno(errno));
    return nullptr;
  }
  const auto existed = readOnly ? JoinHeldName(fd, nameText) : JoinName(fd, nameText);
  if (!existed || (readOnly && !*existed)) {
    const int lockError = errno;
    close(fd);
    SetLastError(existed ? ERROR_WRITE_PROTECT : ce::ErrorFromErrno(lockError));
    return nullptr;
  }
  // The owner file's stamp is not written on a read-only root: an owner that
  // dies there leaves the last stamp as it was.
  const int ownerFd = OpenNameFile(lockFile + ".owner");
  if (ownerFd < 0) {
    const int ownerError = errno;
    close(fd);
    SetLastError(ce::ErrorFromErrno(ownerError));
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
