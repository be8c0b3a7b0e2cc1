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

// Said when the reason itself cannot be had (no memory left for its text).
constexpr std::string_view kNoReason = "an exception that nothing caught ended it";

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
  try {
    text = g_text(std::current_exception());
  } catch (...) {
  }
  Write(g_program);
  Write(": ");
  Write(text.empty() ? kNoReason : text);
  Write("\n");
  _exit(g_status);
}

}  // namespace

std::string ShortageText(const std::exception_ptr& failure) {
  const DWORD shortage = ShortageOf(failure);
  if (shortage == ERROR_SUCCESS) return {};
  return Utf16ToUtf8(ErrorWords(shortage)) + " (error " + std::to_string(shortage) + ")";
}

std::string ThrownWhat(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& exception) {
    return exception.what();
  } catch (...) {
  }
  return "an unknown c++ exception was thrown";
}

std::string UncaughtText(const std::exception_ptr& failure) {
  std::string text = ShortageText(failure);
  return text.empty() ? ThrownWhat(failure) : text;
}

void EndOnUncaught(const char* program, int status, FailureText text) {
  g_program = program;
  g_status = status;
  g_text = text;
  std::set_terminate(OnTerminate);
}

}  // namespace ce
