/*
 * Derives display names and messaging addresses from stored contact fields, reading each source
 * only when the chosen fallback needs it, through the caller's callback.
 */
#include "platform/pim/computed_properties.h"

#include <array>

namespace pim {
namespace {

constexpr std::array kSources = {
    PIMPR_FILEAS, PIMPR_FIRST_NAME, PIMPR_LAST_NAME, PIMPR_COMPANY_NAME, PIMPR_MOBILE_TELEPHONE_NUMBER};

// Empty text counts as absent, so an empty file-as name falls through to the names.
std::optional<std::u16string> NonEmpty(std::optional<std::u16string> text) {
  return text && !text->empty() ? text : std::nullopt;
}

}  // namespace

bool IsComputed(CEPROPID id) { return id == PIMPR_DISPLAY_NAME || id == PIMPR_SMS || id == PIMPR_MMS; }

std::span<const CEPROPID> ComputedSources() { return kSources; }

std::optional<std::u16string> Compute(CEPROPID id,
                                      const std::function<std::optional<std::u16string>(CEPROPID)>& stored) {
  if (id == PIMPR_SMS || id == PIMPR_MMS) return NonEmpty(stored(PIMPR_MOBILE_TELEPHONE_NUMBER));
  if (id != PIMPR_DISPLAY_NAME) return std::nullopt;
  if (auto fileAs = NonEmpty(stored(PIMPR_FILEAS))) return fileAs;
  const auto first = NonEmpty(stored(PIMPR_FIRST_NAME));
  const auto last = NonEmpty(stored(PIMPR_LAST_NAME));
  // First "Ann" and last "Lee" give "Ann Lee"; when only one of them is present, that one is
  // returned alone.
  if (first && last) return *first + u" " + *last;
  if (first || last) return first ? first : last;
  // With no names the company is the last fallback; nullopt when it too is empty.
  return NonEmpty(stored(PIMPR_COMPANY_NAME));
}

}  // namespace pim
