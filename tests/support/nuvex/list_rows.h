// The rows of the lists in a scene dump (the engine's own, or what
// `velora-device scene` prints of a running shell), in list order, as
// "header N;" and "item N;" with N the row's element.
#pragma once

#include <sstream>
#include <string>

namespace velora::testing {

inline std::string ListRows(const std::string& scene) {
  std::istringstream lines(scene);
  std::string rows;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string kind, index;
    words >> kind >> index;
    if (kind == "header" || kind == "item") rows += kind + " " + index + ";";
  }
  return rows;
}

}  // namespace velora::testing
