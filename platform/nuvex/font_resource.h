// A font the program asks the engine for by name and size. No glyphs are
// rendered on Linux; callers only hold the resource and hand it on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace nuvex {

class FontResource {
 public:
  FontResource(std::u16string_view name, int32_t size);

  const std::u16string& GetName() const { return name_; }
  // In points.
  int32_t GetSize() const { return size_; }

 private:
  std::u16string name_;
  int32_t size_;
};

}  // namespace nuvex
