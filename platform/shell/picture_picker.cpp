#include "platform/shell/picture_picker.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/files/private_folder.h"
#include "platform/ce/files/replace_file.h"
#include "platform/ce/format.h"
#include "platform/ce/last_error.h"
#include "platform/ce/text.h"

namespace {

std::filesystem::path AnswerPath() { return ce::RunDirectory() / "picker-answer"; }

// A picked path is short; a longer file is something else's.
constexpr size_t kLongestAnswer = 64 * 1024;

// The told answer, taken so that no other showing gets it too: renamed to a
// name of this process first, then read and removed. What is no regular
// file (a FIFO, a link) is no answer.
std::optional<std::u16string> TakeAnswer() {
  const auto taken = ce::RunDirectory() / ("picker-answer." + std::to_string(getpid()));
  if (std::rename(AnswerPath().c_str(), taken.c_str()) != 0) return std::nullopt;
  const auto bytes = ce::ReadWholeFile(taken, kLongestAnswer);
  std::error_code ec;
  std::filesystem::remove(taken, ec);
  if (!bytes) return std::nullopt;
  return ce::Utf8ToUtf16(std::string(bytes->begin(), bytes->end()));
}

bool JournalShowing(const OPENFILENAMEEX& request) {
  std::u16string line = u"picture picker " + ce::Format(u"0x%08X", request.ExFlags);
  line += u' ';
  if (request.lpstrInitialDir != nullptr) line += request.lpstrInitialDir;
  return ce::AppendJournalLine(line);
}

}  // namespace

BOOL GetOpenFileNameEx(OPENFILENAMEEX* request) {
  if (request == nullptr || request->lpstrFile == nullptr || request->nMaxFile == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!JournalShowing(*request)) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  const auto answer = TakeAnswer();
  if (!answer) {
    SetLastError(ERROR_CANCELLED);
    return FALSE;
  }
  if (answer->size() >= request->nMaxFile) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::copy(answer->begin(), answer->end(), request->lpstrFile);
  request->lpstrFile[answer->size()] = u'\0';
  return TRUE;
}

namespace shell {

bool SetNextPickedPicture(const std::optional<std::u16string>& path) {
  if (!path) {
    std::error_code ec;
    std::filesystem::remove(AnswerPath(), ec);
    errno = ec.value();
    return !ec;
  }
  if (!ce::MakePrivateFolder(ce::RunDirectory())) return false;
  const std::string utf8 = ce::Utf16ToUtf8(*path);
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size());
  errno = ce::ReplaceFileContents(AnswerPath(), bytes);
  return errno == 0;
}

}  // namespace shell
