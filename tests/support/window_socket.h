// Raw bytes to another process's window listener, for tests that send it
// what no well-behaved program would.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace velora::testing {

// Connects, writes `bytes`, ends the writing side and answers what came back
// before the listener closed the connection (nothing when it cannot connect).
std::vector<uint8_t> TalkToWindowSocket(const std::filesystem::path& socket, const std::vector<uint8_t>& bytes);

}  // namespace velora::testing
