#include "platform/ce/debug_output.h"

#include <cstdio>
#include <deque>
#include <set>
#include <string>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/text.h"

namespace ce {
namespace {

// The captures and their texts, and stderr's debug lines as a whole.
// Constant-initialised and trivially destructible, so that a thread writing
// while the program exits never meets a destroyed lock or list.
constinit Mutex g_mutex;
constinit DebugOutputCapture* g_captures GUARDED_BY(g_mutex) = nullptr;
constinit size_t g_quietCaptures GUARDED_BY(g_mutex) = 0;

// The keys of WriteDebugTextOnce: what was told, and in which order. Made
// on first use and never destroyed, for threads that write while the
// program exits.
constexpr size_t kToldKeys = 256;
struct Told {
  Mutex mutex;  // guards the rest
  std::set<std::string, std::less<>> keys GUARDED_BY(mutex);
  std::deque<std::string> order GUARDED_BY(mutex);
};

Told& TheTold() {
  static Told* const told = new Told;
  return *told;
}

}  // namespace

void WriteDebugTextOnce(std::string_view key, std::u16string_view text) {
  Told& told = TheTold();
  {
    MutexLock lock(told.mutex);
    if (told.keys.find(key) != told.keys.end()) return;
    if (told.order.size() == kToldKeys) {
      told.keys.erase(told.order.front());
      told.order.pop_front();
    }
    told.keys.emplace(key);
    told.order.emplace_back(key);
  }
  WriteDebugText(text);
}

void WriteDebugText(std::u16string_view text) {
  MutexLock lock(g_mutex);
  if (g_quietCaptures == 0) {
    const std::string utf8 = Utf16ToUtf8(text);
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
    std::fflush(stderr);
  }
  for (DebugOutputCapture* capture = g_captures; capture != nullptr; capture = capture->next_) {
    capture->text_.append(text);
  }
}

DebugOutputCapture::DebugOutputCapture(bool quiet) : quiet_(quiet) {
  MutexLock lock(g_mutex);
  next_ = g_captures;
  g_captures = this;
  if (quiet_) ++g_quietCaptures;
}

DebugOutputCapture::~DebugOutputCapture() {
  MutexLock lock(g_mutex);
  DebugOutputCapture** link = &g_captures;
  while (*link != this) link = &(*link)->next_;
  *link = next_;
  if (quiet_) --g_quietCaptures;
}

std::u16string DebugOutputCapture::Text() const {
  MutexLock lock(g_mutex);
  return text_;
}

void DebugOutputCapture::Clear() {
  MutexLock lock(g_mutex);
  text_.clear();
}

}  // namespace ce

void OutputDebugStringW(const char16_t* text) {
  if (text != nullptr) ce::WriteDebugText(text);
}
