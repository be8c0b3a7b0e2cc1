// The platform's SIM manager: the screen that asks the user for the code of a
// locked card. It is a program of the phone outside Velora, so starting it
// is an entry in the launch journal.
#pragma once

namespace phone {

// The program the journal names, as the phone's file system has it.
constexpr char16_t kSimManagerProgram[] = u"\\Windows\\simmanager.exe";

// Journals "launch \Windows\simmanager.exe"; false when the journal cannot
// be written.
bool StartSimManager();

}  // namespace phone
