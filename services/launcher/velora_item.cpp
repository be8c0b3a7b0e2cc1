/*
 * Carries a home-screen page as a launch item. Launch vets the page name and writes the switch
 * command into the registry value the shell reads. Attach builds a preview component for the page
 * under a scene asset.
 */
#include "services/launcher/velora_item.h"

#include <algorithm>
#include <memory>

#include "platform/ce/errors.h"
#include "platform/ce/registry/registry.h"
#include "platform/nuvex/component.h"

namespace Zeq::Services::Launcher {
namespace {

constexpr int32_t kLongestPageName = 235;  // with the option, 259 units and the terminator

// An empty name passes. The test against u' ' also rejects NUL and every control unit below the
// blank.
bool IsSafePageName(std::u16string_view page) {
  if (page.size() > kLongestPageName || page.starts_with(u'-')) return false;
  return std::none_of(
      page.begin(), page.end(), [](char16_t unit) { return unit <= u' ' || unit == u'"' || unit == 0x7F; });
}

}  // namespace

bool VeloraItem::Launch() {
  if (!IsSafePageName(m_page.view())) return false;
  HKEY key = nullptr;
  // The key is created when it does not exist yet.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Zeq", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  const std::u16string text = u"--switchtopage Velora://" + std::u16string(m_page.view());
  const LONG result = RegSetValueExW(key,
                                     u"VeloraTestCommandline",
                                     0,
                                     REG_SZ,
                                     reinterpret_cast<const BYTE*>(text.data()),
                                     static_cast<DWORD>(text.size() * sizeof(char16_t)));
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

// The reference is taken before ownership moves, so the character can still be set on the
// component once the parent has adopted it.
bool VeloraItem::Attach(nuvex::Asset* parent) const {
  if (parent == nullptr) return false;
  auto owned = std::make_unique<nuvex::Component>();
  nuvex::Component& component = *owned;
  component.SetVisible(true);
  component.SetSmartComponent(true);
  if (!parent->Adopt(std::move(owned))) return false;
  return component.SetComponentClipCharacter(m_library.view(), m_component.view());
}

}  // namespace Zeq::Services::Launcher
