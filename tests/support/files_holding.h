// Where a text was written: every file under a folder whose bytes hold the
// text as UTF-8 or as UTF-16 (little-endian), for tests that prove a secret
// reached one file only.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velora::testing {

// The files' paths relative to `root`, sorted.
std::vector<std::string> FilesHolding(const std::filesystem::path& root, std::u16string_view text);

}  // namespace velora::testing
