/*
 * Gives the time a phone file was last written as a FILETIME, by mapping its path onto the host
 * file system.
 */
#include "operators/corrak/file_age.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "platform/ce/files/paths.h"

namespace Velora::Services::CorrakBootstrap {
namespace {

constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ull;

}  // namespace

std::optional<FILETIME> LastWriteTime(std::u16string_view cePath) {
  const std::optional<std::filesystem::path> host = ce::MapPath(cePath);
  std::error_code error;
  // A path that maps to nothing, or is not a regular file, gives none; the error_code overloads do
  // not throw.
  if (!host || !std::filesystem::is_regular_file(*host, error)) return std::nullopt;
  const std::filesystem::file_time_type written = std::filesystem::last_write_time(*host, error);
  if (error) return std::nullopt;
  // File-clock time becomes system time in 100-nanosecond ticks since 1970, then moves to
  // FILETIME's epoch by the named offset.
  const auto sinceUnix = std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>>(
      std::chrono::file_clock::to_sys(written).time_since_epoch());
  return static_cast<FILETIME>(static_cast<int64_t>(kUnixEpochAsFileTime) + sinceUnix.count());
}

}  // namespace Velora::Services::CorrakBootstrap
