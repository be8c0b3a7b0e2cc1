// The forms velora-device's usage lists, as the tests that must cover every
// form of every command read them from the command table.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "tools/velora-device/commands.h"

namespace velora::testing {

// The words of each form of a row's usage, without the descriptions.
inline std::vector<std::string> UsageForms(const velora::device::Command& command) {
  std::vector<std::string> forms;
  std::istringstream lines{std::string(command.usage)};
  for (std::string line; std::getline(lines, line);) {
    const std::string words = line.substr(0, line.find('\t'));
    if (!words.empty()) forms.push_back(words);
  }
  return forms;
}

// Every form of every command, in the usage's order.
inline std::vector<std::string> UsageForms() {
  std::vector<std::string> forms;
  for (const velora::device::Command* command : velora::device::Commands()) {
    for (std::string& form : UsageForms(*command)) forms.push_back(std::move(form));
  }
  return forms;
}

}  // namespace velora::testing
