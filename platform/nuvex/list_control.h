// A list on screen: a component that shows `rows` rows of a generator from a
// scroll position (the first row shown). It keeps its rows as its children;
// at every layout it realizes the rows in view and unrealizes each realized
// row that has left the view, which the generator releases in its own time.
// A sequential generator is driven from its realized rows outward instead:
// the first layout realizes the row of the scroll position and grows after
// it, then before it, while the view has room; a scroll gives rows up at one
// end and realizes as many at the other. Changes of the generator's rows lay
// the list out again at its next frame.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/nuvex/component.h"
#include "platform/nuvex/list_generator.h"
#include "platform/nuvex/sequential_generator.h"

struct swig_type_info;

namespace nuvex {

class ListControl : public Component, public IListHost {
 public:
  explicit ListControl(uint32_t rows);
  // Detaches the generator, which takes its rows back.
  ~ListControl() override;

  // Detaches the generator before, attaches this one (null for none) and lays
  // the list out. The generator must outlive the list or be replaced first.
  void SetGenerator(IGenerator* generator, IItemGenerator* items, GLESStage* stage, Library* library);
  IItemGenerator* GetItems() const { return items_; }
  // Lets any generator go, then initializes this one (null for none) and
  // lays the list out. The generator tells the list when it goes first.
  void SetSequentialGenerator(ISequentialGenerator* generator, GLESStage* stage, Library* library);

  uint32_t GetRows() const { return rows_; }
  uint32_t GetFirst() const { return first_; }
  // Scrolls so that `first` is the first row shown, and lays the list out.
  void SetFirst(uint32_t first);
  // -1 without a generator.
  int32_t GetSelectedIndex() const;
  void SetSelectedIndex(int32_t index);

  void Layout();
  // The realized rows by index, ascending, those waiting for release too.
  std::vector<std::pair<uint32_t, IListItem*>> RealizedRows() const;
  // A sequential generator's rows in list order, the live ones only.
  struct SequentialRow {
    int32_t index;  // the element; for a header, the first of its group
    bool header;
    IListItem* row;
  };
  std::vector<SequentialRow> SequentialRows() const;

  // IListHost.
  void AddItem(IListItem& item) override;
  void RemoveItem(IListItem& item) override;
  Asset& GetItemContainer() override { return *this; }
  void ItemsAdded(uint32_t, uint32_t) override { Changed(); }
  void ItemsRemoved(uint32_t, uint32_t) override { Changed(); }
  void ItemsReplaced(uint32_t, uint32_t) override { Changed(); }
  void ItemsMoved(uint32_t, uint32_t, uint32_t) override { Changed(); }
  void CollectionReset() override { Changed(); }
  void SelectionChanged(int32_t, int32_t) override { Changed(); }
  void GeneratorDestroyed() override;

  // Filled by the binding module that declares the class for scripts.
  static swig_type_info* s_pvSwigType;

 protected:
  void Update(uint64_t frame) override;

 private:
  void Changed();
  void LayoutSequential();
  // Rows from head to tail.
  uint32_t LiveRows() const;
  void Scroll(int64_t by);

  uint32_t rows_;
  uint32_t first_ = 0;
  IGenerator* generator_ = nullptr;
  IItemGenerator* items_ = nullptr;
  ISequentialGenerator* sequential_ = nullptr;
  bool dirty_ = false;
};

}  // namespace nuvex
