/*
 * Keeps the scene tree as raw parent and child pointers, alongside a registry of live assets and a
 * shared handle per asset that turns null at destruction. Attaching and detaching make the movie
 * reset its update. The movie walks the tree through Collect and calls Update on each asset.
 */
#include "platform/nuvex/asset.h"

#include <algorithm>
#include <utility>

#include "platform/nuvex/live_objects.h"
#include "platform/nuvex/movie.h"

namespace nuvex {

Asset::Asset(std::u16string name, Movie* movie)
    : name_(std::move(name)), movie_(movie), handle_(std::make_shared<Asset*>(this)) {
  LiveObjects<Asset>::Add(this);
}

Asset::~Asset() {
  // Clearing the live entry and the handle first lets scripts and snapshots see the asset as gone.
  // Children are orphaned, not destroyed, before the adopted ones go with the members.
  LiveObjects<Asset>::Remove(this);
  *handle_ = nullptr;
  for (Asset* child : children_) child->parent_ = nullptr;
  Detach();
}

bool Asset::IsAlive(const Asset* asset) { return LiveObjects<Asset>::Contains(asset); }

const std::u16string& Asset::GetName() const { return name_; }

Asset* Asset::GetParent() const { return parent_; }

const std::vector<Asset*>& Asset::GetChildren() const { return children_; }

// A component two levels below a group gets the group's movie through the parent chain. The
// context is used only when no ancestor has a movie and the context's movie is still alive.
Movie* Asset::GetMovie() const {
  if (movie_ != nullptr) return movie_;
  if (Movie* movie = parent_ == nullptr ? nullptr : parent_->GetMovie()) return movie;
  return context_ != nullptr && Movie::IsAlive(context_) ? context_ : nullptr;
}

// The node's movie is taken at this call; later moves of the node do not change it.
void Asset::SetContext(const Asset& node) { context_ = node.GetMovie(); }

bool Asset::IsVisible() const { return true; }

bool Asset::Attach(Asset& child, bool append) {
  if (child.parent_ != nullptr) return false;
  // Walking up from this asset rejects a child that is one of its ancestors, which would make a
  // cycle.
  for (const Asset* above = this; above != nullptr; above = above->parent_) {
    if (above == &child) return false;
  }
  children_.insert(append ? children_.end() : children_.begin(), &child);
  child.parent_ = this;
  SceneChanged();
  return true;
}

bool Asset::Adopt(std::unique_ptr<Asset> child) {
  if (child == nullptr || !Attach(*child)) return false;
  adopted_.push_back(std::move(child));
  return true;
}

void Asset::Detach() {
  if (parent_ == nullptr) return;
  parent_->SceneChanged();
  std::erase(parent_->children_, this);
  parent_ = nullptr;
}

Asset* Asset::FindFirst(std::u16string_view name) {
  if (name_ == name) return this;
  for (Asset* child : children_) {
    if (Asset* found = child->FindFirst(name)) return found;
  }
  return nullptr;
}

Event<>& Asset::OnUpdate() { return onUpdate_; }

const Asset::Handle& Asset::GetHandle() const { return handle_; }

void Asset::Update(uint64_t) { onUpdate_.Fire(); }

void Asset::Collect(std::vector<Handle>& out, bool visibleOnly) {
  if (visibleOnly && !IsVisible()) return;
  out.push_back(handle_);
  for (Asset* child : children_) child->Collect(out, visibleOnly);
}

void Asset::SceneChanged() {
  if (Movie* movie = GetMovie()) movie->UpdateReset();
}

swig_type_info* Group::s_pvSwigType = nullptr;

Group::Group(std::u16string name, Movie& movie) : Asset(std::move(name), &movie) {}

}  // namespace nuvex
