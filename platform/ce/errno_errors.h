// The platform's error codes for what the host's calls answer in errno.
#pragma once

#include "platform/ce/types.h"

namespace ce {

// ERROR_TOO_MANY_OPEN_FILES for EMFILE and ENFILE, ERROR_NOT_ENOUGH_MEMORY
// for ENOMEM, ERROR_DISK_FULL for ENOSPC and EDQUOT, ERROR_FILE_NOT_FOUND,
// ERROR_ACCESS_DENIED (a folder or a link where a file must be too),
// ERROR_FILENAME_EXCED_RANGE for ENAMETOOLONG, ERROR_FILE_TOO_LARGE for
// EFBIG, ERROR_WRITE_PROTECT for EROFS (a read-only file system),
// ERROR_NOT_SUPPORTED for EOPNOTSUPP, ERROR_INVALID_PARAMETER for EINVAL,
// ERROR_IO_DEVICE for EIO (the disk failed a read or a write);
// ERROR_GEN_FAILURE for the rest, ERROR_SUCCESS for 0.
DWORD ErrorFromErrno(int error);

// A process or system out of descriptors or memory: the same call fails
// again until some are given back, and says nothing about what it looked at.
bool OutOfResources(int error);

}  // namespace ce
