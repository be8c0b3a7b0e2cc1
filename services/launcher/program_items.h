// Items that open a file: programs from the registry, operator programs, the
// composite launcher's entries and Start Menu shortcuts.
#pragma once

#include "foundation/strings/bstring.h"
#include "services/launcher/launch_item.h"

namespace Zeq::Services::Launcher {

// A file to open and, optionally, a picture file for its icon.
class PathItem : public LaunchItem {
 public:
  // The icon path, once set, is the only source of the icon; without one the
  // shell's icon of the path is taken (a path it has none for keeps the icon
  // as it was and still counts as loaded).
  bool LoadIcon() override;
  bool Launch() override;

  const Velora::string& GetPath() const { return m_path; }
  void SetPath(const Velora::string& path) { m_path = path; }
  const Velora::string& GetIconPath() const { return m_iconPath; }
  void SetIconPath(const Velora::string& iconPath) { m_iconPath = iconPath; }

 private:
  Velora::string m_path;
  Velora::string m_iconPath;
};

class ProgramItem : public PathItem {
 public:
  // A mark the scripts keep for the whole process; native code never reads it.
  static int32_t GetActiveIndex();
  static void SetActiveIndex(int32_t index);
};

class OperatorItem : public PathItem {};

class CompositeItem : public PathItem {
 public:
  bool GetReadOnly() const { return m_readOnly; }
  void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }

 private:
  bool m_readOnly = false;
};

// A shortcut file of the Start Menu; the shell follows it when launched.
class ProgramFolderItem : public LaunchItem {
 public:
  ProgramFolderItem() = default;
  ProgramFolderItem(const Velora::string& name, const Velora::string& path);

  bool LoadIcon() override;
  bool Launch() override;

  const Velora::string& GetPath() const { return m_path; }
  void SetPath(const Velora::string& path) { m_path = path; }

 private:
  Velora::string m_path;
};

// A phone entry: nothing to show and nothing to do.
class PhoneItem : public LaunchItem {
 public:
  bool LoadIcon() override { return false; }
  bool Launch() override { return true; }
};

}  // namespace Zeq::Services::Launcher
