// The character entities that message text shows as characters, each
// matched exactly (case matters), in the order they are replaced.
#pragma once

#include <span>
#include <string_view>

namespace Velora::database {

struct HtmlEntity {
  std::u16string_view text;
  char16_t character;
};

std::span<const HtmlEntity> HtmlEntities();

}  // namespace Velora::database
