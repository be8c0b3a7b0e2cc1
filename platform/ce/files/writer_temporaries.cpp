/*
 * Names the temporaries beside a file after the process writing them, and sweeps a folder of those
 * whose writer has ended. WriterTemporaryTemplate builds NAME.WRITER.XXXXXX, or NAME.XXXXXX when
 * this process has no writer name. RemoveEndedWritersTemporaries reads each entry's name back
 * through WriterOf and removes the file only when PrivateFolderWriters reports that writer ended.
 */
#include "platform/ce/files/writer_temporaries.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/ce/kernel/private_folder_writers.h"

namespace ce {
namespace {

// mkstemp's six letters and digits.
constexpr size_t kUniqueLength = 6;

// The writer a temporary's name tells; nullopt for any other name.
std::optional<FolderWriter> WriterOf(std::string_view name) {
  // The unique part follows the last dot and must be exactly six letters or digits: "log.W.a1B2c3"
  // gives "a1B2c3".
  const size_t uniqueDot = name.rfind('.');
  if (uniqueDot == std::string_view::npos || name.size() - uniqueDot - 1 != kUniqueLength) return std::nullopt;
  const std::string_view unique = name.substr(uniqueDot + 1);
  if (!std::all_of(unique.begin(), unique.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); })) {
    return std::nullopt;
  }
  // The writer is the text between the last two dots; "log.a1B2c3" has no second dot and gives
  // nullopt.
  const size_t writerDot = name.rfind('.', uniqueDot - 1);
  if (writerDot == std::string_view::npos || writerDot == 0 || uniqueDot == 0) return std::nullopt;
  return WriterNamed(name.substr(writerDot + 1, uniqueDot - writerDot - 1));
}

}  // namespace

std::string WriterTemporaryTemplate(const std::filesystem::path& path) {
  std::string name = path.string() + ".";
  if (const std::optional<FolderWriter> writer = OwnWriter()) name += NameOf(*writer) + ".";
  return name + std::string(kUniqueLength, 'X');
}

void RemoveEndedWritersTemporaries(const std::filesystem::path& folder) {
  PrivateFolderWriters writers;
  std::error_code ec;
  // An error opening or stepping through the folder ends the sweep without a report.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::optional<FolderWriter> writer = WriterOf(it->path().filename().string());
    // One that cannot be removed (gone meanwhile) ends no sweep of the rest.
    std::error_code unremoved;
    if (writer && writers.Of(*writer).ended()) std::filesystem::remove(it->path(), unremoved);
  }
}

}  // namespace ce
