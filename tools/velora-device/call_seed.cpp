/*
 * Turns seed text of "[call]" blocks into call log entries and writes them into the call log of
 * the device root in force. ParseCallSeed splits the text with ParseSeedBlocks and turns each
 * block's fields into "--field value" word pairs for ParseCallWords, so a block takes the options
 * of `call add`. ApplyCallSeed then adds the parsed entries in order.
 */
#include "tools/velora-device/call_seed.h"

#include "platform/ce/last_error.h"
#include "platform/phone/call_log_table.h"
#include "tools/velora-device/call_words.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/seed_blocks.h"

namespace velora::device {

std::optional<std::vector<CALLLOGENTRY>> ParseCallSeed(std::string_view text, std::string* error) {
  const auto blocks = ParseSeedBlocks(text, {"call"}, error);
  if (!blocks) return std::nullopt;
  std::vector<CALLLOGENTRY> calls;
  for (const SeedBlock& block : *blocks) {
    std::vector<std::string> words;
    for (const auto& [field, value] : block.fields) {
      words.push_back("--" + field);
      words.push_back(value);
    }
    std::string wrong;
    auto call = ParseCallWords(words, &wrong);
    if (!call) {
      *error = "the call of line " + std::to_string(block.line) + ": " + wrong;
      return std::nullopt;
    }
    calls.push_back(std::move(*call));
  }
  return calls;
}

bool ApplyCallSeed(const std::vector<CALLLOGENTRY>& calls, std::string* error) {
  const auto table = phone::CallLogTable::Current();
  // An empty list succeeds even when the table cannot be opened; table is dereferenced only inside
  // the loop, which runs only when there are calls.
  if (!table && !calls.empty()) {
    *error = "cannot open the call log" + ErrorReason(GetLastError());
    return false;
  }
  for (const CALLLOGENTRY& call : calls) {
    // Calls added before the failing one stay in the log; nothing is undone.
    if (!table->Add(call)) {
      *error = "cannot write the call log" + ErrorReason(GetLastError());
      return false;
    }
  }
  return true;
}

}  // namespace velora::device
