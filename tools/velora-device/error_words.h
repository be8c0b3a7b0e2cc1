// How a command names the reason a call failed: in words where a user can
// act on it (make room, raise a limit), always with its code.
#pragma once

#include <string>

#include "platform/ce/errors.h"

namespace velora::device {

// ": the disk is full (error 112)", or " (error N)" for a code without words;
// said after what could not be done. Nothing for ERROR_SUCCESS: no reason
// is known.
inline std::string Because(long error) {
  if (error == ERROR_SUCCESS) return {};
  const char* words = nullptr;
  switch (error) {
    case ERROR_DISK_FULL: words = "the disk is full"; break;
    case ERROR_TOO_MANY_OPEN_FILES: words = "out of descriptors"; break;
    case ERROR_NOT_ENOUGH_MEMORY: words = "out of memory"; break;
    case ERROR_ACCESS_DENIED: words = "access denied"; break;
    case ERROR_BADDB: words = "the database is damaged"; break;
    default: break;
  }
  const std::string code = "(error " + std::to_string(error) + ")";
  return words == nullptr ? " " + code : std::string(": ") + words + " " + code;
}

}  // namespace velora::device
