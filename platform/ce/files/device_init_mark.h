// The mark `velora-device init` keeps in a device root while it makes the
// device there. It is made with O_EXCL before anything else is written, so
// that of two inits of one root only one goes on, and removed last, once the
// device is whole: a root that holds it has no device yet, or one whose init
// was cut short, and no program should take it for a device.
#pragma once

namespace ce {

inline constexpr char kDeviceInitMark[] = "init-unfinished";

}  // namespace ce
