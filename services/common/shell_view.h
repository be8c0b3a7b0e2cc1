// What the shell shows at a moment: whether its window is visible and which
// page is current. The application gives the source at start-up; services
// that act only while a page of theirs is in view take one snapshot of both,
// on the UI thread, so that the two never come from different moments.
#pragma once

#include <functional>

#include "foundation/url/url.h"

namespace Velora::Services {

struct ShellView {
  bool visible = false;
  zentrix::URL currentPage;  // the target of the navigation's current request
};

// UI thread. An empty source (no application) makes every view hidden.
void SetShellViewSource(std::function<ShellView()> source);
ShellView CurrentShellView();

}  // namespace Velora::Services
