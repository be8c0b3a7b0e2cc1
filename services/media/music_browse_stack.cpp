/*
 * Keeps one lazily made stack of shared browse positions, with push, peek, pop and serialize over
 * a vector whose back is the top.
 */
#include "services/media/music_browse_stack.h"

#include <algorithm>
#include <memory>

namespace Velora::Services::Melvane {
namespace {

// The program's stack; the UI thread's alone.
std::unique_ptr<MusicBrowseStack>& ProgramStack() {
  // A function-local static, so DestroyInstance can reset it and a later Instance call makes a
  // fresh, empty stack.
  static std::unique_ptr<MusicBrowseStack> stack;
  return stack;
}

}  // namespace

MusicBrowseStack& MusicBrowseStack::Instance() {
  std::unique_ptr<MusicBrowseStack>& stack = ProgramStack();
  if (!stack) stack = std::make_unique<MusicBrowseStack>();
  return *stack;
}

void MusicBrowseStack::DestroyInstance() { ProgramStack().reset(); }

void MusicBrowseStack::Push(boost::intrusive_ptr<MusicBrowseStackData> entry) {
  if (entry) entries_.push_back(std::move(entry));
}

boost::intrusive_ptr<MusicBrowseStackData> MusicBrowseStack::Peek() const {
  return entries_.empty() ? nullptr : entries_.back();
}

boost::intrusive_ptr<MusicBrowseStackData> MusicBrowseStack::Pop() {
  if (entries_.empty()) return nullptr;
  boost::intrusive_ptr<MusicBrowseStackData> top = entries_.back();
  // Erasing by value removes every occurrence of the top object, so [A, B, A] pops to [B].
  std::erase(entries_, top);
  return top;
}

void MusicBrowseStack::Clear() { entries_.clear(); }

Velora::string MusicBrowseStack::Serialize() const {
  Velora::string text;
  for (size_t i = 0; i < entries_.size(); ++i) {
    // The separator goes only between values: one entry serializes to its value alone, and an
    // empty stack to empty text.
    if (i != 0) text += u'|';
    text += entries_[i]->Value;
  }
  return text;
}

}  // namespace Velora::Services::Melvane
