/*
 * Appends each script value as a shared immutable variant, keeping call order, and reads one back
 * by position only as the kind it was stored as.
 */
#include "services/media/music_database/music_where_conditions.h"

namespace Velora::database {

void MusicWhereConditions::AddCondition(const Velora::string& text) {
  conditions_.push_back(std::make_shared<const Condition>(text));
}

void MusicWhereConditions::AddIntCondition(int32_t value) {
  conditions_.push_back(std::make_shared<const Condition>(value));
}

std::optional<Velora::string> MusicWhereConditions::TextAt(size_t index) const {
  if (index >= conditions_.size()) return std::nullopt;
  // get_if answers null for an integer here, so a read of the wrong kind returns nullopt instead
  // of throwing as std::get would.
  if (const auto* text = std::get_if<Velora::string>(conditions_[index].get())) return *text;
  return std::nullopt;
}

std::optional<int32_t> MusicWhereConditions::IntegerAt(size_t index) const {
  if (index >= conditions_.size()) return std::nullopt;
  if (const auto* value = std::get_if<int32_t>(conditions_[index].get())) return *value;
  return std::nullopt;
}

}  // namespace Velora::database
