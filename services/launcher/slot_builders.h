// The registry sources of the launcher: programs, operator programs and the
// composite launcher, each a slot list (slot_keys.h). Reads refill the
// manager's list; the two editable lists store an item back.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/strings/bstring.h"
#include "services/launcher/program_items.h"

namespace Zeq::Services::Launcher {

// Stores the item's path, name and icon path under the slot of its index;
// false, writing nothing, when the root does not exist. "IsReadOnly" is
// never written.
bool WriteSlot(const Velora::string& root, const PathItem& item);

// Whether the slot's stored entry is marked read-only ("IsReadOnly" non-zero).
bool IsStoredReadOnly(const Velora::string& root, int32_t slot);

// The list is resized to the number of sub-keys and each slot rewritten in
// place, so an item keeps its icon and a slot without a sub-key keeps what it
// held. False, the list unchanged, when the root cannot be opened.
class ProgramBuilder {
 public:
  static constexpr int32_t kSlots = 9;
  bool Read(std::vector<std::shared_ptr<ProgramItem>>& items) const;
  const Velora::string& GetWriteRoot() const { return m_writeRoot; }

 private:
  Velora::string m_readRoot = u"Software\\Zeq\\Vorto\\Program";
  Velora::string m_writeRoot = u"Software\\Zeq\\Vorto\\Program";
};

// As ProgramBuilder; a program whose file is missing is looked for in the
// Start Menu's programs folder instead (nothing is written back).
class OperatorBuilder {
 public:
  static constexpr int32_t kSlots = 9;
  bool Read(std::vector<std::shared_ptr<OperatorItem>>& items) const;

 private:
  Velora::string m_root = u"Software\\Zeq\\Velora\\OperatorProgramLauncher";
};

// The list is rebuilt from nothing. A named entry whose shortcut has moved
// is repaired: the Start Menu is searched for its file name and the path
// found is stored back.
class CompositeBuilder {
 public:
  static constexpr int32_t kSlots = 18;
  bool Read(std::vector<std::shared_ptr<CompositeItem>>& items) const;
  const Velora::string& GetWriteRoot() const { return m_writeRoot; }

 private:
  Velora::string m_readRoot = u"Software\\Zeq\\Velora\\ProgramLauncher";
  Velora::string m_writeRoot = u"Software\\Zeq\\Velora\\ProgramLauncher";
};

}  // namespace Zeq::Services::Launcher
