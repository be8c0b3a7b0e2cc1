// What one command line of the shell asks for, read from its text: the
// options and their values as program_options' wide parser took them, before
// any of them touches the running shell.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Velora {

struct CommandLineRequest {
  std::optional<std::wstring> pushOntoHistory;
  std::optional<std::wstring> rootPath;
  std::optional<std::vector<std::wstring>> settings;
  std::optional<std::wstring> traceFile;
  std::optional<std::wstring> traceSocket;
  std::optional<std::wstring> switchToPage;
  std::optional<std::wstring> uiMode;
  bool enableTrace = false;
  bool disableTrace = false;
  bool back = false;
  bool close = false;
  bool home = false;
};

// nullopt, with the parser's reason in `refusal`, when the line is refused
// whole: an unknown option, a missing value, a stray word, an ambiguous prefix.
std::optional<CommandLineRequest> ParseCommandLine(const std::u16string& text, std::string* refusal);

}  // namespace Velora
