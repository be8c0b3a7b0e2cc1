// The device root: the one host directory that holds the simulated phone
// (its file system, registry, databases and run-time files).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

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
// The bare device that tests, benchmarks and fuzz targets work on; the
// programs' own devices are made by `velora-device init`, which holds its
// root while it makes it.
bool CreateDeviceRoot(const std::filesystem::path& root);

// SQLite's Unix layer names a database's files in at most 512 bytes and
// keeps room in them for its journal's "-journal" after the database's own
// name, so that name has 504 at most. The longest path of a database under
// the device root is the music volume's,
// "/cedb/Application Data/Zeq/Melvane_Eng/Melvane_Eng.vol": 54 bytes, which
// leave a root of 450.
inline constexpr size_t kLongestDatabaseName = 504;
inline constexpr size_t kLongestDatabaseBelowRoot = 54;
inline constexpr size_t kLongestDeviceRoot = kLongestDatabaseName - kLongestDatabaseBelowRoot;

// Whether a program works on a device root that is there already (every
// program but the one that makes it) or on one it is about to make.
enum class DeviceRootUse { kExisting, kToMake };

// Why `root` cannot serve as the device root, in one line without its end:
// its path (as given or with its links resolved, SQLite using the latter) is
// longer than kLongestDeviceRoot, something other than a folder is there,
// or, for kExisting, nothing is, a folder without the phone's file system
// "fs", or one that holds init's mark (device_init_mark.h): a device not yet
// whole. Where init can make the device, the line gives the
// `velora-device init` to paste into a shell. Empty when it can serve.
// Looks only: it makes nothing.
std::string DeviceRootTrouble(const std::filesystem::path& root, DeviceRootUse use);

// The phone's file system ("\" of every CE path) and the run-time folder.
std::filesystem::path FileSystemRoot();
std::filesystem::path RunDirectory();

}  // namespace ce
