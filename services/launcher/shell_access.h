// What launch items ask of the phone's shell: the icon it shows for a file,
// and opening a file.
#pragma once

#include <memory>
#include <optional>

#include "foundation/strings/bstring.h"
#include "platform/nuvex/image.h"
#include "services/launcher/icon_pixels.h"

namespace Zeq::Services::Launcher {

// The shell's icon of the file at the platform's standard icon size; nullopt
// when the shell has none for it, a null image when it could not be drawn.
std::optional<std::shared_ptr<nuvex::Image>> ShellIconOf(const Velora::string& path);

// The same icon as the icon cache keeps it (icon_pixels.h); null when the
// shell has none or it could not be drawn. Any thread.
std::shared_ptr<const IconPixels> ShellIconPixels(const Velora::string& path);

// Opens the file (a shortcut is followed to its program) through the
// platform's execute call; false for an empty path and whatever the shell
// could not open: a missing file, a path that leaves the device.
bool OpenWithShell(const Velora::string& path);

}  // namespace Zeq::Services::Launcher
