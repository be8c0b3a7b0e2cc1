// The standard exception with a text of its own. The phone's compiler lets
// std::exception carry a text, and callers compare what() with it; a
// text-less one answers "Unknown exception" there, and here too.
#pragma once

#include <exception>

namespace Velora {

class TextException : public std::exception {
 public:
  TextException() noexcept = default;
  // The text must outlive the exception: callers pass literals.
  explicit TextException(const char* text) noexcept : text_(text) {}

  const char* what() const noexcept override { return text_; }

 private:
  const char* text_ = "Unknown exception";
};

}  // namespace Velora
