// Another user's process on a /proc mounted with hidepid=1, as a phone that
// keeps its users' programs from looking at each other has: there, /proc
// entries of other users' processes (pid 1's among them) refuse to be read.
// It is made in a mount namespace of its own, so the test machine's /proc
// stays as it is. Needs root; where it is refused, tests skip.
#pragma once

#include <sys/types.h>

#include <filesystem>

namespace velora::testing {

// The user the tests run such processes as.
inline constexpr uid_t kHiddenProcUser = 65534;

// Makes this process (a forked child, or a companion program about to run
// another) `user`'s, of `group` (the user's own, kHiddenProcUser, unless
// said: another group's member sees the user's processes as hidepid hides
// them), on a /proc mounted with hidepid=1. False, with nothing changed that
// its parent sees, where the namespace or the mount is refused.
bool EnterHiddenProcAs(uid_t user, gid_t group = kHiddenProcUser);

// Whether EnterHiddenProcAs works here, tried in a forked child.
bool HiddenProcAvailable();

// Gives the folder and all in it to `user`, as a device root of that user's;
// false when some of it could not be given.
bool GiveTreeTo(const std::filesystem::path& folder, uid_t user);

}  // namespace velora::testing
