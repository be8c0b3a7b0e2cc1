// `velora-device mail deliver`: an e-mail arrives from the mail transport.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace velora::device {

// The words after "deliver": STORE --from ADDR [--name TEXT] [--to ADDR]
// [--subject TEXT] and one of --text TEXT, --html FILE, --mime FILE.
int DeliverMail(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);

}  // namespace velora::device
