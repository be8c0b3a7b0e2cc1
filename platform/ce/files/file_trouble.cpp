/*
 * Names a file's trouble on the debug channel once for each path, action and errno, through
 * WriteDebugTextOnce.
 */
#include "platform/ce/files/file_trouble.h"

#include <string>
#include <system_error>

#include "platform/ce/debug_output.h"
#include "platform/ce/files/regular_file.h"
#include "platform/ce/text.h"

namespace ce {

void TellFileTroubleOnce(const std::filesystem::path& path, std::string_view what, int error) {
  std::string text = path.string() + ": " + std::string(what);
  // The key is built before the reason is added, so the same file and action with another errno is
  // told again.
  const std::string key = text + "/" + std::to_string(error);
  if (error != 0) {
    const std::string refused = RefusedFileReason(path, error);
    text += ": " + (refused.empty() ? std::error_code(error, std::generic_category()).message() : refused);
  }
  WriteDebugTextOnce(key, Utf8ToUtf16(text + "\n"));
}

}  // namespace ce
