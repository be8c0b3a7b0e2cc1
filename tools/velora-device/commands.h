// velora-device: the phone around the shell. Each command answers its exit
// status: 0 success, 1 a missing key or value, a timeout or a failure (with a
// one-line message), 2 bad usage.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace velora::device {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// The words after the program name and the global --device option.
int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

int RunInit(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunReg(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunSend(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunScene(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunSoftkeys(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

extern const char kUsage[];

}  // namespace velora::device
