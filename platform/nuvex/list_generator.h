// The engine's side of list generators: what a list asks of the generator
// that feeds it, and what the generator asks of the list (its host). Indexes
// are list indexes, header and footer rows included.
#pragma once

#include <cstdint>
#include <string_view>

namespace nuvex {

class Asset;
class GLESStage;
class IListItem;
class Library;
class Movie;

// The list a generator serves. The generator hands it every row it makes and
// takes back every row it releases, and tells it of every change of the rows'
// indexes (the list's own layout follows them).
class IListHost {
 public:
  virtual void AddItem(IListItem& item) = 0;
  virtual void RemoveItem(IListItem& item) = 0;
  // The asset whose children are the rows.
  virtual Asset& GetItemContainer() = 0;

  virtual void ItemsAdded(uint32_t index, uint32_t count) = 0;
  virtual void ItemsRemoved(uint32_t index, uint32_t count) = 0;
  virtual void ItemsReplaced(uint32_t index, uint32_t count) = 0;
  virtual void ItemsMoved(uint32_t from, uint32_t to, uint32_t count) = 0;
  virtual void CollectionReset() = 0;
  virtual void SelectionChanged(int32_t oldIndex, int32_t newIndex) = 0;
  // The attached generator is going: the list forgets it.
  virtual void GeneratorDestroyed() = 0;

 protected:
  ~IListHost() = default;
};

class IGenerator {
 public:
  virtual ~IGenerator() = default;
  virtual uint32_t GetCount() = 0;
  virtual bool GetSynchronous() const = 0;
  virtual void SetSynchronous(bool synchronous) = 0;
  virtual void BeginDefer() = 0;
  virtual void EndDefer() = 0;
  virtual uint32_t GetPendingLimit() const = 0;
  virtual void SetPendingLimit(uint32_t limit) = 0;
  virtual uint32_t GetReleaseDelay() const = 0;
  virtual void SetReleaseDelay(uint32_t milliseconds) = 0;
  virtual bool IsAttached() const = 0;
  virtual void Attach(IListHost* pHost, GLESStage* pPlatform, Library* pLibrary) = 0;
  virtual void Detach() = 0;
};

class IItemGenerator {
 public:
  virtual ~IItemGenerator() = default;
  // `created` (may be null) tells whether the row was made for this call.
  virtual IListItem* Realize(uint32_t index, bool* created) = 0;
  virtual void Unrealize(uint32_t index) = 0;
  virtual IListItem* GetRealizedItem(int32_t index) = 0;
  virtual void Clear() = 0;
  virtual void SetSelectedIndex(int32_t index) = 0;
  virtual void SetSelectedItem(Asset* node) = 0;
  virtual int32_t GetSelectedIndex() const = 0;
  // Throws for a node in no realized row.
  virtual uint32_t GetIndexOfItem(Asset* node) = 0;
  virtual IListItem* FindRealizedItem(Asset* node) = 0;
  virtual bool GetRecycling() const = 0;
  virtual void SetRecycling(bool recycling) = 0;

  // Called for every realized row, in ascending index order, with its index,
  // the row, 0 and the caller's argument; rows waiting for release count.
  using RealizedCallback = void (*)(uint32_t index, IListItem* item, void* reserved, void* argument);
  virtual void ForEachRealized(RealizedCallback callback, void* argument) = 0;
  virtual void ForEachRealized(RealizedCallback callback, void* argument) const = 0;
};

class ISequentialItemGenerator {
 public:
  virtual ~ISequentialItemGenerator() = default;
  virtual void RealizeRange(uint32_t start, uint32_t count) = 0;
  virtual void UnrealizeThrough(uint32_t index) = 0;
  virtual void UnrealizeFrom(uint32_t index) = 0;
};

class ILibraryGenerator {
 public:
  virtual ~ILibraryGenerator() = default;
  // An empty name or a negative index clears the character.
  virtual void SetHeaderCharacter(Movie* movie, std::u16string_view libraryName, int32_t index) = 0;
  virtual void SetFooterCharacter(Movie* movie, std::u16string_view libraryName, int32_t index) = 0;
  // The library the rows come from; null without an item character.
  virtual Library* GetItemLibrary() const = 0;
};

}  // namespace nuvex
