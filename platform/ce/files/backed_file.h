// A file that is mapped shared must have its blocks before a page of it is
// touched: a page with nothing behind it, as a sparse file has where it was
// merely grown, faults (SIGBUS) at its first write when the disk is full.
#pragma once

#include <sys/types.h>

namespace ce {

// Gives the open file at least `size` bytes, all of them allocated on disk,
// growing it where it is shorter. 0, or the errno that kept it from being
// backed (ENOSPC on a full disk, EFBIG past the file system's largest file,
// EOPNOTSUPP where it cannot allocate ahead): the file must then not be
// mapped that far.
int BackFile(int fd, off_t size);

}  // namespace ce
