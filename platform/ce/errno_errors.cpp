/*
 * Turns the errno of a failed host call into the platform's Win32 error code, and tells which
 * errno values mean the process or system ran short of descriptors or memory.
 */
#include "platform/ce/errno_errors.h"

#include <cerrno>

#include "platform/ce/errors.h"

namespace ce {

DWORD ErrorFromErrno(int error) {
  switch (error) {
    case 0:
      return ERROR_SUCCESS;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
    case ENOBUFS:
      return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ELOOP:
      return ERROR_ACCESS_DENIED;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case EFBIG:
      return ERROR_FILE_TOO_LARGE;
    case EROFS:
      return ERROR_WRITE_PROTECT;
    case EOPNOTSUPP:
      return ERROR_NOT_SUPPORTED;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case EIO:
      return ERROR_IO_DEVICE;
    // Any errno not listed above, EINTR or EEXIST for example, falls to ERROR_GEN_FAILURE.
    default:
      return ERROR_GEN_FAILURE;
  }
}

// These are the same four codes that map to ERROR_TOO_MANY_OPEN_FILES and ERROR_NOT_ENOUGH_MEMORY
// above.
bool OutOfResources(int error) { return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM; }

}  // namespace ce
