// Companion programs: our own programs that stand in for programs of the
// phone. When the phone would start such a program and the device holds its
// file, the companion is started on the same device root (an argument
// vector, never a shell) in a session of its own, with no terminal and none
// of its starter's other descriptors, so that it outlives whoever started it
// and holds nothing of theirs.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ce {

// The program's CE path ("\Windows\x.exe", case ignored) and the companion's
// host path. A later registration of the same path replaces the earlier.
void RegisterCompanionProgram(std::u16string_view cePath, const std::filesystem::path& companion);

// Starts the companion of that program when one is registered and the
// device holds the program's file, with `arguments` after the device; true
// when it was started.
bool StartCompanionProgram(std::u16string_view cePath, const std::vector<std::string>& arguments = {});

// Starts a companion: its path, --device and the device root, then
// `arguments`; true when it was started.
bool StartCompanion(const std::filesystem::path& program, const std::vector<std::string>& arguments = {});

// The directory of the running program, where the build puts every companion.
std::filesystem::path ProgramDirectory();

}  // namespace ce
