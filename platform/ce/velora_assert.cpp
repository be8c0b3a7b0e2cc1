#include "platform/ce/velora_assert.h"

#include <cstdlib>
#include <string>

#include "platform/ce/debug_output.h"
#include "platform/ce/text.h"

namespace ce {

void AssertionFailed(const char* condition, const char* file, int line) {
  const std::string text =
      std::string("Assertion failed: ") + condition + " (" + file + ":" + std::to_string(line) + ")\n";
  WriteDebugText(Utf8ToUtf16(text));
  std::abort();
}

}  // namespace ce
