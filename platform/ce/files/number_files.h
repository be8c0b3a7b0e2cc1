// The number files of a folder of numbered names (name_numbers.h):
// FOLDER/<number> holds the name that number was given. They tell a name's
// number when the file of the name itself is damaged, and how far the
// numbers went when their counter was lost.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ce {

// Makes FOLDER/<number> naming `name`; 0 or an errno (EEXIST when there).
int WriteNumberFile(const std::filesystem::path& folder, uint64_t number, std::u16string_view name);

// The name FOLDER/<number> holds; nullopt when there is none or it cannot be
// read, a file there that holds no name being named on the debug channel.
std::optional<std::u16string> ReadNumberFile(const std::filesystem::path& folder, uint64_t number);

// The highest number whose file holds `name`: the one programs use. A
// number whose name lost a race to another's is given back, and a writer
// killed before it linked its name left a lower number than the one the name
// got afterwards.
std::optional<uint64_t> FindNumberFile(const std::filesystem::path& folder, std::u16string_view name);

// One past the highest number below `limit` with a file; 0 for none. A file
// named past the limit is no number given, and must not use up the rest.
// nullopt, with the errno, when the folder could not be listed whole.
std::optional<uint64_t> CountPastNumberFiles(const std::filesystem::path& folder, uint64_t limit, int* error);

}  // namespace ce
