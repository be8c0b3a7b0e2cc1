// The device root: the one host directory that holds the simulated phone
// (its file system, registry, databases and run-time files).
#pragma once

#include <cstdint>
#include <filesystem>

namespace ce {

// The device root in force; unless set, the one ResolveDeviceRoot(nullptr) names.
std::filesystem::path DeviceRoot();

// Switches every stand-in to another device root (start-up, tests).
void SetDeviceRoot(const std::filesystem::path& root);

// Changes at every SetDeviceRoot, so that stand-ins holding state of the old
// root can tell cheaply that they must start again.
uint64_t DeviceRootGeneration();

// The root a program is given: the --device value when there is one, else
// $VELORA_DEVICE, else ./device; made absolute.
std::filesystem::path ResolveDeviceRoot(const char* deviceOption);

// Makes a new device root with the phone's file system and the run-time
// folder, all private to their user (private_folder.h); missing parents of
// the root are made as any folder is. True when all three exist afterwards.
bool CreateDeviceRoot(const std::filesystem::path& root);

// The phone's file system ("\" of every CE path) and the run-time folder.
std::filesystem::path FileSystemRoot();
std::filesystem::path RunDirectory();

}  // namespace ce
