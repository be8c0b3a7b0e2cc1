// The locations that first look for a running program's window: the album,
// the browser's favourites, the stock program and the video-site client
// are told what to show when they run, and started when they do not.
#pragma once

#include <string>

#include "application/shell_service/shell_location.h"

namespace Velora::Services {

// A running album is handed the picture (WM_COPYDATA 4026) and brought
// forward; otherwise the album starts with it.
void OpenAlbum(const std::u16string& argument);
// Starts the browser when no window of it is there and waits up to ten
// times 300 ms for it, then asks its window for the favourites.
void OpenBrowserFavorites();
// A running stock program is maximised and shown the page the code names;
// otherwise it starts with the code.
void OpenStockPage(const std::u16string& code);
// A running client is told the video list of the location; otherwise it
// starts with the list's word.
void OpenVideoSite(ShellLocation location);

}  // namespace Velora::Services
