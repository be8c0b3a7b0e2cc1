// Each process's windows as the device's other processes see them: one file
// a process, run/windows/PID-START-NAMESPACE.windows (the process, when it
// started and its pid namespace: private_folder_writers.h), written by that
// process alone and replaced whole whenever one of its windows is made,
// destroyed or changed, so that it is read without any lock and a process
// stopped while writing leaves the last whole record. Finding a window reads
// these records and asks no process for its windows; a reader leaves out,
// and removes, the files of processes it knows have ended, and keeps and
// uses those of a process not known to have ended: one of another pid
// namespace, or whose start /proc keeps from it. Such a process is asked
// only whether it listens, by a connection the kernel answers
// (window_sockets.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/ce/kernel/private_folder_writers.h"
#include "platform/ce/types.h"

namespace ce::detail {

// A window as its process names it.
struct WindowId {
  uint32_t pid = 0;
  uint64_t handle = 0;

  bool operator==(const WindowId&) const = default;
};

struct WindowRecord {
  uint64_t handle = 0;
  // The owner thread's number, as GetWindowThreadProcessId tells it.
  uint32_t thread = 0;
  // A child window's parent, a window of the same process; 0 for a
  // top-level window.
  uint64_t parent = 0;
  // A top-level window's owner, maybe another process's; pid 0 for none.
  WindowId owner;
  // Its slot of the device's z-order (window_numbers.h).
  uint32_t orderSlot = 0;
  std::u16string className;
  std::u16string title;
  // Its process's module when it was made, a CE path.
  std::u16string module;

  bool operator==(const WindowRecord&) const = default;
};

struct ProcessRecord {
  // Its process, which names the process's socket (window_link.h).
  FolderWriter writer;
  std::vector<WindowRecord> windows;
};

// What a record's name ends with after PID-START-NAMESPACE.
constexpr std::string_view kWindowRecordSuffix = ".windows";

// The record of that writer.
std::filesystem::path WindowRecordPath(const FolderWriter& writer);

// The records of the device's other processes, or why they could not be
// read.
struct OtherRecords {
  DWORD error = ERROR_SUCCESS;
  std::vector<ProcessRecord> records;
};

// Replaces this process's record; with no windows, removes it. Nothing is
// written where other users could reach it (run/ or run/windows not
// private): the windows then stay private. Calls come one at a time.
// ERROR_SUCCESS, or why the record could not be written.
DWORD WriteOwnRecord(const std::vector<WindowRecord>& windows);
// The records of every other process of the device root not known to have
// ended. A process that could not be looked at, or a record that could not
// be opened, for want of descriptors or memory fails the whole read with
// that error:
// its windows may well be there. A damaged record (not decodable, not a
// regular file of this user, too long), or run/windows that is no private
// folder, is left out and named in one debug line.
OtherRecords ReadOtherRecords();

}  // namespace ce::detail
