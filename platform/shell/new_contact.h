// The shell library's new-contact card: the phone's own screen for entering
// a contact, outside Velora, so showing it is the journal line
// "screen new contact".
#pragma once

namespace shell {

// False when the journal cannot be written.
bool ShowNewContactCard();

}  // namespace shell
