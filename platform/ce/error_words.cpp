/*
 * Builds the words and "(error N)" tails that debug lines end with. ErrorWords picks the words for
 * a Win32 code, Text joins them to the number, and Reason adds the separator. The ErrorReason that
 * takes a path swaps in inode words when a full disk has no inodes left. The HRESULT helpers take
 * the Win32 code out of the facility bits before looking up its words.
 */
#include "platform/ce/error_words.h"

#include <sys/statvfs.h>

#include <cerrno>

#include "platform/ce/errors.h"
#include "platform/ce/text.h"

namespace ce {
namespace {

constexpr uint32_t kWin32Facility = 0x80070000u;

constexpr char16_t kNoInodesWords[] = u"no file can be added, the disk has no free inodes";

// For example, the words "out of memory" and the code 8 give "out of memory (error 8)", and null
// words give "(error 8)".
std::u16string Text(const char16_t* words, DWORD error) {
  const std::u16string code = u"(error " + Utf8ToUtf16(std::to_string(error)) + u")";
  return words != nullptr ? std::u16string(words) + u" " + code : code;
}

// A colon goes only before words: ": out of memory (error 8)", but " (error 8)" when there are
// none.
std::u16string Reason(const char16_t* words, DWORD error) {
  return (words != nullptr ? u": " : u" ") + Text(words, error);
}

// The file system that holds `where`, or the folder it was to be made in,
// counts its inodes (some do not: f_files is 0) and has none left for this
// user.
bool OutOfInodes(const std::filesystem::path& where) {
  struct statvfs room {};
  std::filesystem::path folder = where;
  // A path that is not yet made fails with ENOENT, so each parent is tried in turn. Any other
  // failure, or a path that is its own parent, gives false.
  while (statvfs(folder.c_str(), &room) != 0) {
    if (errno != ENOENT || folder == folder.parent_path()) return false;
    folder = folder.parent_path();
  }
  return room.f_files != 0 && room.f_favail == 0;
}

}  // namespace

const char16_t* ErrorWords(DWORD error) {
  switch (error) {
    case ERROR_TOO_MANY_OPEN_FILES: return u"out of descriptors";
    case ERROR_ACCESS_DENIED: return u"access denied";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return u"out of memory";
    case ERROR_DISK_FULL: return u"the disk is full";
    // Every file the system writes is on the device root.
    case ERROR_WRITE_PROTECT: return u"the device root is on a read-only file system";
    case ERROR_BADDB: return u"the database is damaged";
    // A store's hot journal, which only a write can roll back.
    case ERROR_RECOVERY_FAILURE: return u"a change to the store was cut short and cannot be taken back without writing";
    case ERROR_IO_DEVICE: return u"the disk failed to read or write (an input/output error)";
    case ERROR_MAX_THRDS_REACHED: return u"no thread could be started, the user's limit on processes is reached";
    default: return nullptr;
  }
}

std::u16string ErrorText(DWORD error) { return Text(ErrorWords(error), error); }

std::u16string ErrorReason(DWORD error) { return Reason(ErrorWords(error), error); }

std::u16string ErrorReason(DWORD error, const std::filesystem::path& where) {
  if (error == ERROR_DISK_FULL && OutOfInodes(where)) return Reason(kNoInodesWords, error);
  return ErrorReason(error);
}

DWORD Win32ErrorOf(HRESULT result) {
  const auto bits = static_cast<uint32_t>(result);
  // For example, 0x80070005 keeps 5 (ERROR_ACCESS_DENIED), while E_FAIL (0x80004005) has other
  // high bits and gives ERROR_SUCCESS.
  return (bits & 0xFFFF0000u) == kWin32Facility ? bits & 0xFFFFu : ERROR_SUCCESS;
}

DWORD FailureErrorOf(HRESULT failed) {
  const DWORD carried = Win32ErrorOf(failed);
  return carried == ERROR_SUCCESS ? static_cast<DWORD>(ERROR_GEN_FAILURE) : carried;
}

const char16_t* ResultWords(HRESULT result) {
  // E_FAIL carries no Win32 code, so it is matched here before Win32ErrorOf would drop it.
  if (result == E_FAIL) return u"unspecified failure";
  const DWORD carried = Win32ErrorOf(result);
  return carried == ERROR_SUCCESS ? nullptr : ErrorWords(carried);
}

}  // namespace ce
