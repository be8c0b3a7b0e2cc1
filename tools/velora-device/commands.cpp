#include "tools/velora-device/commands.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/ce/files/device_root.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/usage_text.h"

namespace velora::device {
namespace {

// Addresses only, so that the table is complete before any code runs,
// whatever order the command files are initialised in.
// One row a line, so that a new command is one line of its own.
// clang-format off
constexpr std::array kCommands = {
    &kInitCommand,
    &kRegCommand,
    &kSendCommand,
    &kSceneCommand,
    &kSoftkeysCommand,
    &kWindowCommand,
    &kJournalCommand,
    &kPhoneCommand,
    &kClockCommand,
    &kStatusCommand,
    &kBodyCommand,
    &kContactCommand,
    &kMailCommand,
    &kSmsCommand,
    &kMessageCommand,
    &kPickerCommand,
    &kMusicCommand,
    &kRadioCommand,
    &kNotificationCommand,
    &kTrayCommand,
    &kCompanionCommand,
    &kForecastCommand,
    &kPictureCommand,
    &kNetCommand,
    &kStoreCommand,
    &kAccountCommand,
    &kCallCommand,
    &kMediaIndexerCommand,
    &kProgramCommand,
    &kStocksCommand,
    &kTickerCommand,
    &kServeCommand,
    &kBookmarkCommand,
    &kWidgetsCommand,
    &kFavouritesCommand,
    &kMmsCommand,
};
// clang-format on

}  // namespace

std::span<const Command* const> Commands() { return kCommands; }

std::string UsageText() { return FormatUsage(Commands()); }

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << UsageText();
    return kExitUsage;
  }
  if (args[0] == "help" || args[0] == "--help") {
    out << UsageText();
    return kExitOk;
  }
  const auto command = std::ranges::find(kCommands, std::string_view(args[0]), &Command::name);
  if (command == kCommands.end()) {
    err << "velora-device: unknown command " << args[0] << "\n" << UsageText();
    return kExitUsage;
  }
  // Before the command makes anything there: a command on a root that is not
  // there would make a stray one, and on one too long its databases fail.
  const ce::DeviceRootUse use = *command == &kInitCommand ? ce::DeviceRootUse::kToMake : ce::DeviceRootUse::kExisting;
  if (const std::string trouble = ce::DeviceRootTrouble(ce::DeviceRoot(), use); !trouble.empty()) {
    return Fail(err, trouble);
  }
  return (*command)->run(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
}

}  // namespace velora::device
