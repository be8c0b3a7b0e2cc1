// How long a test waits for something that must happen: one deadline for the
// whole suite, generous enough that a loaded machine is not taken for a fault.
// It costs nothing on a quiet one, since every wait ends as soon as what it
// waits for has come. VELORA_TEST_DEADLINE_SCALE (a positive number, 1 when
// unset) multiplies it for a machine slower still.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

namespace velora::testing {

inline constexpr std::chrono::seconds kTestDeadline{60};

inline std::chrono::milliseconds TestDeadline() {
  static const std::chrono::milliseconds scaled = [] {
    const char* text = std::getenv("VELORA_TEST_DEADLINE_SCALE");
    const double scale = text != nullptr ? std::strtod(text, nullptr) : 1.0;
    return std::chrono::duration_cast<std::chrono::milliseconds>(kTestDeadline * (scale > 0 ? scale : 1.0));
  }();
  return scaled;
}

// The same in milliseconds, for the platform's own waits.
inline uint32_t TestDeadlineMs() { return static_cast<uint32_t>(TestDeadline().count()); }

// The same in whole seconds, for a companion program's --timeout.
inline std::string TestDeadlineSeconds() {
  return std::to_string(std::chrono::ceil<std::chrono::seconds>(TestDeadline()).count());
}

// Looks at `holds` every few milliseconds until it is true or the deadline
// passes; whether it holds.
template <class Condition>
bool PollUntil(Condition holds) {
  const auto deadline = std::chrono::steady_clock::now() + TestDeadline();
  while (!holds()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace velora::testing
