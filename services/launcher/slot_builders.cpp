/*
 * Reads and writes the launcher's registry slot lists. ReadSlots is the common reader: it sizes
 * the list to the root's sub-key count, maps each sub-key name to a slot number and lets a
 * per-list callback fill that slot's item, so the three builders differ only in root and callback.
 * Operator entries whose file is gone are pointed into the programs folder in memory only.
 * Composite entries whose shortcut is gone are searched for in the Start Menu and the found path
 * is written back. WriteSlot and IsStoredReadOnly find a slot's sub-key by the same name reading.
 */
#include "services/launcher/slot_builders.h"

#include <string>

#include "foundation/io/registry_key.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/files/file_attributes.h"
#include "platform/ce/files/special_folders.h"
#include "services/launcher/slot_keys.h"
#include "services/launcher/start_menu.h"

namespace Zeq::Services::Launcher {
namespace {

Velora::string ReadText(RegistryKey& key, const char16_t* name) {
  Velora::string value;
  key.ReadString(name, value);
  return value;
}

// An empty path names no file (the platform would take it as the root folder).
bool FileExists(const Velora::string& path) {
  return path.length() != 0 && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void ReadPathItem(RegistryKey& key, PathItem& item) {
  item.SetName(ReadText(key, u"DispName"));
  item.SetPath(ReadText(key, u"Path"));
  item.SetIconPath(ReadText(key, u"IconPath"));
}

// Fills the slots of the list from the root's sub-keys; a sub-key whose
// number is outside the range or not below the number of sub-keys has no
// entry and is skipped.
template <class Item, class ReadValues>
bool ReadSlots(const Velora::string& root, int32_t slots, std::vector<std::shared_ptr<Item>>& items,
               ReadValues readValues) {
  const auto names = SlotKeyNames(root);
  if (!names) return false;
  // Example: sub-keys "0", "1" and "7" size the list to 3; existing items are kept, missing ones
  // are created empty, and "7" is skipped below because 7 is not below 3.
  items.resize(names->size());
  for (auto& item : items) {
    if (!item) item = std::make_shared<Item>();
  }
  for (const Velora::string& name : *names) {
    const auto slot = SlotNumberOf(name.view());
    // A slot must pass both limits: kSlots (9 or 18) and the list size.
    if (!slot || *slot < 0 || *slot >= slots || *slot >= static_cast<int64_t>(items.size())) continue;
    RegistryKey key(HKEY_LOCAL_MACHINE, root + u"\\" + name);
    Item& item = *items[static_cast<size_t>(*slot)];
    readValues(key, item);
    // The index comes from the key name, so the index set matches the position the item sits in.
    item.SetIndex(static_cast<int32_t>(*slot));
  }
  return true;
}

// The path moved into the programs folder: its file name (the whole path
// when it has no "\") after the folder.
void MoveIntoPrograms(OperatorItem& item) {
  std::u16string programs;
  // Nothing changes when the file exists or the programs folder cannot be found. Example: a
  // missing "\Storage\App.exe" becomes the programs folder + "\App.exe"; an empty path becomes the
  // bare folder.
  if (FileExists(item.GetPath()) || !SHGetSpecialFolderPath(nullptr, programs, CSIDL_PROGRAMS, FALSE)) return;
  const std::u16string_view path = item.GetPath().view();
  const size_t slash = path.rfind(u'\\');
  if (slash != std::u16string_view::npos) {
    programs += path.substr(slash);
  } else if (!path.empty()) {
    programs += u"\\" + std::u16string(path);
  }
  item.SetPath(programs.c_str());
}

void RepairLink(RegistryKey& key, CompositeItem& item) {
  NKDbgPrintfW(u"[ProgramLauncher Read] - Link %s does not exist\r\n", item.GetName().c_str());
  const std::u16string_view path = item.GetPath().view();
  const size_t slash = path.rfind(u'\\');
  const std::u16string_view fileName = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
  std::u16string startMenu;
  if (!SHGetSpecialFolderPath(nullptr, startMenu, CSIDL_STARTMENU, FALSE)) return;
  const auto found = FindLink(startMenu, fileName);
  // Nothing is written when the search finds nothing or finds the same path.
  if (!found || *found == path) return;
  item.SetPath(found->c_str());
  key.WriteString(u"Path", item.GetPath());
  NKDbgPrintfW(u"[ProgramLauncher Read] Write Link = %s\r\n", item.GetPath().c_str());
}

}  // namespace

bool WriteSlot(const Velora::string& root, const PathItem& item) {
  const auto names = SlotKeyNames(root);
  if (!names) return false;
  RegistryKey key(HKEY_LOCAL_MACHINE, root + u"\\" + SlotKeyName(*names, item.GetIndex()));
  // All three writes run before the results are combined, so a failed path write still lets the
  // name and icon path be written.
  const bool path = key.WriteString(u"Path", item.GetPath());
  const bool name = key.WriteString(u"DispName", item.GetName());
  const bool iconPath = key.WriteString(u"IconPath", item.GetIconPath());
  return path && name && iconPath;
}

bool IsStoredReadOnly(const Velora::string& root, int32_t slot) {
  const auto names = SlotKeyNames(root);
  if (!names) return false;
  RegistryKey key(HKEY_LOCAL_MACHINE, root + u"\\" + SlotKeyName(*names, slot));
  uint32_t readOnly = 0;
  // A missing value counts as not read-only.
  return key.ReadDword(u"IsReadOnly", readOnly) && readOnly != 0;
}

bool ProgramBuilder::Read(std::vector<std::shared_ptr<ProgramItem>>& items) const {
  return ReadSlots(m_readRoot, kSlots, items, ReadPathItem);
}

bool OperatorBuilder::Read(std::vector<std::shared_ptr<OperatorItem>>& items) const {
  return ReadSlots(m_root, kSlots, items, [](RegistryKey& key, OperatorItem& item) {
    ReadPathItem(key, item);
    MoveIntoPrograms(item);
  });
}

bool CompositeBuilder::Read(std::vector<std::shared_ptr<CompositeItem>>& items) const {
  // Cleared first, so unlike the other builders every item is newly made and no icon or stale slot
  // survives the read.
  items.clear();
  return ReadSlots(m_readRoot, kSlots, items, [](RegistryKey& key, CompositeItem& item) {
    item.SetPath(ReadText(key, u"Path"));
    item.SetName(ReadText(key, u"DispName"));
    // Repair is tried only for entries that have both a path and a name and whose file is missing.
    if (item.GetPath().length() != 0 && item.GetName().length() != 0 && !FileExists(item.GetPath())) {
      RepairLink(key, item);
    }
    item.SetIconPath(ReadText(key, u"IconPath"));
    uint32_t readOnly = 0;
    key.ReadDword(u"IsReadOnly", readOnly);
    item.SetReadOnly(readOnly != 0);
  });
}

}  // namespace Zeq::Services::Launcher
