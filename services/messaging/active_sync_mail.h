// Whether ActiveSync is set up to synchronise mail, which makes its message
// store a mail account: an engine with the mail provider enabled, and a
// partner that synchronises that provider. A key or value that cannot be
// read counts as not enabled.
#pragma once

namespace Velora::database {

bool ActiveSyncSynchronisesMail();

}  // namespace Velora::database
