#include <iostream>
#include <string>
#include <vector>

#include "tools/velora-movie/commands.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return velora::movie::RunCommand(args, std::cout, std::cerr);
}
