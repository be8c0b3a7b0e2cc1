// The log of connect attempts, net.log in the device root: one line
// "DESTINATION<TAB>FLAGS<TAB>ok|failed|released" per attempt or release, in
// the order they happened, from every process on the root.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

// False when the log cannot be written.
bool AppendNetLogLine(std::string_view destination, uint32_t flags, std::string_view outcome);

// Every line so far, oldest first; an absent log is empty, an unreadable one none.
std::optional<std::vector<std::string>> ReadNetLog();

}  // namespace net
