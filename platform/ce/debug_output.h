// The phone's debug channel. Texts go to stderr as UTF-8 and, while tests
// hold a capture, to that capture as well.
#pragma once

#include <string>
#include <string_view>

#include "platform/ce/format.h"

namespace ce {

// Writes one debug text as a whole, never interleaved with another thread's.
void WriteDebugText(std::u16string_view text);

// Writes the text unless this process wrote one under `key` already, so that
// a damaged file or a full disk met on every call is named once. The key says
// what the text is about (a file as it is now, say): another key is told
// again. The keys remembered are bounded; past that the oldest are forgotten.
void WriteDebugTextOnce(std::string_view key, std::u16string_view text);

// Collects every debug text written by any thread while it lives, in write
// order. A quiet capture keeps the texts off stderr meanwhile.
class DebugOutputCapture {
 public:
  explicit DebugOutputCapture(bool quiet = false);
  ~DebugOutputCapture();
  DebugOutputCapture(const DebugOutputCapture&) = delete;
  DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;

  std::u16string Text() const;
  void Clear();

 private:
  friend void WriteDebugText(std::u16string_view text);

  std::u16string text_;  // under the debug output's lock (debug_output.cpp)
  bool quiet_;
  DebugOutputCapture* next_ = nullptr;
};

}  // namespace ce

// Null text writes nothing; no line break is added.
void OutputDebugStringW(const char16_t* text);

// The kernel's debug print.
template <class... A>
void NKDbgPrintfW(const char16_t* format, const A&... args) {
  ce::WriteDebugText(ce::Format(format, args...));
}
