// Where a child of a page or dialog group lives: its name as one more path
// segment under the group's own path.
#pragma once

#include "foundation/strings/bstring.h"
#include "foundation/url/url.h"

namespace Velora {

inline zentrix::URL ChildPath(const zentrix::URL& base, const Velora::string& name) {
  zentrix::URL path(base);
  path.AppendPath(name);
  return path;
}

}  // namespace Velora
