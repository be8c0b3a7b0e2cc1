// Starting another program of the phone. The programs are the phone's own,
// not this host's: a start is an event outside the shell, written to the
// launch journal as "launch PROGRAM" or "launch PROGRAM COMMAND-LINE".
#pragma once

#include <span>
#include <string>

#include "platform/ce/types.h"

// A creation flag: the program gets a console of its own. The phone's
// programs have none to get, so it changes nothing but what callers say.
constexpr DWORD CREATE_NEW_CONSOLE = 0x00000010;

// FALSE with ERROR_INVALID_PARAMETER for a missing or empty program name,
// ERROR_PATH_NOT_FOUND for a device path that leads out of the device root
// (nothing is written then), ERROR_WRITE_FAULT when the journal cannot be
// written. The creation flags are taken as the phone takes them; none
// changes the journal line. A program with a companion
// (companion_programs.h) is then really started, with the command line as
// its one argument, never through a shell.
BOOL CreateProcessW(LPCWSTR program, LPCWSTR commandLine, DWORD creationFlags);

// Starts a program with its arguments as separate words, never through a
// command line that a text could break out of: journaled as "exec PROGRAM"
// and then each argument after a tab, kept on the line as
// ce::EscapedOnOneLine writes it; a program with a companion
// (companion_programs.h) is then really started with those arguments. The
// creation flags are taken as CreateProcessW takes them. FALSE as
// CreateProcessW.
BOOL StartProgramWithArguments(LPCWSTR program, std::span<const std::u16string> arguments, DWORD creationFlags);

// What ShellExecuteEx opens. The phone's record is 60 bytes; here it is typed
// and carries only what the stand-in reads.
struct SHELLEXECUTEINFO {
  DWORD cbSize;
  HWND hwnd;
  LPCWSTR lpFile;
  LPCWSTR lpParameters;
  int nShow;
};

// Opens a file (a document with its viewer, or a program): written to the
// journal as "open FILE PARAMETERS" (no parameters: "open FILE"); a program
// with a companion (companion_programs.h) is then really started. FALSE with
// ERROR_INVALID_PARAMETER for a missing record or file name, ERROR_WRITE_FAULT
// when the journal cannot be written.
BOOL ShellExecuteEx(SHELLEXECUTEINFO* info);
