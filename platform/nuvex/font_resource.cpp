/*
 * Stores a font's name and size for later handing on.
 */
#include "platform/nuvex/font_resource.h"

namespace nuvex {

FontResource::FontResource(std::u16string_view name, int32_t size) : name_(name), size_(size) {}

}  // namespace nuvex
