// Whether push e-mail is offered: the machine setting "VistoSupported", else
// the German locale of the user's settings.
#pragma once

namespace Velora::database {

class TSpecialMsgClient {
 public:
  static bool IsVistoSupport();
};

}  // namespace Velora::database
