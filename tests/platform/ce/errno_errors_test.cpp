// What the host's errno values become as the platform's error codes: a
// caller that shows or compares the code must learn what went wrong, and a
// file that cannot be given room is not one it was refused.
#include "platform/ce/errno_errors.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/ce/errors.h"

namespace {

struct Mapping {
  int error;
  LONG code;
};

class ErrorFromErrnoTest : public ::testing::TestWithParam<Mapping> {};

TEST_P(ErrorFromErrnoTest, GivesTheCodeThatSaysWhy) {
  EXPECT_EQ(ce::ErrorFromErrno(GetParam().error), static_cast<DWORD>(GetParam().code));
}

INSTANTIATE_TEST_SUITE_P(Errors, ErrorFromErrnoTest,
                         ::testing::Values(Mapping{0, ERROR_SUCCESS}, Mapping{EMFILE, ERROR_TOO_MANY_OPEN_FILES},
                                           Mapping{ENOSPC, ERROR_DISK_FULL}, Mapping{EDQUOT, ERROR_DISK_FULL},
                                           Mapping{EACCES, ERROR_ACCESS_DENIED}, Mapping{ELOOP, ERROR_ACCESS_DENIED},
                                           Mapping{EISDIR, ERROR_ACCESS_DENIED}, Mapping{EFBIG, ERROR_FILE_TOO_LARGE},
                                           Mapping{EROFS, ERROR_WRITE_PROTECT},
                                           Mapping{EOPNOTSUPP, ERROR_NOT_SUPPORTED},
                                           Mapping{EINVAL, ERROR_INVALID_PARAMETER}, Mapping{EIO, ERROR_IO_DEVICE},
                                           Mapping{ENOTDIR, ERROR_GEN_FAILURE}),
                         [](const auto& info) { return std::to_string(info.index); });

}  // namespace
