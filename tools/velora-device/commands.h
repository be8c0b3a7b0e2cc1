// velora-device: the phone around the shell. Each command answers its exit
// status: 0 success, 1 a missing key or value, a timeout or a failure (with a
// one-line message), 2 bad usage.
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velora::device {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// One command of the program: the word that picks it, its lines of the usage
// and what runs it with the words after its name.
//
// The usage has a line per form: the form's words, a tab and what the form
// does. The description is optional; a line that starts with the tab goes on
// with the description of the line above. The usage text lines the
// descriptions up, so no form needs padding of its own.
struct Command {
  std::string_view name;
  std::string_view usage;
  int (*run)(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
};

// Each command's file defines its row; the table in commands.cpp lists them.
extern const Command kInitCommand;
extern const Command kRegCommand;
extern const Command kSendCommand;
extern const Command kSceneCommand;
extern const Command kSoftkeysCommand;
extern const Command kWindowCommand;
extern const Command kJournalCommand;
extern const Command kPhoneCommand;
extern const Command kClockCommand;
extern const Command kStatusCommand;
extern const Command kBodyCommand;
extern const Command kContactCommand;
extern const Command kMailCommand;
extern const Command kPickerCommand;
extern const Command kMusicCommand;
extern const Command kRadioCommand;
extern const Command kNotificationCommand;
extern const Command kSmsCommand;
extern const Command kMessageCommand;
extern const Command kTrayCommand;
extern const Command kCompanionCommand;
extern const Command kForecastCommand;
extern const Command kPictureCommand;
extern const Command kNetCommand;
extern const Command kStoreCommand;
extern const Command kAccountCommand;
extern const Command kCallCommand;
extern const Command kMediaIndexerCommand;
extern const Command kProgramCommand;
extern const Command kStocksCommand;
extern const Command kTickerCommand;
extern const Command kServeCommand;
extern const Command kBookmarkCommand;
extern const Command kWidgetsCommand;
extern const Command kFavouritesCommand;
extern const Command kMmsCommand;

// The program's commands, in the order the usage lists them.
std::span<const Command* const> Commands();

// The usage `velora-device --help` prints, made from Commands().
std::string UsageText();

// The words after the program name and the global --device option.
int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace velora::device
