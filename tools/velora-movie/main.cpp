#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "tools/velora-movie/commands.h"

int main(int argc, char** argv) {
  // Under a file-size limit a write past it then fails with EFBIG instead of
  // killing the program: the half-written file is removed and the failure
  // reported like a full disk.
  std::signal(SIGXFSZ, SIG_IGN);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return velora::movie::RunCommand(args, std::cout, std::cerr);
}
