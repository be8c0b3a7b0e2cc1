#include "application/shell/command_line.h"

#include <exception>
#include <string>
#include <vector>

#include <boost/program_options.hpp>

#include "application/app/application.h"
#include "application/pages/navigation.h"
#include "application/shell/command_line_words.h"
#include "foundation/dispatch/ui_thread.h"
#include "foundation/log/log_stream.h"
#include "platform/ce/velora_assert.h"

namespace Velora {
namespace {

namespace po = boost::program_options;

using Log::Level::kTrace;

// program_options' wide parser takes UTF-32 wide text on Linux.
std::wstring Wide(const std::u16string& text) {
  std::wstring wide;
  for (size_t at = 0; at < text.size(); ++at) {
    char32_t unit = text[at];
    if (unit >= 0xD800 && unit < 0xDC00 && at + 1 < text.size() && text[at + 1] >= 0xDC00 && text[at + 1] < 0xE000) {
      unit = 0x10000 + ((unit - 0xD800) << 10) + (text[++at] - 0xDC00);
    }
    wide.push_back(static_cast<wchar_t>(unit));
  }
  return wide;
}

Velora::string Text(const std::wstring& wide) {
  std::u16string text;
  for (const wchar_t c : wide) {
    const auto unit = static_cast<char32_t>(c);
    if (unit >= 0x10000) {
      text.push_back(static_cast<char16_t>(0xD800 + ((unit - 0x10000) >> 10)));
      text.push_back(static_cast<char16_t>(0xDC00 + ((unit - 0x10000) & 0x3FF)));
    } else {
      text.push_back(static_cast<char16_t>(unit));
    }
  }
  return Velora::string(text.c_str(), static_cast<int32_t>(text.size()));
}

int32_t UIModeOf(const std::wstring& value) {
  const Velora::string mode = Text(value);
  if (mode.caselessEqual(Velora::string(u"noframeworkui"))) return UIMode_NoFrameworkUI;
  if (mode.caselessEqual(Velora::string(u"fullscreen"))) return UIMode_Fullscreen;
  return UIMode_Normal;
}

void StoreSettings(Application& application, const std::vector<std::wstring>& words) {
  for (const std::wstring& word : words) {
    const size_t equals = word.find(L'=');
    if (equals == std::wstring::npos) continue;
    application.GetStore()->SetStringValue(
        Services::Lifetime_Application, Text(word.substr(0, equals)), Text(word.substr(equals + 1)));
  }
}

void SetTraceSocket(Application& application, const std::wstring& value) {
  const size_t colon = value.find(L':');
  if (colon == std::wstring::npos) {
    application.SetTraceSocket(Velora::string(), 0);
    return;
  }
  uint16_t port = 0;
  try {
    port = static_cast<uint16_t>(std::stoul(value.substr(colon + 1)));
  } catch (const std::exception&) {
    port = 0;
  }
  application.SetTraceSocket(Text(value.substr(0, colon)), port);
}

po::options_description Options(Application& application) {
  Navigation* navigation = application.GetNavigation();
  po::options_description options("Allowed options");
  // One option a row, as program_options' chain reads.
  // clang-format off
  options.add_options()
      ("switchtopage", po::wvalue<std::wstring>()->notifier([navigation](const std::wstring& page) {
         if (navigation != nullptr) navigation->Navigate(zentrix::URL(Text(page)), true);
       }), "Navigate to the specified page")
      ("uimode", po::wvalue<std::wstring>()->notifier([&application](const std::wstring& mode) {
         application.SetUIMode(UIModeOf(mode));
       }), "Switch UI modes. Valid values are 'Normal', 'NoFrameworkUI', and 'Fullscreen'")
      ("setrootpath", po::wvalue<std::wstring>()->notifier([&application](const std::wstring& path) {
         application.SetRootPath(Text(path));
       }), "Sets the root path where we will search for packages and page files")
      ("setting", po::wvalue<std::vector<std::wstring>>()->multitoken()->notifier(
         [&application](const std::vector<std::wstring>& words) { StoreSettings(application, words); }),
       "Set application settings, settingName=settingValue settingName2=settingValue2")
      ("enabletrace", "Enables tracing... Use --settracefile if tracing to file is desired, otherwise trace will only "
                      "be sent to OutputDebugString")
      ("disabletrace", "Disables tracing.")
      ("settracefile", po::wvalue<std::wstring>()->notifier([&application](const std::wstring& path) {
         application.SetTraceFile(Text(path));
       }), "Sets the path of a file in which trace messages will be logged if enabled.")
      ("settracesocket", po::wvalue<std::wstring>()->notifier([&application](const std::wstring& address) {
         SetTraceSocket(application, address);
       }), "Sets the ip address and port to connect to to send trace messages.")
      ("back", "Navigates back on in the history stack.")
      ("close", "Closes Velora.")
      ("home", "Navigates Velora to its Home.")
      ("pushontohistory", po::wvalue<std::wstring>()->notifier([navigation](const std::wstring& page) {
         if (navigation != nullptr) navigation->PushOntoHistory(zentrix::URL(Text(page)));
       }), "Adds history entry to the history stack")
      ("hide", po::wvalue<std::wstring>(), "Hides a velora page")
      ("show", po::wvalue<std::wstring>(), "Shows a velora page");
  // clang-format on
  return options;
}

}  // namespace

void ExecuteCommandLine(const std::u16string& text) {
  VELORA_ASSERT(OnUiThread());
  Application& application = *Application::Instance();
  const po::options_description options = Options(application);
  // No positions: a stray word is a fault of the line, not a word to skip.
  const po::positional_options_description noPositions;
  po::variables_map values;
  try {
    const std::vector<std::wstring> words = SplitCommandLine(Wide(text));
    po::store(po::wcommand_line_parser(words).options(options).positional(noPositions).run(), values);
    po::notify(values);
  } catch (const po::error& refused) {
    Log::ScopedLogPtr log = application.GetScopedLog(u"veloramain");
    if (log->IsEnabled(kTrace)) *log->CreateStream(kTrace) << u"Command line refused: " << refused.what();
    return;
  }
  Navigation* navigation = application.GetNavigation();
  if (values.count("enabletrace") != 0) application.EnableTracing(true);
  if (values.count("disabletrace") != 0) application.EnableTracing(false);
  if (values.count("back") != 0 && navigation != nullptr) navigation->NavigateBack();
  if (values.count("close") != 0) application.RequestClose();
  if (values.count("home") != 0 && navigation != nullptr) navigation->NavigateHome();
}

}  // namespace Velora
