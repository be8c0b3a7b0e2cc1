// Pellam::NavigateTo: opens the operator's companion programs for a place of
// the home screen (the call plan, the device status page, the documents
// folder in the file explorer).
#pragma once

#include <cstdint>

#include "foundation/strings/bstring.h"

namespace Velora::Operators::Pellam {

struct PellamLocation {
  enum Value : int32_t { CallPlan = 0, DeviceStatus = 1, HomeTab = 2, MyDocuments = 3 };
};

class Pellam {
 public:
  // Starts the location's program with its fixed command line; the home tab
  // and any other number start nothing. The text is accepted for the
  // scripts' sake and never passed on. A program that cannot be started is
  // passed over in silence.
  static void NavigateTo(PellamLocation::Value location, Velora::string unused = Velora::string());
};

}  // namespace Velora::Operators::Pellam
