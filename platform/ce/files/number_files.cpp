/*
 * Maps numbers to names through FOLDER/<number> files, each holding one encoded text and nothing
 * after it. Writing never replaces a file that is already there. Reading refuses files over 64 KiB
 * and reports each damaged file once. Finding a name and counting past the numbers both list the
 * folder afresh on each call, so no state is shared between calls.
 */
#include "platform/ce/files/number_files.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <system_error>

#include "platform/ce/byte_record.h"
#include "platform/ce/errno_errors.h"
#include "platform/ce/files/decimal_name.h"
#include "platform/ce/files/file_trouble.h"
#include "platform/ce/files/replace_file.h"

namespace ce {
namespace {

// A name is short; a longer file is something else's.
constexpr size_t kLongestFile = 64 * 1024;

// Calls `visit` with each number file's number; the errno that cut the
// listing short, or 0.
int ForEachNumberFile(const std::filesystem::path& folder, const std::function<void(uint64_t)>& visit) {
  std::error_code ec;
  // The listing stops at the first error, and that error's value is what is returned; a listing
  // cut short still visits the entries seen before it.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // Names that DecimalOf rejects are skipped, so other files in the folder are never read as
    // names.
    const std::optional<uint64_t> number = DecimalOf<uint64_t>(it->path().filename().string());
    if (number) visit(*number);
  }
  return ec.value();
}

}  // namespace

int WriteNumberFile(const std::filesystem::path& folder, uint64_t number, std::u16string_view name) {
  detail::ByteWriter writer;
  writer.PutText(name);
  // CreateFileWhole links the file into place, so a number already written answers EEXIST and
  // keeps its first name.
  return CreateFileWhole(folder / std::to_string(number), writer.bytes());
}

std::optional<std::u16string> ReadNumberFile(const std::filesystem::path& folder, uint64_t number) {
  const std::filesystem::path path = folder / std::to_string(number);
  int error = 0;
  const auto bytes = ReadWholeFile(path, kLongestFile, &error);
  if (!bytes) {
    // A missing file or exhausted resources stay quiet; a link, another user's file or one over 64
    // KiB (EFBIG) is reported.
    if (error != ENOENT && !OutOfResources(error)) TellFileTroubleOnce(path, "names no name", error);
    return std::nullopt;
  }
  detail::ByteReader reader(*bytes);
  auto name = reader.GetText();
  // Bytes left after the text mean the file holds no name, reported with error 0.
  if (!name || !reader.AtEnd()) {
    TellFileTroubleOnce(path, "names no name", 0);
    return std::nullopt;
  }
  return name;
}

std::optional<uint64_t> FindNumberFile(const std::filesystem::path& folder, std::u16string_view name) {
  std::optional<uint64_t> found;
  ForEachNumberFile(folder, [&](uint64_t number) {
    // Only numbers above the best match so far are read: with matches at 3 and 7, a listing that
    // gives 7 first never reads 3.
    if ((!found || number > *found) && ReadNumberFile(folder, number) == name) found = number;
  });
  return found;
}

std::optional<uint64_t> CountPastNumberFiles(const std::filesystem::path& folder, uint64_t limit, int* error) {
  uint64_t past = 0;
  *error = ForEachNumberFile(folder, [&](uint64_t number) {
    // With limit 10 and files 2, 9 and 15, the result is 10; number + 1 cannot overflow because
    // number is below limit.
    if (number < limit) past = std::max(past, number + 1);
  });
  // A listing cut short gives no count, since a missed file could hold a higher number.
  if (*error != 0) return std::nullopt;
  return past;
}

}  // namespace ce
