/*
 * Implements the rights layer over the container format that the header describes. Every call maps
 * the device path to a host path, reads the whole file, and checks the magic and the header size
 * before touching the uses counter. An opened file is a heap DrmFile that holds the content
 * without its header, plus a read position. FileDrmReadFile advances that position,
 * FileDrmCommitRights rewrites only the counter in the file on disk, and FileDrmCloseFile frees
 * the handle, so it must come last.
 */
#include "platform/drm/file_drm.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/ce/files/paths.h"
#include "platform/ce/last_error.h"
#include "platform/ce/text.h"

// hostPath lets a commit rewrite the file's header. content is the payload after the header, read
// once at open. position is the next byte to read and never passes content.size().
struct DrmFile {
  std::filesystem::path hostPath;
  std::string content;
  size_t position = 0;
};

namespace {

constexpr std::array<char, 8> kMagic = {'V', 'L', 'R', 'D', 'R', 'M', '0', '1'};
// The counter follows the 8-byte magic, so it starts at offset 8 and the header is 12 bytes.
constexpr size_t kUsesOffset = kMagic.size();
constexpr size_t kHeaderSize = kUsesOffset + 4;

std::optional<std::filesystem::path> HostPathOf(LPCWSTR path) {
  if (path == nullptr) return std::nullopt;
  // The length comes from TextLength, so path must be zero-terminated. A null path gives nullopt,
  // which each caller treats as a file that cannot be read.
  return ce::MapPath(std::u16string_view(path, ce::TextLength(path)));
}

std::optional<std::string> ReadAll(const std::filesystem::path& hostPath) {
  std::error_code ec;
  // Directories and missing paths fail here, before any open. bad() after the read catches a read
  // error; reaching the end only sets eof.
  if (!std::filesystem::is_regular_file(hostPath, ec)) return std::nullopt;
  std::ifstream file(hostPath, std::ios::binary);
  if (!file) return std::nullopt;
  std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return std::nullopt;
  return content;
}

bool HasMagic(const std::string& content) {
  return content.size() >= kMagic.size() && std::equal(kMagic.begin(), kMagic.end(), content.begin());
}

DWORD UsesOf(const std::string& content) {
  DWORD uses = 0;
  for (size_t i = 0; i < 4; ++i) {
    // Byte i fills bits 8i to 8i + 7, so bytes 05 00 00 00 give 5 and FF FF FF FF give
    // FDRM_UNLIMITED_USES. Callers first make sure the content is at least kHeaderSize long.
    uses |= static_cast<DWORD>(static_cast<uint8_t>(content[kUsesOffset + i])) << (8 * i);
  }
  return uses;
}

std::string UsesBytes(DWORD uses) {
  std::string bytes(4, '\0');
  // The inverse of UsesOf: 5 becomes bytes 05 00 00 00, whatever the host's byte order.
  for (size_t i = 0; i < 4; ++i) bytes[i] = static_cast<char>((uses >> (8 * i)) & 0xFFu);
  return bytes;
}

}  // namespace

HRESULT FileDrmIsDRM(LPCWSTR path, BOOL* isDrm) {
  if (isDrm == nullptr) return E_POINTER;
  const auto hostPath = HostPathOf(path);
  const auto content = hostPath ? ReadAll(*hostPath) : std::nullopt;
  if (!content) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  *isDrm = HasMagic(*content) ? TRUE : FALSE;
  return S_OK;
}

HRESULT FileDrmVerifyRights(HWND, LPCWSTR path, DWORD right, DWORD) {
  const auto hostPath = HostPathOf(path);
  const auto content = hostPath ? ReadAll(*hostPath) : std::nullopt;
  // A file with the magic but shorter than the 12-byte header is an unreadable header (E_FAIL),
  // not a missing right.
  if (!content || !HasMagic(*content) || content->size() < kHeaderSize) return E_FAIL;
  // Unlimited is nonzero, so it passes with no special case. Verifying spends nothing; only a
  // commit lowers the counter.
  if (right != FDRRF_DISPLAY || UsesOf(*content) == 0) return E_DRM_NO_RIGHTS;
  return S_OK;
}

HDRMFILE FileDrmCreateFile(LPCWSTR path) {
  const auto hostPath = HostPathOf(path);
  auto content = hostPath ? ReadAll(*hostPath) : std::nullopt;
  if (!content) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  // A plain file fails with access denied here rather than having its bytes handed out.
  if (!HasMagic(*content) || content->size() < kHeaderSize) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return new DrmFile{*hostPath, content->substr(kHeaderSize), 0};
}

DWORD FileDrmGetFileSize(HDRMFILE file) {
  return file == nullptr ? 0xFFFFFFFFu : static_cast<DWORD>(file->content.size());
}

BOOL FileDrmReadFile(HDRMFILE file, void* buffer, DWORD size, DWORD* read) {
  if (file == nullptr || (buffer == nullptr && size != 0)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // position only grows by count, so it never exceeds the size and the subtraction cannot wrap. At
  // the end count is 0, and the call still succeeds with *read set to 0.
  const size_t count = std::min<size_t>(size, file->content.size() - file->position);
  if (count != 0) std::memcpy(buffer, file->content.data() + file->position, count);
  file->position += count;
  if (read != nullptr) *read = static_cast<DWORD>(count);
  return TRUE;
}

HRESULT FileDrmCommitRights(HDRMFILE file, DWORD right, DWORD) {
  if (file == nullptr) return E_INVALIDARG;
  if (right != FDRRF_DISPLAY) return E_DRM_NO_RIGHTS;
  // The counter is read from disk at commit time, so uses spent through other handles or processes
  // are seen.
  std::fstream stream(file->hostPath, std::ios::binary | std::ios::in | std::ios::out);
  std::string header(kHeaderSize, '\0');
  if (!stream.read(header.data(), static_cast<std::streamsize>(kHeaderSize)) || !HasMagic(header)) return E_FAIL;
  const DWORD uses = UsesOf(header);
  // Unlimited is checked before the decrement, so 0xFFFFFFFF never turns into a finite count.
  if (uses == FDRM_UNLIMITED_USES) return S_OK;
  if (uses == 0) return E_DRM_NO_RIGHTS;
  const std::string spent = UsesBytes(uses - 1);
  // Only the 4 counter bytes are overwritten; the magic and the content stay as they are.
  stream.seekp(static_cast<std::streamoff>(kUsesOffset));
  if (!stream.write(spent.data(), static_cast<std::streamsize>(spent.size())) || !stream.flush()) return E_FAIL;
  return S_OK;
}

BOOL FileDrmCloseFile(HDRMFILE file) {
  if (file == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  delete file;
  return TRUE;
}

HRESULT FileDrmProtectFile(LPCWSTR path, DWORD displayUses) {
  const auto hostPath = HostPathOf(path);
  const auto content = hostPath ? ReadAll(*hostPath) : std::nullopt;
  if (!content) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  // A file that already has the magic is refused, so headers are never nested.
  if (HasMagic(*content)) return E_FAIL;
  // The original content is already in memory, so the file can be truncated and rewritten as
  // magic, counter, then content; a 100-byte file becomes 112 bytes.
  std::ofstream file(*hostPath, std::ios::binary | std::ios::trunc);
  file.write(kMagic.data(), static_cast<std::streamsize>(kMagic.size()));
  const std::string uses = UsesBytes(displayUses);
  file.write(uses.data(), static_cast<std::streamsize>(uses.size()));
  file.write(content->data(), static_cast<std::streamsize>(content->size()));
  return file.flush() ? S_OK : E_FAIL;
}
