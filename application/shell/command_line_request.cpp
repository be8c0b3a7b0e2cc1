/*
 * Turns one command-line text into a CommandLineRequest. The UTF-16 text is widened to wchar_t,
 * split into words as the phone splits them, and parsed by program_options against the fixed
 * option table. Repeated switches are then dropped, the rest are stored into a variables map, and
 * each field is read from that map. Any program_options error while parsing or storing refuses the
 * whole line, and the caller gets the reason instead of a request.
 */
#include "application/shell/command_line_request.h"

#include <boost/program_options.hpp>

#include <set>
#include <string>

#include "application/shell/command_line_words.h"

namespace Velora {
namespace {

namespace po = boost::program_options;

// program_options' wide parser takes UTF-32 wide text on Linux.
std::wstring Wide(const std::u16string& text) {
  std::wstring wide;
  for (size_t at = 0; at < text.size(); ++at) {
    char32_t unit = text[at];
    // A high surrogate followed by a low one becomes one code point, and ++at skips the low half.
    // For example, 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A lone surrogate
    // of either kind is kept as its own unit.
    if (unit >= 0xD800 && unit < 0xDC00 && at + 1 < text.size() && text[at + 1] >= 0xDC00 && text[at + 1] < 0xE000) {
      unit = 0x10000 + ((unit - 0xD800) << 10) + (text[++at] - 0xDC00);
    }
    wide.push_back(static_cast<wchar_t>(unit));
  }
  return wide;
}

// Built afresh for each parse. Options given only a description take no value and act as switches,
// the others take one wide value, and "setting" gathers every token after it up to the next
// option.
po::options_description Options() {
  po::options_description options("Allowed options");
  // One option a row, as program_options' chain reads.
  // clang-format off
  options.add_options()
      ("switchtopage", po::wvalue<std::wstring>(), "Navigate to the specified page")
      ("uimode", po::wvalue<std::wstring>(),
       "Switch UI modes. Valid values are 'Normal', 'NoFrameworkUI', and 'Fullscreen'")
      ("setrootpath", po::wvalue<std::wstring>(), "Sets the root path where we will search for packages and page files")
      ("setting", po::wvalue<std::vector<std::wstring>>()->multitoken(),
       "Set application settings, settingName=settingValue settingName2=settingValue2")
      ("enabletrace", "Enables tracing... Use --settracefile if tracing to file is desired, otherwise trace will only "
                      "be sent to OutputDebugString")
      ("disabletrace", "Disables tracing.")
      ("settracefile", po::wvalue<std::wstring>(),
       "Sets the path of a file in which trace messages will be logged if enabled.")
      ("settracesocket", po::wvalue<std::wstring>(), "Sets the ip address and port to connect to to send trace messages.")
      ("back", "Navigates back on in the history stack.")
      ("close", "Closes Velora.")
      ("home", "Navigates Velora to its Home.")
      ("pushontohistory", po::wvalue<std::wstring>(), "Adds history entry to the history stack")
      ("hide", po::wvalue<std::wstring>(), "Hides a velora page")
      ("show", po::wvalue<std::wstring>(), "Shows a velora page");
  // clang-format on
  return options;
}

// A switch given twice counts once: a second start given "--home" gets
// " --home --home", and refusing that line would leave the shell blank.
// The store reads the options' UTF-8 copy, so the repeats leave that.
void DropRepeatedSwitches(const po::options_description& options, po::wparsed_options& parsed) {
  std::set<std::string> seen;
  // Only switches (max_tokens 0) are filtered, and value options are left for store to judge. The
  // first occurrence of a switch stays, and each later one is erased because inserting its key
  // into `seen` fails. A key with no exact description is kept.
  std::erase_if(parsed.utf8_encoded_options.options, [&](const po::option& option) {
    const po::option_description* description = options.find_nothrow(option.string_key, false);
    if (description == nullptr || description->semantic()->max_tokens() != 0) return false;
    return !seen.insert(option.string_key).second;
  });
}

template <class T>
std::optional<T> Value(const po::variables_map& values, const char* name) {
  // An option absent from the line leaves the field empty. T must be the type the option was given
  // in Options().
  const auto found = values.find(name);
  if (found == values.end()) return std::nullopt;
  return found->second.as<T>();
}

}  // namespace

std::optional<CommandLineRequest> ParseCommandLine(const std::u16string& text, std::string* refusal) {
  // No positions: a stray word is a fault of the line, not a word to skip.
  const po::positional_options_description noPositions;
  const po::options_description options = Options();
  po::variables_map values;
  try {
    const std::vector<std::wstring> words = SplitCommandLine(Wide(text));
    po::wparsed_options parsed = po::wcommand_line_parser(words).options(options).positional(noPositions).run();
    // Repeats are dropped after parsing and before store, the step that would otherwise meet them.
    DropRepeatedSwitches(options, parsed);
    po::store(parsed, values);
  } catch (const po::error& refused) {
    *refusal = refused.what();
    return std::nullopt;
  }
  CommandLineRequest request;
  request.pushOntoHistory = Value<std::wstring>(values, "pushontohistory");
  request.rootPath = Value<std::wstring>(values, "setrootpath");
  request.settings = Value<std::vector<std::wstring>>(values, "setting");
  request.traceFile = Value<std::wstring>(values, "settracefile");
  request.traceSocket = Value<std::wstring>(values, "settracesocket");
  request.switchToPage = Value<std::wstring>(values, "switchtopage");
  request.uiMode = Value<std::wstring>(values, "uimode");
  // Switches become booleans by presence; with repeats dropped, each occurs at most once.
  request.enableTrace = values.count("enabletrace") != 0;
  request.disableTrace = values.count("disabletrace") != 0;
  request.back = values.count("back") != 0;
  request.close = values.count("close") != 0;
  request.home = values.count("home") != 0;
  return request;
}

}  // namespace Velora
