/*
 * Checks a refusal line in three steps: the fixed prefix, then the reason somewhere after it, then
 * a single newline that ends the text.
 */
#include "tests/support/library_refusal.h"

#include "platform/ce/text.h"

namespace velora::testing {

::testing::AssertionResult IsOneRefusalLine(std::u16string_view output, std::string_view who, std::string_view library,
                                            std::string_view reason) {
  const std::string text = ce::Utf16ToUtf8(output);
  const std::string start = std::string(who) + ": cannot load " + std::string(library) + ": ";
  if (!text.starts_with(start))
    return ::testing::AssertionFailure() << "does not start with \"" << start << "\": " << text;
  // The search starts past the prefix, so the library name alone cannot satisfy `reason`.
  if (text.find(reason, start.size()) == std::string::npos) {
    return ::testing::AssertionFailure() << "gives no \"" << reason << "\": " << text;
  }
  // Text with no newline, or with one before the end, fails: "a: cannot load b: gone" passes only
  // with a final "\n".
  if (text.find('\n') != text.size() - 1) return ::testing::AssertionFailure() << "not one line: " << text;
  return ::testing::AssertionSuccess();
}

}  // namespace velora::testing
