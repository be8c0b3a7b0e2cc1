// A ring tone as scripts see it: the name shown to the user and the sound
// file's full device path. A tone made by a script has both empty.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "foundation/strings/bstring.h"
#include "services/machine_status/shared_vector_collection.h"

namespace Velora::Services::Ringtones {

struct RingTone {
  Velora::string DisplayName;
  Velora::string FilePath;
};

// The tones the phone offered when the list was asked for; it never changes.
class RingToneCollection : public SharedVectorCollection<RingTone> {
 public:
  using SharedVectorCollection::SharedVectorCollection;
};

}  // namespace Velora::Services::Ringtones
