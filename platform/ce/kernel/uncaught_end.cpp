#include "platform/ce/kernel/uncaught_end.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "platform/ce/error_words.h"
#include "platform/ce/errors.h"
#include "platform/ce/kernel/thread_room.h"
#include "platform/ce/text.h"

namespace ce {
namespace {

// Said when the reason itself cannot be had: no memory left for its text,
// or std::terminate called with no exception at all.

// "WORDS (error N)" for a failure that is a shortage; ThrownWhat's text for
// any other.
std::string UncaughtText(const std::exception_ptr& failure) {
  const DWORD shortage = ShortageOf(failure);
  if (shortage == ERROR_SUCCESS) return ThrownWhat(failure);
  return Utf16ToUtf8(ErrorText(shortage));
}

const char* g_program = "";
int g_status = EXIT_FAILURE;
FailureText g_text = UncaughtText;

void Write(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(STDERR_FILENO, text.data(), text.size());
    if (written <= 0) return;
    text.remove_prefix(static_cast<size_t>(written));
  }
}

[[noreturn]] void OnTerminate() {
  std::string text;
  // The text helpers rethrow what they are given, and rethrowing a null
  // exception is undefined: a crash that would say nothing at all.
  if (const std::exception_ptr failure = std::current_exception()) {
    try {
      text = g_text(failure);
    } catch (...) {
    }
  }
  Write(g_program);
  Write(": ");
  Write(text.empty() ? kUncaughtWithoutReason : text);
  Write("\n");
  _exit(g_status);
}

}  // namespace

std::string ThrownWhat(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& exception) {
    return exception.what();
  } catch (...) {
  }
  return "an unknown c++ exception was thrown";
}

void EndOnUncaught(const char* program, int status, FailureText text) {
  g_program = program;
  g_status = status;
  g_text = text != nullptr ? text : UncaughtText;
  std::set_terminate(OnTerminate);
}

}  // namespace ce
