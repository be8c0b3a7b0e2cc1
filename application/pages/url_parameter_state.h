// State a page parks for later: an object's binary form kept in the
// application's memory store under a fresh key, the key carried in a URL's
// query so that the page the URL leads to can read the state back.
#pragma once

#include "foundation/strings/bstring.h"
#include "foundation/url/url.h"
#include "services/common/database/binary_serializable.h"
#include "services/common/store/store.h"

namespace Velora {

// The parked state is never removed: a later navigation back to the URL
// may need it again.
void SerializeToURLParameter(Services::Store& store, zentrix::URL& url, const Velora::string& name,
                             const database::IBinarySerializable& object);

// False, leaving the object untouched, when the URL carries no key or an
// empty one, or when the key names anything but state parked for an object
// of this one's type: the key may come from another program's command line.
bool DeserializeFromURLParameter(Services::Store& store, zentrix::URL& url, const Velora::string& name,
                                 database::IBinarySerializable& object);

}  // namespace Velora
