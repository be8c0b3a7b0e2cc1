// A list that keeps its rows under one container and notes, one line each,
// the changes it is told of: "added 3 1", "removed 0 2", "moved 4 1", "reset".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/nuvex/component.h"
#include "platform/nuvex/list_generator.h"
#include "platform/nuvex/list_item.h"

namespace velora::testing {

class FakeListHost : public nuvex::IListHost {
 public:
  void AddItem(nuvex::IListItem& item) override { container_.Attach(item.GetAsset()); }
  void RemoveItem(nuvex::IListItem& item) override { item.GetAsset().Detach(); }
  nuvex::Asset& GetItemContainer() override { return container_; }
  void ItemsAdded(uint32_t index, uint32_t count) override { Note("added", index, count); }
  void ItemsRemoved(uint32_t index, uint32_t count) override { Note("removed", index, count); }
  void ItemsReplaced(uint32_t index, uint32_t count) override { Note("replaced", index, count); }
  void ItemsMoved(uint32_t from, uint32_t to, uint32_t) override { Note("moved", from, to); }
  void CollectionReset() override { changes.push_back("reset"); }
  void SelectionChanged(int32_t, int32_t) override {}
  void GeneratorDestroyed() override {}

  std::vector<std::string> changes;

 private:
  void Note(const char* what, uint32_t a, uint32_t b) {
    changes.push_back(std::string(what) + " " + std::to_string(a) + " " + std::to_string(b));
  }
  nuvex::Component container_;
};

}  // namespace velora::testing
