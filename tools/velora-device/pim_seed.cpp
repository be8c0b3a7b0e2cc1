#include "tools/velora-device/pim_seed.h"

#include "platform/ce/errors.h"
#include "platform/pim/pim_item.h"
#include "tools/velora-device/contact_fields.h"

namespace velora::device {

std::optional<PimSeed> ParsePimSeed(std::string_view text, std::string* error) {
  PimSeed seed;
  int lineNumber = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (line == "[contact]") {
      seed.emplace_back();
      continue;
    }
    const size_t tab = line.find('\t');
    if (seed.empty() || tab == std::string_view::npos || tab == 0) {
      *error = "line " + std::to_string(lineNumber) + ": expected [contact] or FIELD<TAB>VALUE";
      return std::nullopt;
    }
    seed.back().push_back(std::string(line.substr(0, tab)) + "=" + std::string(line.substr(tab + 1)));
  }
  return seed;
}

bool ApplyPimSeed(const PimSeed& seed, std::string* error) {
  boost::intrusive_ptr<pim::Application> application;
  if (FAILED(pim::Application::Create(&application)) || FAILED(application->Logon(nullptr))) {
    *error = "cannot open the contact store";
    return false;
  }
  std::vector<std::vector<pim::CEPROPVAL>> contacts(seed.size());
  for (size_t i = 0; i < seed.size(); ++i) {
    bool unknown = false;
    if (!ParseAssignments(*application, seed[i], &contacts[i], error, &unknown)) {
      *error = "contact " + std::to_string(i + 1) + ": " + *error;
      return false;
    }
  }
  for (const auto& values : contacts) {
    boost::intrusive_ptr<pim::Item> item;
    if (FAILED(application->CreateItem(pim::olContactItem, &item)) || FAILED(item->SetProps(values)) ||
        FAILED(item->Save())) {
      *error = "cannot write the contacts";
      return false;
    }
  }
  return true;
}

}  // namespace velora::device
