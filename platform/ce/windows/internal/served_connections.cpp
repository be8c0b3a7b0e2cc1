#include "platform/ce/windows/internal/served_connections.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/ce/velora_assert.h"

namespace ce::detail {

ServedConnections::ServedConnections() : changed_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

ServedConnections::~ServedConnections() {
  if (changed_ >= 0) close(changed_);
}

void ServedConnections::TakeChanges() {
  uint64_t changes = 0;
  while (read(changed_, &changes, sizeof changes) < 0 && errno == EINTR) {
  }
}

void ServedConnections::Tell() {
  const uint64_t one = 1;
  while (write(changed_, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

ServedConnections::Serving* ServedConnections::Find(Id id) {
  mutex_.AssertHeld();
  VELORA_ASSERT(id.entry < servings_.size() && id.serial != 0);
  Serving& serving = servings_[id.entry];
  return serving.serial == id.serial ? &serving : nullptr;
}

ServedConnections::Room ServedConnections::room() {
  MutexLock lock(mutex_);
  const int placesTaken = serving_ - departed_;
  VELORA_ASSERT(placesTaken <= kMaxServedConnections && departed_ <= kMaxDepartedServings);
  if (placesTaken >= kMaxServedConnections) return Room::kPlacesTaken;
  return departed_ >= kMaxDepartedServings ? Room::kDepartedAtBound : Room::kOpen;
}

uint64_t ServedConnections::ends() {
  MutexLock lock(mutex_);
  return ends_;
}

ServedConnections::Id ServedConnections::Begin() {
  MutexLock lock(mutex_);
  // Senders seen hanging up since the listener looked at the room may have
  // brought the departed to their bound; a place is still free, and so is an
  // entry.
  VELORA_ASSERT(serving_ - departed_ < kMaxServedConnections && departed_ <= kMaxDepartedServings);
  const auto free = std::find_if(servings_.begin(), servings_.end(), [](const Serving& s) { return s.serial == 0; });
  VELORA_ASSERT(free != servings_.end());
  *free = Serving{++lastSerial_, -1, false};
  ++serving_;
  return Id{static_cast<size_t>(free - servings_.begin()), free->serial};
}

void ServedConnections::Cancel(Id id) {
  MutexLock lock(mutex_);
  Serving* serving = Find(id);
  VELORA_ASSERT(serving != nullptr && serving->watchedSocket < 0);
  *serving = Serving{};
  --serving_;
}

void ServedConnections::Watch(Id id, int socket) {
  {
    MutexLock lock(mutex_);
    Serving* serving = Find(id);
    VELORA_ASSERT(serving != nullptr);
    serving->watchedSocket = socket;
  }
  Tell();
}

void ServedConnections::Unwatch(Id id) {
  MutexLock lock(mutex_);
  Serving* serving = Find(id);
  VELORA_ASSERT(serving != nullptr);
  serving->watchedSocket = -1;
}

size_t ServedConnections::WatchedSockets(WatchList& list) {
  MutexLock lock(mutex_);
  if (departed_ >= kMaxDepartedServings) return 0;
  size_t count = 0;
  for (size_t entry = 0; entry < servings_.size(); ++entry) {
    const Serving& serving = servings_[entry];
    if (serving.serial == 0 || serving.watchedSocket < 0 || serving.departed) continue;
    // Those watched hold places, of which there are as many as the list has.
    VELORA_ASSERT(count < list.size());
    list[count++] = Watched{Id{entry, serving.serial}, serving.watchedSocket};
  }
  return count;
}

void ServedConnections::Depart(Id id) {
  MutexLock lock(mutex_);
  Serving* serving = Find(id);
  if (serving == nullptr || serving->departed || serving->watchedSocket < 0) return;
  // Several senders may hang up at once: those past the bound keep their
  // places until a departed thread ends and they are seen again.
  if (departed_ >= kMaxDepartedServings) return;
  serving->departed = true;
  ++departed_;
}

bool ServedConnections::HasEnded(Id id) {
  MutexLock lock(mutex_);
  return Find(id) == nullptr;
}

void ServedConnections::End(Id id, int socket) {
  {
    MutexLock lock(mutex_);
    Serving* serving = Find(id);
    VELORA_ASSERT(serving != nullptr);
    if (serving->departed) --departed_;
    *serving = Serving{};
    --serving_;
    ++ends_;
  }
  // Closed once no longer watched, so that the listener never takes this
  // number for the connection again, and before it is woken, so that the
  // descriptor is free when it accepts the next.
  close(socket);
  Tell();
}

}  // namespace ce::detail
