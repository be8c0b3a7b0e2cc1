// A row of an engine list: a component made from a library character, which
// the list shows and selects. Scripts receive rows as IListItem objects,
// which convert to the asset they are.
#pragma once

#include "platform/nuvex/component.h"

struct swig_type_info;

namespace nuvex {

class IListItem {
 public:
  virtual ~IListItem() = default;
  virtual Asset& GetAsset() = 0;
  // Told by the list's generator when the row gains or loses the selection.
  virtual void SetSelected(bool selected) = 0;
  virtual bool IsSelected() const = 0;

  // Filled by the binding module that declares the class for scripts.
  static swig_type_info* s_pvSwigType;
};

class ComponentListItem : public Component, public IListItem {
 public:
  Asset& GetAsset() override { return *this; }
  // A change of the selection is a change of the scene.
  void SetSelected(bool selected) override;
  bool IsSelected() const override { return selected_; }

 private:
  bool selected_ = false;
};

}  // namespace nuvex
