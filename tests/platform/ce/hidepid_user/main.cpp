// Runs a program as another user on a /proc mounted with hidepid=1 (see
// tests/support/hidden_proc.h), for tests that show the device's programs
// work there:
//   test-hidepid-user UID PROGRAM [ARGUMENT...]
// It ends with 77, before running anything, where that cannot be set up.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "tests/support/hidden_proc.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: test-hidepid-user UID PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  if (!velora::testing::EnterHiddenProcAs(static_cast<uid_t>(std::stoul(argv[1])))) {
    std::fprintf(stderr, "test-hidepid-user: cannot run as user %s on a hidden /proc\n", argv[1]);
    return 77;
  }
  execv(argv[2], argv + 2);
  std::fprintf(stderr, "test-hidepid-user: cannot run %s: %s\n", argv[2], std::strerror(errno));
  return 127;
}
