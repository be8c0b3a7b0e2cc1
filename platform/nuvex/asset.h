// The scene tree of a movie: groups (the movie's root and its docks) and the
// components that the program attaches to them. Assets do not own their
// children; a child that is destroyed leaves its parent first.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/nuvex/event.h"

struct swig_type_info;

namespace nuvex {

class Movie;

class Asset {
 public:
  virtual ~Asset();
  Asset(const Asset&) = delete;
  Asset& operator=(const Asset&) = delete;

  const std::u16string& GetName() const;
  Asset* GetParent() const;
  const std::vector<Asset*>& GetChildren() const;
  // The movie whose tree the asset is in; else the movie of its context (a
  // movie that went counts as none); else null.
  Movie* GetMovie() const;
  // A hidden asset hides everything below it.
  virtual bool IsVisible() const;

  // Puts `child` last among the children (`append`) or first. Refused when the
  // child already has a parent, or is this asset or one above it.
  bool Attach(Asset& child, bool append = true);
  // Attaches `child` last and keeps it: the scene owns it from then on, and it
  // goes with this asset. False, and the child destroyed, when it is refused.
  bool Adopt(std::unique_ptr<Asset> child);
  // Leaves the parent; nothing when there is none.
  void Detach();

  // Takes the scene context of `node`: while the asset is in no movie's tree
  // it counts as in the movie of `node`, as a list's new row does before the
  // list takes it.
  void SetContext(const Asset& node);

  // Whether the asset exists now; a script may name one that went.
  static bool IsAlive(const Asset* asset);

  // This asset or the first below it, depth first, with that name.
  Asset* FindFirst(std::u16string_view name);

  // Fired at every update of the asset, that is every frame of its movie.
  Event<>& OnUpdate();

 protected:
  // `movie` is set for the groups a movie makes; components find their movie
  // through their parents.
  Asset(std::u16string name, Movie* movie);

  // A handle that turns null when the asset is destroyed, so that a frame or
  // an input event can walk a snapshot of the tree while listeners and
  // scripts destroy assets.
  using Handle = std::shared_ptr<Asset*>;
  const Handle& GetHandle() const;

  // One frame's update; components add their clip's work. Listeners and
  // scripts called here may destroy the asset.
  virtual void Update(uint64_t frame);

 private:
  friend class Movie;

  // Pre-order (each asset before its children, children in order), so the
  // last is top-most; `visibleOnly` leaves out hidden subtrees.
  void Collect(std::vector<Handle>& out, bool visibleOnly);
  void SceneChanged();

  std::u16string name_;
  Movie* movie_;
  Movie* context_ = nullptr;
  Asset* parent_ = nullptr;
  std::vector<Asset*> children_;
  Event<> onUpdate_;
  Handle handle_;
  // Children this asset owns (Adopt); destroyed with it, after it let go of
  // its children.
  std::vector<std::unique_ptr<Asset>> adopted_;
};

// A named group of the movie's tree: its root and its docks.
class Group final : public Asset {
 public:
  Group(std::u16string name, Movie& movie);

  // Filled by the binding module that declares the class for scripts.
  static swig_type_info* s_pvSwigType;
};

}  // namespace nuvex
