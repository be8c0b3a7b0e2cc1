// The music screen's navigation stack of browse positions, with the text of
// its values the screen stores to come back to the same place.
#pragma once

#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "foundation/base/ref_counted.h"
#include "foundation/strings/bstring.h"

namespace Velora::Services::Melvane {

// One browse position; shared by the stack and the scripts.
class MusicBrowseStackData : public RefCounted {
 public:
  Velora::string Value;
  Velora::string Link;
  Velora::string Title;
};

class MusicBrowseStack {
 public:
  // The program's stack, made empty at first use.
  static MusicBrowseStack& Instance();
  // Deletes the program's stack when there is one (an exit step), releasing
  // its entries.
  static void DestroyInstance();

  // A null entry is not pushed. One object may be pushed more than once.
  void Push(boost::intrusive_ptr<MusicBrowseStackData> entry);
  // The top entry; null when the stack is empty.
  boost::intrusive_ptr<MusicBrowseStackData> Peek() const;
  // Takes the top entry off, and every other occurrence of the same object
  // with it; null when the stack is empty.
  boost::intrusive_ptr<MusicBrowseStackData> Pop();
  void Clear();
  // The values from the bottom to the top, joined by "|".
  Velora::string Serialize() const;
  bool GetEmpty() const { return entries_.empty(); }

 private:
  std::vector<boost::intrusive_ptr<MusicBrowseStackData>> entries_;  // the last is the top
};

}  // namespace Velora::Services::Melvane
