// Runs a program as another user (of the group GID, the user's own unless
// given) on a /proc mounted with hidepid=1 (see tests/support/hidden_proc.h),
// for tests that show the device's programs work there:
//   test-hidepid-user UID[:GID] PROGRAM [ARGUMENT...]
// It ends with 77, before running anything, where that cannot be set up.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "tests/support/hidden_proc.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: test-hidepid-user UID[:GID] PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  const std::string ids = argv[1];
  const size_t colon = ids.find(':');
  const auto user = static_cast<uid_t>(std::stoul(ids.substr(0, colon)));
  const auto group = colon == std::string::npos ? user : static_cast<gid_t>(std::stoul(ids.substr(colon + 1)));
  if (!velora::testing::EnterHiddenProcAs(user, group)) {
    std::fprintf(stderr, "test-hidepid-user: cannot run as user %s on a hidden /proc\n", argv[1]);
    return 77;
  }
  execv(argv[2], argv + 2);
  std::fprintf(stderr, "test-hidepid-user: cannot run %s: %s\n", argv[2], std::strerror(errno));
  return 127;
}
