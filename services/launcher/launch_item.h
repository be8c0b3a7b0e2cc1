// One entry of a launcher list: a display name, its position in the list and
// an icon made on first request. The item classes add what they need to be
// launched. All of it is used on the user-interface thread.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/strings/bstring.h"
#include "platform/nuvex/image.h"

namespace Zeq::Services::Launcher {

class LaunchItem {
 public:
  LaunchItem() = default;
  virtual ~LaunchItem() = default;
  // A copy has the texts and index but never the icon: it makes its own.
  LaunchItem(const LaunchItem& other) : m_name(other.m_name), m_index(other.m_index) {}
  LaunchItem& operator=(const LaunchItem& other);

  // Makes the icon when there is none yet; null when none could be made, so
  // that the next request tries again. A share: the icon stays whole for
  // its holder after ClearIcon or the item's end.
  std::shared_ptr<nuvex::Image> GetIcon();
  void ClearIcon() { m_icon.reset(); }
  // Makes the icon afresh; false when the item has none to show.
  virtual bool LoadIcon() = 0;
  // True when the phone did what the item asks.
  virtual bool Launch() = 0;

  const Velora::string& GetName() const { return m_name; }
  void SetName(const Velora::string& name) { m_name = name; }
  int32_t GetIndex() const { return m_index; }
  void SetIndex(int32_t index) { m_index = index; }

 protected:
  void SetIcon(std::shared_ptr<nuvex::Image> icon) { m_icon = std::move(icon); }
  // Takes the shell's icon of the file; the icon stays as it was when the
  // shell has none. True either way: the shell was asked.
  bool TakeShellIcon(const Velora::string& path);

 private:
  std::shared_ptr<nuvex::Image> m_icon;
  Velora::string m_name;
  int32_t m_index = -1;
};

}  // namespace Zeq::Services::Launcher
