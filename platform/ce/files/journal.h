// The launch journal run/journal: what the phone would do outside Velora
// (start a program, place a call, show a platform screen), one line per event,
// so that tests and the device tool can see it from any process.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ce {

// The journal's bound: an event that would take it past this many bytes
// first drops the oldest lines, keeping those within the newest half.
constexpr size_t kJournalLimit = size_t{1} << 20;

// Appends the event as one UTF-8 line; line breaks inside it become spaces so
// that an event never spans lines; the journal is kept within kJournalLimit
// (line_file.h). False when the journal cannot be written, or is no regular
// file of this user (named once on the debug channel), with errno saying why
// (ENOSPC on a full disk, EROFS on a read-only root).
bool AppendJournalLine(std::u16string_view event);

// Every line written so far, oldest first, without line ends; an absent
// journal is an empty one, an unreadable one is nullopt, with the errno on
// `error` (ReadFileLines).
std::optional<std::vector<std::string>> ReadJournalLines(int* error = nullptr);

// Why ReadJournalLines answered nullopt with `error`, in the words the
// writers' trouble line uses: what stands in the journal's place
// (RefusedFileReason), or what is known of the program that holds its lock
// (HeldLockReason); empty for any other error, whose own words say why.
std::string JournalReadTrouble(int error);

}  // namespace ce
