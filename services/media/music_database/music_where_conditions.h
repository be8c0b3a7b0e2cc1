// The values a script hands to a music database query, in call order: each
// a text or an integer, read back by position only as the kind it was added
// as.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "foundation/strings/bstring.h"

namespace Velora::database {

class MusicWhereConditions {
 public:
  void AddCondition(const Velora::string& text);
  void AddIntCondition(int32_t value);

  size_t size() const { return conditions_.size(); }
  // nullopt past the end or for a condition added as the other kind.
  std::optional<Velora::string> TextAt(size_t index) const;
  std::optional<int32_t> IntegerAt(size_t index) const;

 private:
  using Condition = std::variant<Velora::string, int32_t>;
  std::vector<std::shared_ptr<const Condition>> conditions_;
};

}  // namespace Velora::database
