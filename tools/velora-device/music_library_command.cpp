/*
 * Loads a music library from a description file and runs queries against the music database's
 * views, printing one line per record found. Loading parses the whole file before anything is
 * written, so a bad line leaves the library as it was. The view and nowplaying commands share
 * Query: it mounts the database, fills a QueryResult with the view id, the field mask and the
 * condition values, and turns each returned record into a line. Each caller prints those lines and
 * returns Query's status. While the library works, its debug trace is captured away from the
 * output.
 */
#include "tools/velora-device/music_library_command.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>
#include <variant>

#include "platform/ce/debug_output.h"
#include "platform/ce/last_error.h"
#include "platform/ce/text.h"
#include "services/media/library/library_writer.h"
#include "services/media/library/music_tables_database.h"
#include "services/media/library/record_text.h"
#include "tools/velora-device/command_errors.h"

namespace velora::device {
namespace {

namespace melvane = Velora::Services::Melvane;

using SlotValue = std::variant<int32_t, std::u16string>;

// The text must be non-empty, fit in T and contain only digits of `base`. from_chars does not
// accept a "0x" prefix, so callers strip it themselves, and it refuses '-' for unsigned types.
template <class T>
std::optional<T> ParseNumber(const std::string& text, int base) {
  T value = 0;
  const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || problem != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// All fields of the view's table.
uint32_t AllFields(uint32_t viewId) {
  // ORs the masks of all fields in the view's layout. For example, fields with masks 0x1, 0x2 and
  // 0x8 give 0xB.
  uint32_t mask = 0;
  for (const melvane::FieldSpec& field : melvane::ViewLayout(viewId).fields()) mask |= field.mask;
  return mask;
}

// Runs the query with the library's trace kept off the output; the lines of
// its records, or the failure said on `err`.
int Query(uint32_t viewId, uint32_t mask, const std::vector<SlotValue>& values, std::vector<std::string>* lines,
          std::ostream& err) {
  ce::DebugOutputCapture quiet(true);
  melvane::Database database;
  // The last error is cleared first, so if init fails without setting one, no earlier error is
  // reported as the reason.
  SetLastError(ERROR_SUCCESS);
  if (!database.init()) return Fail(err, "cannot mount the music volume" + StoreErrorReason(GetLastError()));
  database.storageNames().CallBack_ModifyStorageNames(nullptr, 0);
  melvane::QueryResult result;
  result.viewId = viewId;
  result.fieldMask = mask;
  // Slot i gets the i-th value, as an integer or as text depending on how the caller parsed it.
  // RunMusicView never passes more than kValueSlots values.
  for (size_t i = 0; i < values.size(); ++i) {
    if (const auto* text = std::get_if<std::u16string>(&values[i])) {
      result.values[i].setString(text->c_str());
    } else {
      result.values[i].setInteger(std::get<int32_t>(values[i]));
    }
  }
  const uint32_t code = database.query(result);
  // A non-zero answer is printed as "result N" on `err`, and no lines are produced.
  if (code != melvane::kMvdbOk) {
    err << "result " << code << "\n";
    return kExitFailed;
  }
  // Each record is formatted with the view's layout and the same mask, so the fields come in table
  // order.
  for (uint32_t i = 0; i < result.recordCount; ++i) {
    lines->push_back(ce::Utf16ToUtf8(melvane::RecordLine(melvane::ViewLayout(viewId), mask, result.records[i])));
  }
  return kExitOk;
}

}  // namespace

int RunMusicLibrary(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  if (words.size() != 2 || words[0] != "load") return UsageError(err, "music");
  std::ifstream file(words[1], std::ios::binary);
  if (!file) return Fail(err, "cannot read " + words[1]);
  // The file is read whole, in binary mode, so line endings reach the parser unchanged.
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::string error;
  const auto library = melvane::ParseLibraryDescription(text, &error);
  if (!library) return Fail(err, words[1] + ": " + error);
  // The trace is captured only while writing, because a parse error has already been reported
  // above.
  ce::DebugOutputCapture quiet(true);
  if (!melvane::WriteLibrary(*library, &error)) return Fail(err, words[1] + ": " + error);
  out << library->songs.size() << " songs\n";
  return kExitOk;
}

int RunMusicView(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  if (words.empty()) return UsageError(err, "music");
  // The view id is decimal; the remaining words are option and value pairs.
  const auto viewId = ParseNumber<uint32_t>(words[0], 10);
  if (!viewId) return UsageError(err, "music");
  uint32_t mask = AllFields(*viewId);
  std::vector<SlotValue> values;
  // A word left without a value is a usage error. --mask may be repeated, and the last one wins;
  // without it, the mask covers all the view's fields.
  for (size_t i = 1; i < words.size(); i += 2) {
    if (i + 1 >= words.size()) return UsageError(err, "music");
    const std::string& value = words[i + 1];
    if (words[i] == "--mask") {
      // Hexadecimal with an optional "0x", so "0x1F" and "1F" both give 31.
      const auto parsed = ParseNumber<uint32_t>(value.starts_with("0x") ? value.substr(2) : value, 16);
      if (!parsed) return UsageError(err, "music");
      mask = *parsed;
    } else if (words[i] == "--value" && values.size() < melvane::QueryResult::kValueSlots) {
      const auto text = ce::TryUtf8ToUtf16(value);
      if (!text) return UsageError(err, "music");
      // A whole number is an integer condition; anything else a text.
      if (const auto number = ParseNumber<int32_t>(value, 10)) {
        values.emplace_back(*number);
      } else {
        values.emplace_back(*text);
      }
    } else {
      return UsageError(err, "music");
    }
  }
  std::vector<std::string> lines;
  const int status = Query(*viewId, mask, values, &lines, err);
  // Lines exist only when Query succeeded, so on a failure nothing is printed before the status is
  // returned.
  for (const std::string& line : lines) out << line << "\n";
  return status;
}

int RunMusicNowPlaying(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  if (!words.empty()) return UsageError(err, "music");
  // The six fields named in the usage line, queried with no conditions.
  constexpr uint32_t kMask = melvane::FID_NOWPLAYING_INDEX | melvane::FID_NOWPLAYING_FILEPATH |
                             melvane::FID_NOWPLAYING_SHUFFLE_INDEX | melvane::FID_NOWPLAYING_TITLE |
                             melvane::FID_NOWPLAYING_ALBUM | melvane::FID_NOWPLAYING_ARTIST;
  std::vector<std::string> lines;
  const int status = Query(melvane::TID_NOWPLAYING, kMask, {}, &lines, err);
  for (const std::string& line : lines) out << line << "\n";
  return status;
}

}  // namespace velora::device
