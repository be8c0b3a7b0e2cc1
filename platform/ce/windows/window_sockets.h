// Where each program of the device with a top-level window listens for
// requests to its windows (window_link.h): run/windows/WRITER.sock, named
// after its writer as its record is (private_folder_writers.h), and whether
// a program still listens there, as a reader of run/ asks of a program that
// it cannot judge by its pid.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/ce/kernel/private_folder_writers.h"

namespace ce {

// What a socket's name ends with after the writer's name; its staging name
// goes on with ".new".
constexpr std::string_view kWindowSocketSuffix = ".sock";

// The folder of the programs' window records and sockets, run/windows.
std::filesystem::path WindowsFolder();

// The socket of that writer.
std::filesystem::path WindowSocketPath(const FolderWriter& writer);

// The kernel's answer to a connection made and ended at once, never waiting
// on the writer: kEnded when its socket file refuses connections (no one
// listens there: the writer has ended, as one killed leaves it), kUnknown
// without a descriptor to ask with, kLives otherwise (it listens, or has no
// socket to tell by). The writer's listener sees a connection end before it
// brought a byte, and says nothing of it.
WriterFate ProbeWindowListener(const FolderWriter& writer);

}  // namespace ce
