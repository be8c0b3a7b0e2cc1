/*
 * Installs a terminate handler that turns an uncaught shortage into one line on standard error and
 * a chosen exit status. EndOnShortage stores the program name and status in globals that
 * OnTerminate reads, so it must run before any thread can fail.
 */
#include "platform/ce/kernel/shortage_end.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "platform/ce/error_words.h"
#include "platform/ce/errors.h"
#include "platform/ce/kernel/thread_room.h"
#include "platform/ce/text.h"

namespace ce {
namespace {

const char* g_program = "";
int g_status = EXIT_FAILURE;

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
    text = ShortageText(std::current_exception());
  } catch (...) {
  }
  // Not a shortage, no exception in flight, or its text could not be built: abort, as
  // std::terminate would.
  if (text.empty()) std::abort();
  Write(g_program);
  Write(": ");
  Write(text);
  Write("\n");
  _exit(g_status);
}

}  // namespace

std::string ShortageText(const std::exception_ptr& failure) {
  const DWORD shortage = ShortageOf(failure);
  if (shortage == ERROR_SUCCESS) return {};
  return Utf16ToUtf8(ErrorWords(shortage)) + " (error " + std::to_string(shortage) + ")";
}

void EndOnShortage(const char* program, int status) {
  g_program = program;
  g_status = status;
  std::set_terminate(OnTerminate);
}

}  // namespace ce
