// The Start Menu's shortcuts as a launcher list, and the phone list's
// builder, which has no source.
#pragma once

#include <memory>
#include <vector>

#include "services/launcher/program_items.h"

namespace Zeq::Services::Launcher {

// Rebuilds the list from the whole Start Menu tree, sorted by name in
// UTF-16 units (capitals first), each item's index its position. A missing
// Start Menu gives an empty list.
class ProgramFolderBuilder {
 public:
  bool Read(std::vector<std::shared_ptr<ProgramFolderItem>>& items) const;
};

class PhoneBuilder {
 public:
  bool Read(std::vector<std::shared_ptr<PhoneItem>>&) const { return true; }
};

}  // namespace Zeq::Services::Launcher
