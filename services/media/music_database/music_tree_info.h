// One node of the expandable group tree of the browse screens. A node owns
// its children; the link to its parent is weak, so a node a script still
// holds answers no parent once the tree it hung in is gone.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/strings/bstring.h"

namespace Velora::database {

enum TreeFold : uint32_t { FOLD_NONE = 0, FOLD_COLLAPSED = 1, FOLD_EXPANDED = 2 };
enum TreeNodeType : uint32_t { TYPE_NONE = 0, TYPE_ALLSONGS = 1, TYPE_ARTIST = 2, TYPE_ALBUM = 3 };

class MusicTreeInfo {
 public:
  MusicTreeInfo() = default;
  MusicTreeInfo(uint32_t fold, uint32_t level, uint32_t type, Velora::string title,
                const std::shared_ptr<MusicTreeInfo>& parent)
      : Fold(fold), Level(level), Type(type), Title(std::move(title)), parent_(parent) {}

  uint32_t GetFold() const { return Fold; }
  void SetFold(uint32_t fold) { Fold = fold; }
  uint32_t GetType() const { return Type; }
  void SetType(uint32_t type) { Type = type; }
  uint32_t GetLevel() const { return Level; }
  void SetLevel(uint32_t level) { Level = level; }
  const Velora::string& GetTitle() const { return Title; }
  void SetTitle(const Velora::string& title) {
    if (title != Title) Title = title;
  }
  // Null at the top level and once the parent is gone.
  std::shared_ptr<MusicTreeInfo> GetParent() const { return parent_.lock(); }

  uint32_t Fold = FOLD_NONE;
  uint32_t Level = 0;
  uint32_t Type = TYPE_NONE;
  Velora::string Title;
  std::vector<std::shared_ptr<MusicTreeInfo>> m_Children;

 private:
  std::weak_ptr<MusicTreeInfo> parent_;
};

}  // namespace Velora::database
