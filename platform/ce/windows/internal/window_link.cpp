#include "platform/ce/windows/internal/window_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/errno_errors.h"
#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/files/private_folder.h"
#include "platform/ce/kernel/pid_namespace.h"
#include "platform/ce/kernel/process_start.h"
#include "platform/ce/kernel/thread_room.h"
#include "platform/ce/velora_assert.h"
#include "platform/ce/windows/internal/held_server.h"
#include "platform/ce/windows/internal/link_exchange.h"
#include "platform/ce/windows/internal/served_connections.h"
#include "platform/ce/windows/internal/socket_address.h"
#include "platform/ce/windows/internal/window_frame.h"
#include "platform/ce/windows/internal/window_lookup.h"
#include "platform/ce/windows/internal/window_records.h"
#include "platform/ce/windows/message_queue.h"

namespace ce::detail {
namespace {

using Clock = std::chrono::steady_clock;

// A listener is reached and answers at once; only a window procedure may
// take long. A process that cannot be reached, or does not answer, within
// this is taken for one without the window asked about.
constexpr auto kPromptAnswer = std::chrono::seconds(5);
// A sender writes its whole request as soon as it is connected; a connection
// that has not brought it by then is dropped. A listener that can start a
// thread for each connection serves kMaxServedConnections at once, so
// connections stalled ahead of a sender in the listen backlog
// (kListenBacklog) are gone within two such times, before the sender's own
// wait for an answer (kPromptAnswer) ends. That does not hold on the thread
// held for a process at its thread limit (held_server.h), which serves one
// connection at a time, a stalled one for this long: only two stalled
// senders ahead of another leave it time to be answered. Behind three, its
// wait ends first: `send home` fails after kPromptAnswer, and a `send close`
// fails and its post is dropped with its connection, whose sender hung up
// while it waited for the held thread.
constexpr auto kRequestArrival = std::chrono::seconds(2);
constexpr int kListenBacklog = 64;
// With threads to serve connections; not with the held thread alone.
static_assert(kListenBacklog / kMaxServedConnections * kRequestArrival < kPromptAnswer);

// A process that is only told something is reached at once, or, with its
// listen backlog full, within this; it is not waited for longer.
constexpr auto kTellReach = std::chrono::milliseconds(100);

enum class ReadResult { kDone, kClosed, kTimeout };

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Some of `bytes` (at least one), waiting for them until the deadline;
// `got` is how many came.
ReadResult ReadSome(int fd, std::span<uint8_t> bytes, Clock::time_point deadline, size_t* got) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return ReadResult::kTimeout;
    pollfd ready{fd, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(std::min<int64_t>(left, INT32_MAX)));
    if (polled < 0 && errno == EINTR) continue;
    if (polled < 0) return ReadResult::kClosed;
    if (polled == 0) return ReadResult::kTimeout;
    const ssize_t n = recv(fd, bytes.data(), bytes.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return ReadResult::kClosed;
    *got = static_cast<size_t>(n);
    return ReadResult::kDone;
  }
}

ReadResult ReadExact(int fd, std::span<uint8_t> bytes, Clock::time_point deadline) {
  size_t done = 0;
  while (done < bytes.size()) {
    size_t got = 0;
    if (const ReadResult result = ReadSome(fd, bytes.subspan(done), deadline, &got); result != ReadResult::kDone) {
      return result;
    }
    done += got;
  }
  return ReadResult::kDone;
}

// A body of `length` bytes, kept as it arrives: what it holds follows the
// bytes received, never the length a sender declares and then withholds.
ReadResult ReadBody(int fd, size_t length, Clock::time_point deadline, std::vector<uint8_t>* body) {
  std::array<uint8_t, 16 * 1024> piece;
  while (body->size() < length) {
    const size_t wanted = std::min(piece.size(), length - body->size());
    size_t got = 0;
    if (const ReadResult result = ReadSome(fd, std::span(piece.data(), wanted), deadline, &got);
        result != ReadResult::kDone) {
      return result;
    }
    body->insert(body->end(), piece.data(), piece.data() + got);
  }
  return ReadResult::kDone;
}

// A request to one process, reached by the answer's deadline or, for an
// answer that may take as long as the peer lives, within kPromptAnswer; 0 or
// an error code.
DWORD Exchange(const std::filesystem::path& socket, const Request& request, std::optional<Clock::time_point> answerBy,
               Reply* reply) {
  const LinkOutcome outcome =
      ExchangeWith(socket, request, LinkDeadlines{answerBy.value_or(Clock::now() + kPromptAnswer), answerBy});
  if (outcome.error == 0) *reply = outcome.reply;
  return outcome.error;
}

HWND LocalHandle(uint64_t value) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(value)); }

Reply Answer(Request& request) {
  MessageRequest& m = request.message;
  const HWND window = LocalHandle(m.window);
  switch (request.kind) {
    case RequestKind::kActivate:
      return Reply{ActivateLocalWindow(LocalHandle(request.activate.window), request.activate.active), 0};
    case RequestKind::kShow: {
      const HWND shown = LocalHandle(request.show.window);
      if (!IsLocalWindow(shown)) return Reply{ERROR_INVALID_HANDLE, 0};
      return Reply{0, static_cast<uint64_t>(ShowWindow(shown, static_cast<int>(request.show.command)))};
    }
    case RequestKind::kPost: break;  // answered by Serve as the message is queued
    case RequestKind::kSend: {
      if (!IsLocalWindow(window)) return Reply{ERROR_INVALID_HANDLE, 0};
      COPYDATASTRUCT copy{};
      LPARAM lParam = static_cast<LPARAM>(m.lParam);
      if (m.dataWord) {
        copy = COPYDATASTRUCT{*m.dataWord, static_cast<DWORD>(m.data.size()), m.data.empty() ? nullptr : m.data.data()};
        lParam = reinterpret_cast<LPARAM>(&copy);
      }
      LRESULT result = 0;
      const DWORD error = SendToLocalWindow(window, m.message, m.wParam, lParam, &result);
      return Reply{error, static_cast<uint64_t>(result)};
    }
  }
  return Reply{ERROR_INVALID_PARAMETER, 0};
}

// The one request a connection carries; nullopt when it ends or stalls
// before a whole request came, or sends anything but a well-formed one.
// `empty` tells a connection that ended before its first byte: a reader that
// asked whether this process listens (window_sockets.h).
std::optional<Request> ReadRequest(int fd, bool* empty) {
  std::array<uint8_t, kRequestHeaderSize> headerBytes{};
  const auto deadline = Clock::now() + kRequestArrival;
  size_t first = 0;
  const ReadResult opening = ReadSome(fd, headerBytes, deadline, &first);
  *empty = opening == ReadResult::kClosed;
  if (opening != ReadResult::kDone) return std::nullopt;
  if (ReadExact(fd, std::span(headerBytes).subspan(first), deadline) != ReadResult::kDone) return std::nullopt;
  const auto header = DecodeRequestHeader(headerBytes);
  if (!header) return std::nullopt;
  std::vector<uint8_t> body;
  if (ReadBody(fd, header->bodyLength, deadline, &body) != ReadResult::kDone) return std::nullopt;
  return DecodeRequestBody(header->kind, body);
}

// Anything malformed ends the connection without an answer; the listener
// and every other connection go on. The debug line names the sender, since
// only a program of the device's own user can have sent it. The thread
// serving it ends the connection afterwards (ServedConnections::End).
void Serve(ServedConnections& served, ServedConnections::Id id, int fd) {
  bool empty = false;
  if (auto request = ReadRequest(fd, &empty); !request) {
    const auto peer = PeerCredentials(fd);
    if (!empty) NKDbgPrintfW(u"Window link: dropped a malformed request from process %d\n", peer ? peer->pid : 0);
  } else if (request->kind == RequestKind::kPost) {
    // Answered once queued and before the owner thread can take it: the
    // sender's next post, or anyone's after it, queues behind this one, and
    // a message that ends this process does not cost its sender the answer.
    const MessageRequest& m = request->message;
    const DWORD error =
        PostToLocalWindow(LocalHandle(m.window), m.message, m.wParam, static_cast<LPARAM>(m.lParam), [fd] {
          WriteAll(fd, EncodeReply(Reply{0, 0}));
        });
    if (error != 0) WriteAll(fd, EncodeReply(Reply{error, 0}));
  } else {
    // The answer may wait on a window procedure: a sender that gives up
    // meanwhile no longer holds a place. One that hangs up once it has its
    // answer leaves nothing waiting, so the place is kept to the end.
    served.Watch(id, fd);
    const Reply reply = Answer(*request);
    served.Unwatch(id);
    WriteAll(fd, EncodeReply(reply));
  }
}

// How long the listener leaves the backlog alone when it lacks the
// descriptors, memory or threads to take a connection, unless a served
// connection ends first.
constexpr auto kResourceWait = std::chrono::milliseconds(100);

class Listener {
 public:
  // The listener, or why there is none.
  static std::unique_ptr<Listener> Start(DWORD* error) {
    const std::filesystem::path dir = WindowsFolder();
    // Other users must not even see which programs run, so nothing is
    // published into a folder they could enter.
    *error = ERROR_ACCESS_DENIED;
    if (!IsPrivateFolder(RunDirectory())) return nullptr;
    if (!MakePrivateFolder(dir) || !IsPrivateFolder(dir)) return nullptr;
    // A socket without its process's start could not be told from a later
    // process's.
    int startError = 0;
    const auto writer = OwnWriter(&startError);
    if (!writer) {
      *error = ErrorFromErrno(startError);
      return nullptr;
    }

    // Bound under a passing name and renamed once it listens, so that a finder
    // never takes a starting listener for a dead one: a socket file that
    // refuses connections is an ended writer's (private_folder_writers.h).
    const std::filesystem::path final = WindowSocketPath(*writer);
    const std::filesystem::path staging = final.string() + ".new";
    SocketAddress address;
    *error = address.Name(staging);
    if (*error != ERROR_SUCCESS) return nullptr;
    auto listener = std::unique_ptr<Listener>(new Listener(*writer, final));
    listener->fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    listener->spare_ = OpenSpare();
    if (listener->fd_ < 0 || listener->spare_ < 0 || pipe2(listener->stop_, O_CLOEXEC) != 0 ||
        !listener->served_->ready()) {
      *error = ErrorFromErrno(errno);
      return nullptr;
    }
    unlink(staging.c_str());
    if (bind(listener->fd_, address.get(), address.size()) != 0 || listen(listener->fd_, kListenBacklog) != 0) {
      *error = ErrorFromErrno(errno);
      unlink(staging.c_str());
      return nullptr;
    }
    // Its threads run before the socket takes its name, so that a listener
    // that cannot have them removes its staging name alone: the process's
    // record, which names the windows it has, stays.
    try {
      listener->held_ = std::make_unique<HeldServer>(listener->served_, Serve);
      listener->thread_ = std::thread(&Listener::Run, listener.get());
    } catch (const std::system_error&) {
      *error = ThreadShortage();
    } catch (const std::bad_alloc&) {
      *error = ERROR_NOT_ENOUGH_MEMORY;
    }
    if (!listener->thread_.joinable()) {
      unlink(staging.c_str());
      return nullptr;
    }
    if (rename(staging.c_str(), final.c_str()) != 0) {
      *error = ErrorFromErrno(errno);
      unlink(staging.c_str());
      return nullptr;
    }
    listener->published_ = true;
    *error = ERROR_SUCCESS;
    return listener;
  }

  ~Listener() {
    if (thread_.joinable()) {
      const uint8_t stop = 1;
      while (write(stop_[1], &stop, 1) < 0 && errno == EINTR) {
      }
      thread_.join();
    }
    held_.reset();
    // Threads still waiting on a window procedure may wait for ever; they
    // keep the table they share alive.
    JoinEnded();
    for (ServingThread& serving : serving_) {
      if (serving.thread.joinable()) serving.thread.detach();
    }
    // The record goes before the socket, so that a reader that judges this
    // process by its socket (one of another pid namespace) never finds a
    // record without it: that one it could not tell from a live writer's.
    if (published_) {
      unlink(record_.c_str());
      unlink(socket_.c_str());
    }
    for (const int fd : {fd_, spare_, stop_[0], stop_[1]}) {
      if (fd >= 0) close(fd);
    }
  }

  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  uint64_t generation() const { return generation_; }

 private:
  Listener(const FolderWriter& writer, std::filesystem::path socket)
      : record_(WindowRecordPath(writer)), socket_(std::move(socket)) {}

  void Run() {
    while (Turn()) {
    }
    if (waiting_) DropWaiting();
  }

  // One wait of the listener and what came of it; false once it is to stop.
  bool Turn() {
    const ServedConnections::Room room = served_->room();
    NoteHolding(room);
    const auto now = Clock::now();
    if (resumeAt_ && (now >= *resumeAt_ || served_->ends() != endsAtWait_)) resumeAt_.reset();
    if (waiting_ && !resumeAt_) HandOverWaiting();
    const bool accepting = room == ServedConnections::Room::kOpen && !resumeAt_ && !waiting_;
    const size_t watched = served_->WatchedSockets(watched_);
    ready_[0] = pollfd{stop_[0], POLLIN, 0};
    ready_[1] = pollfd{served_->changedEvent(), POLLIN, 0};
    // The connection waiting is watched only for its sender hanging up.
    ready_[2] = waiting_ ? pollfd{waiting_->socket, 0, 0} : pollfd{accepting ? fd_ : -1, POLLIN, 0};
    // Only a hang-up is asked for: a sender that merely ended its writing
    // side still waits for its answer.
    for (size_t i = 0; i < watched; ++i) ready_[kFirstWatched + i] = pollfd{watched_[i].socket, 0, 0};
    int waitMs = -1;
    if (resumeAt_) waitMs = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*resumeAt_ - now).count());
    if (poll(ready_.data(), kFirstWatched + watched, waitMs) < 0) return errno == EINTR || WaitAfterFailedWait(errno);
    failingWait_ = false;
    if (ready_[0].revents != 0) return false;
    if (ready_[1].revents != 0) served_->TakeChanges();
    for (size_t i = 0; i < watched; ++i) {
      if (ready_[kFirstWatched + i].revents != 0) served_->Depart(watched_[i].id);
    }
    if (waiting_ && ready_[2].revents != 0) {
      DropWaiting();
    } else if ((ready_[2].revents & POLLIN) != 0) {
      Accept();
    }
    return true;
  }

  // A wait that fails (no memory for it, or more sockets to watch than the
  // process may now have descriptors) is tried again once a served
  // connection ends or kResourceWait has passed, as an accept that runs
  // short is; one line tells when such a spell begins. False once the
  // listener is to stop.
  bool WaitAfterFailedWait(int error) {
    if (!failingWait_) {
      NKDbgPrintfW(u"Window link: cannot wait for connections (%s); trying again when a served one ends or in %d ms\n",
                   std::strerror(error),
                   static_cast<int>(kResourceWait.count()));
    }
    failingWait_ = true;
    std::array<pollfd, 2> few{pollfd{stop_[0], POLLIN, 0}, pollfd{served_->changedEvent(), POLLIN, 0}};
    const int waitMs = static_cast<int>(kResourceWait.count());
    if (poll(few.data(), few.size(), waitMs) < 0) {
      // Not even these two can be waited on: the time alone is waited.
      std::this_thread::sleep_for(kResourceWait);
      return true;
    }
    if (few[0].revents != 0) return false;
    if (few[1].revents != 0) served_->TakeChanges();
    return true;
  }

  // With every place taken, or the departed at their bound, connections wait
  // in the listen backlog (and a sender's connect behind it) until a served
  // one ends; one line tells of each time that begins.
  void NoteHolding(ServedConnections::Room room) {
    if (room != holding_) {
      if (room == ServedConnections::Room::kPlacesTaken) {
        NKDbgPrintfW(u"Window link: %d connections are being served; the next wait until one ends\n",
                     kMaxServedConnections);
      } else if (room == ServedConnections::Room::kDepartedAtBound) {
        NKDbgPrintfW(
            u"Window link: %d threads still serve senders that hung up; the next connections wait until one "
            u"ends\n",
            kMaxDepartedServings);
      }
    }
    holding_ = room;
  }

  void Accept() {
    const int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
      const int error = errno;
      if (!OutOfResources(error)) return;
      if ((error == EMFILE || error == ENFILE) && Shed()) return;
      if (!shortOfResources_) {
        NKDbgPrintfW(
            u"Window link: cannot accept a connection (%s); trying again when a served one ends or in "
            u"%d ms\n",
            std::strerror(error),
            static_cast<int>(kResourceWait.count()));
      }
      shortOfResources_ = true;
      WaitForResources(served_->ends());
      return;
    }
    shortOfResources_ = false;
    shedding_ = false;
    if (!PeerIsSameUser(client)) {
      close(client);
      return;
    }
    // A window procedure may take its time; other requests must not wait on it.
    BeginServing(client);
  }

  // Out of descriptors, the connection waiting first would keep the
  // listener awake, and its sender waiting, until some came free: the spare
  // descriptor is given up for a moment to take that connection and end it
  // at once, telling a sender of this user why, as servers short of
  // descriptors do. One line tells when shedding begins. False when the
  // spare is gone (taken by another thread meanwhile, say) and cannot be
  // had again: the listener then waits as it does without memory.
  bool Shed() {
    if (spare_ < 0) spare_ = OpenSpare();
    if (spare_ < 0) return false;
    close(spare_);
    const int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client >= 0) {
      if (PeerIsSameUser(client)) {
        const auto reply = EncodeReply(Reply{ERROR_TOO_MANY_OPEN_FILES, 0});
        send(client, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      }
      close(client);
    }
    spare_ = OpenSpare();
    if (client < 0) return false;
    if (!shedding_) {
      NKDbgPrintfW(u"Window link: out of descriptors; connections are ended at once until some are free\n");
    }
    shedding_ = true;
    return true;
  }

  // What Shed gives up to take a connection, opened while descriptors remain.
  static int OpenSpare() { return open("/dev/null", O_RDONLY | O_CLOEXEC); }

  // The connection takes its place and waits for a thread to take it.
  void BeginServing(int client) {
    const ServedConnections::Id id = served_->Begin();
    waiting_ = Waiting{id, client};
    HandOverWaiting();
  }

  // Without a thread of its own, the waiting connection goes to the held
  // thread; one line tells when that begins. While that thread serves
  // another, the connection keeps waiting and no other is accepted: the
  // listener tries again once a served connection ends, which the held
  // thread's does only once it is free, or after kResourceWait, in case
  // threads can start again. A stalled sender holds the held thread no longer
  // than its request may take to arrive (kRequestArrival), but each one
  // ahead of a sender adds that much to its wait (see kRequestArrival).
  void HandOverWaiting() {
    VELORA_ASSERT(waiting_.has_value());
    // Read first: an end that comes while the hand-over is tried wakes the
    // listener at once.
    const uint64_t ends = served_->ends();
    JoinEnded();
    if (StartServing(waiting_->id, waiting_->socket)) {
      servingHeld_ = false;
      waiting_.reset();
      return;
    }
    if (!servingHeld_) {
      NKDbgPrintfW(
          u"Window link: no thread can be started; connections are served one at a time on the thread held "
          u"for them\n");
    }
    servingHeld_ = true;
    if (held_->Take(waiting_->id, waiting_->socket)) {
      waiting_.reset();
      return;
    }
    WaitForResources(ends);
  }

  // The waiting connection's sender hung up, or the listener stops: the
  // connection is ended without being served.
  void DropWaiting() {
    close(waiting_->socket);
    served_->Cancel(waiting_->id);
    waiting_.reset();
    resumeAt_.reset();
  }

  // Whether a thread of its own took the connection.
  bool StartServing(ServedConnections::Id id, int client) {
    try {
      ServingThread& serving = serving_[id.entry];
      VELORA_ASSERT(!serving.thread.joinable());
      serving.id = id;
      serving.thread = std::thread([served = served_, id, client] {
        Serve(*served, id, client);
        served->End(id, client);
      });
      return true;
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    return false;
  }

  // Threads whose connections have ended are joined once the next
  // connection has its place and before its thread starts, so that the
  // threads alive are never more than the connections being served: one that
  // ends after this look held its place when the next one took its own.
  void JoinEnded() {
    for (ServingThread& serving : serving_) {
      if (serving.thread.joinable() && served_->HasEnded(serving.id)) serving.thread.join();
    }
  }

  // Until kResourceWait has passed or the count of ended connections moves
  // from `endsSoFar`.
  void WaitForResources(uint64_t endsSoFar) {
    resumeAt_ = Clock::now() + kResourceWait;
    endsAtWait_ = endsSoFar;
  }

  // This process's record and socket on the device root it was started
  // for, removed once a published listener ends.
  std::filesystem::path record_;
  std::filesystem::path socket_;
  uint64_t generation_ = DeviceRootGeneration();
  int fd_ = -1;
  // Held for Shed; -1 while it could not be had again.
  int spare_ = -1;
  int stop_[2] = {-1, -1};
  std::shared_ptr<ServedConnections> served_ = std::make_shared<ServedConnections>();
  bool published_ = false;
  // Serves when no thread can be started for a connection.
  std::unique_ptr<HeldServer> held_;
  std::thread thread_;
  // The rest is the listener thread's own.
  // The stop pipe, the changed event, the listening socket, then the watched.
  static constexpr size_t kFirstWatched = 3;
  std::array<pollfd, kFirstWatched + kMaxServedConnections> ready_{};
  ServedConnections::WatchList watched_{};
  // What held connections back at the listener's last turn.
  ServedConnections::Room holding_ = ServedConnections::Room::kOpen;
  // Since the last accept failed for want of descriptors or memory.
  bool shortOfResources_ = false;
  // Since a connection was last shed for want of descriptors (Shed).
  bool shedding_ = false;
  // A connection accepted that no thread has taken yet.
  struct Waiting {
    ServedConnections::Id id;
    int socket;
  };
  std::optional<Waiting> waiting_;
  // Since a connection last went to the held thread for want of a thread of
  // its own.
  bool servingHeld_ = false;
  // Since the last wait failed.
  bool failingWait_ = false;
  // The thread started for each entry of the table of served connections,
  // joined once its connection has ended.
  struct ServingThread {
    ServedConnections::Id id{};
    std::thread thread;
  };
  std::array<ServingThread, ServedConnections::kEntries> serving_{};
  // While set, the backlog is left alone until then or until a served
  // connection ends (their count moves from endsAtWait_).
  std::optional<Clock::time_point> resumeAt_;
  uint64_t endsAtWait_ = 0;
};

// The listener of the process that started it. A child forked from that
// process finds a copy whose threads do not run in it and whose socket and
// stop pipe are its parent's: stopping it would stop the parent's listener
// and remove its socket, and joining its threads would wait for ever. Such a
// copy is set aside, untouched and still reachable, and the child starts a
// listener of its own.
class OwnListener {
 public:
  ~OwnListener() { SetAsideIfInherited(); }

  Listener* get() {
    SetAsideIfInherited();
    return listener_.get();
  }
  void reset(std::unique_ptr<Listener> listener = nullptr) {
    SetAsideIfInherited();
    listener_ = std::move(listener);
    owner_ = getpid();
  }

 private:
  void SetAsideIfInherited() {
    if (listener_ && owner_ != getpid()) inherited_ = listener_.release();
  }

  std::unique_ptr<Listener> listener_;
  pid_t owner_ = 0;
  inline static Listener* inherited_ = nullptr;
};

// This process's listener for the device root in force.
Mutex g_mutex;
OwnListener g_listener GUARDED_BY(g_mutex);

}  // namespace

DWORD PublishWindows() {
  MutexLock lock(g_mutex);
  const Listener* const listener = g_listener.get();
  if (listener != nullptr && listener->generation() == DeviceRootGeneration()) return ERROR_SUCCESS;
  g_listener.reset();
  DWORD error = ERROR_SUCCESS;
  g_listener.reset(Listener::Start(&error));
  return error;
}

std::filesystem::path WindowSocketPath(pid_t pid) {
  const ProcessStart process = ReadProcessStart(pid);
  return process.running() ? WindowSocketPath(FolderWriter{pid, process.start, OwnPidNamespace()})
                           : std::filesystem::path();
}

DWORD ActivateRemoteWindow(const RemoteWindow& window) {
  Request request;
  request.kind = RequestKind::kActivate;
  request.activate = ActivateRequest{window.handle, true};
  Reply reply;
  const DWORD error = Exchange(window.socket, request, Clock::now() + kPromptAnswer, &reply);
  return error != 0 ? error : reply.error;
}

void TellRemoteWindowDeactivated(const RemoteWindow& window) {
  Request request;
  request.kind = RequestKind::kActivate;
  request.activate = ActivateRequest{window.handle, false};
  ExchangeWith(window.socket, request, LinkDeadlines{Clock::now() + kTellReach, std::nullopt, false});
}

DWORD ShowRemoteWindow(const RemoteWindow& window, int command, BOOL* wasVisible) {
  Request request;
  request.kind = RequestKind::kShow;
  request.show = ShowRequest{window.handle, static_cast<uint32_t>(command)};
  Reply reply;
  const DWORD error = Exchange(window.socket, request, Clock::now() + kPromptAnswer, &reply);
  if (error != 0) return error;
  *wasVisible = reply.value != 0 ? TRUE : FALSE;
  return reply.error;
}

DWORD SendToRemoteWindow(const RemoteWindow& window, UINT message, WPARAM wParam, LPARAM lParam,
                         std::optional<std::chrono::milliseconds> timeout, LRESULT* result) {
  Request request;
  request.kind = RequestKind::kSend;
  request.message = MessageRequest{window.handle, message, wParam, static_cast<uint64_t>(lParam), std::nullopt, {}};
  if (message == WM_COPYDATA) {
    if (lParam == 0) return ERROR_INVALID_PARAMETER;
    const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (copy->cbData > kMaxCopyData || (copy->cbData > 0 && copy->lpData == nullptr)) return ERROR_INVALID_PARAMETER;
    const auto* bytes = static_cast<const uint8_t*>(copy->lpData);
    request.message.dataWord = copy->dwData;
    request.message.data.assign(bytes, bytes + copy->cbData);
    request.message.lParam = 0;
  }
  std::optional<Clock::time_point> deadline;
  if (timeout) deadline = Clock::now() + *timeout;
  // The answer is awaited on this thread's queue, not on the socket, so that
  // what is sent to this thread meanwhile (the peer calling back, say) is
  // handled. The exchange owns copies of everything: a sender that timed out
  // may free its data while the exchange still runs.
  struct Pending {
    SentMessage done;
    Reply reply;
    DWORD error = 0;
  };
  auto pending = std::make_shared<Pending>();
  pending->done.replyTo = MessageQueue::ForThisThread();
  try {
    std::thread([pending, socket = window.socket, request = std::move(request), deadline] {
      pending->error = Exchange(socket, request, deadline, &pending->reply);
      AnswerSent(pending->done, 0);
    }).detach();
  } catch (const std::system_error&) {
    return ThreadShortage();
  }
  if (!pending->done.replyTo->AwaitReply(pending->done, deadline)) return ERROR_TIMEOUT;
  if (pending->error != 0) return pending->error;
  *result = static_cast<LRESULT>(pending->reply.value);
  return pending->reply.error;
}

DWORD PostToRemoteWindow(const RemoteWindow& window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A post carries numbers only, and this lParam is an address of this process.
  if (message == WM_COPYDATA) return ERROR_MESSAGE_SYNC_ONLY;
  Request request;
  request.kind = RequestKind::kPost;
  request.message = MessageRequest{window.handle, message, wParam, static_cast<uint64_t>(lParam), std::nullopt, {}};
  Reply reply;
  const DWORD error = Exchange(window.socket, request, Clock::now() + kPromptAnswer, &reply);
  return error != 0 ? error : reply.error;
}

std::optional<ucred> PeerCredentials(int socket) {
  ucred peer{};
  socklen_t size = sizeof(peer);
  if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof(peer)) return std::nullopt;
  return peer;
}

bool PeerIsSameUser(int socket) {
  const auto peer = PeerCredentials(socket);
  return peer && peer->uid == geteuid();
}

}  // namespace ce::detail
