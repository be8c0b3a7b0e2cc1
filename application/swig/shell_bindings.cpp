/*
 * Exposes shell services and phone calls to scripts. Static Shell methods are bound on a class.
 * The module-level functions Shell_NavigateTo, Shell_ComposeMessage and PhoneMakeCall are
 * overloads whose cases are small free functions supplying default arguments. The ShellLocation
 * enumeration is built from the shell's own table of location names.
 */
#include "application/swig/shell_bindings.h"

#include <utility>
#include <vector>

#include "application/shell_service/shell.h"
#include "platform/phone/make_call.h"

namespace Velora::bindings {
namespace {

using Services::Shell;
using velora::swig::Case;
using velora::swig::Function;
using velora::swig::Overload;

// The one-argument form passes an empty string as the argument.
void NavigateToLocation(int32_t location) { Shell::NavigateTo(location, Velora::string()); }
void NavigateToNumber(int32_t location, Velora::string argument) { Shell::NavigateTo(location, argument); }
void NavigateToName(Velora::string target, Velora::string arguments) { Shell::NavigateTo(target, arguments); }

void ComposeTo(Velora::string service, Velora::string to) { Shell::ComposeMessage(service, to); }
void ComposeWithText(Velora::string service, Velora::string to, Velora::string subject, Velora::string text) {
  Shell::ComposeMessage(service, to, subject, text);
}

// The texts are the script's own for the length of the call.
void Call(const Velora::string& number, const char16_t* calledParty) {
  // Fields left as nullptr are unset, and calledParty is null when CallNumber is the caller.
  // PhoneMakeCall's result is discarded.
  const PHONEMAKECALLINFO info{kPhoneMakeCallInfoSize, PMCF_DEFAULT, number.c_str(), nullptr, calledParty, nullptr};
  PhoneMakeCall(&info);
}
void CallNumber(Velora::string number) { Call(number, nullptr); }
void CallParty(Velora::string number, Velora::string calledParty) { Call(number, calledParty.c_str()); }

const std::vector<std::pair<const char*, Services::ShellLocation>>& LocationConstants() {
  // Built on the first call only, through a function-local static; later calls return the same
  // vector.
  static const auto constants = [] {
    std::vector<std::pair<const char*, Services::ShellLocation>> made;
    for (const auto& location : Services::ShellLocationNames()) made.emplace_back(location.name, location.value);
    return made;
  }();
  return constants;
}

}  // namespace

void DeclareShellFunctions(velora::swig::Module& module) {
  module.UseEvents();
  module.Class<Shell>("Shell", "Velora::Services::Shell")
      .Static<&Shell::PickPicture>("PickPicture")
      .Static<&Shell::HaveDRMRightsToFile>("HaveDRMRightsToFile")
      .Static<&Shell::IsFileExist>("IsFileExist")
      .Static<&Shell::GetOnNavigateTo>("GetOnNavigateTo")
      .Static<&Shell::LogUserBehavior>("LogUserBehavior");
  // For two arguments, the case that tests argument 1 with IsNumber comes first. So
  // Shell_NavigateTo(3, "x") reaches NavigateToNumber, and a string target falls to
  // NavigateToName.
  module
      .Function("Shell_NavigateTo",
                Overload<"Shell_NavigateTo",
                         Case<1, Function<&NavigateToLocation>>,
                         Case<2, Function<&NavigateToNumber>, 1, velora::swig::IsNumber>,
                         Case<2, Function<&NavigateToName>>>)
      .Function("Shell_ComposeMessage",
                Overload<"Shell_ComposeMessage", Case<2, Function<&ComposeTo>>, Case<4, Function<&ComposeWithText>>>)
      .Function("PhoneMakeCall",
                Overload<"PhoneMakeCall", Case<1, Function<&CallNumber>>, Case<2, Function<&CallParty>>>);
  // The span views the static vector from LocationConstants, which lives until the program ends.
  module.Enumeration<Services::ShellLocation>(
      "ShellLocation", "Velora::Services::ShellLocation", std::span(LocationConstants()));
}

}  // namespace Velora::bindings
