/*
 * Applies a command line to the running application on the UI thread: the text is parsed into a
 * request, each wide-string option is turned into the application's string type, and the options
 * are applied in a fixed order, those with values first and the flags after. A line that fails to
 * parse changes nothing and leaves only a trace line on "veloramain". Options that act on
 * navigation are skipped while the application has no navigation.
 */
#include "application/shell/command_line.h"

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "application/app/application.h"
#include "application/pages/navigation.h"
#include "application/shell/command_line_request.h"
#include "foundation/dispatch/ui_thread.h"
#include "foundation/log/log_stream.h"
#include "platform/ce/velora_assert.h"

namespace Velora {
namespace {

using Log::Level::kTrace;

// Converts wide text to UTF-16: a value at or above 0x10000 becomes a surrogate pair, so U+1F600
// gives 0xF600, hence 0xD800+0x3D = 0xD83D and 0xDC00+0x200 = 0xDE00; smaller values pass through
// as one unit.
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

// Matched without regard to case; any other value, the empty one too, gives the normal mode.
int32_t UIModeOf(const std::wstring& value) {
  const Velora::string mode = Text(value);
  if (mode.caselessEqual(Velora::string(u"noframeworkui"))) return UIMode_NoFrameworkUI;
  if (mode.caselessEqual(Velora::string(u"fullscreen"))) return UIMode_Fullscreen;
  return UIMode_Normal;
}

void StoreSettings(Application& application, const std::vector<std::wstring>& words) {
  for (const std::wstring& word : words) {
    const size_t equals = word.find(L'=');
    // A word without '=' is skipped; the split is at the first '=', so "a=b=c" stores "b=c" under
    // "a".
    if (equals == std::wstring::npos) continue;
    application.GetStore()->SetStringValue(
        Services::Lifetime_Application, Text(word.substr(0, equals)), Text(word.substr(equals + 1)));
  }
}

void SetTraceSocket(Application& application, const std::wstring& value) {
  const size_t colon = value.find(L':');
  // Without a colon the trace socket is set to an empty host and port 0.
  if (colon == std::wstring::npos) {
    application.SetTraceSocket(Velora::string(), 0);
    return;
  }
  uint16_t port = 0;
  try {
    // std::stoul reads leading digits and stops at the first other character, so "host:8080x"
    // gives 8080; a value with no leading number throws and the port falls back to 0.
    port = static_cast<uint16_t>(std::stoul(value.substr(colon + 1)));
  } catch (const std::exception&) {
    port = 0;
  }
  application.SetTraceSocket(Text(value.substr(0, colon)), port);
}

}  // namespace

void ExecuteCommandLine(const std::u16string& text) {
  // Reads and changes the application and its navigation, which the rest of this code touches on
  // the UI thread alone.
  VELORA_ASSERT(OnUiThread());
  Application& application = *Application::Instance();
  std::string refusal;
  const std::optional<CommandLineRequest> request = ParseCommandLine(text, &refusal);
  if (!request) {
    Log::ScopedLogPtr log = application.GetScopedLog(u"veloramain");
    if (log->IsEnabled(kTrace)) *log->CreateStream(kTrace) << u"Command line refused: " << refusal.c_str();
    return;
  }
  // The options with values take effect in the order of their names, as
  // program_options has always notified them: a history entry pushed on the
  // same line as a page switch comes before the page switched from.
  Navigation* navigation = application.GetNavigation();
  // Comes before the page switch below, so the pushed entry lands in history ahead of the page
  // being left.
  if (request->pushOntoHistory && navigation != nullptr) {
    navigation->PushOntoHistory(zentrix::URL(Text(*request->pushOntoHistory)));
  }
  if (request->rootPath) application.SetRootPath(Text(*request->rootPath));
  if (request->settings) StoreSettings(application, *request->settings);
  if (request->traceFile) application.SetTraceFile(Text(*request->traceFile));
  if (request->traceSocket) SetTraceSocket(application, *request->traceSocket);
  if (request->switchToPage && navigation != nullptr) {
    navigation->Navigate(zentrix::URL(Text(*request->switchToPage)), true);
  }
  if (request->uiMode) application.SetUIMode(UIModeOf(*request->uiMode));
  // Then the options without values.
  if (request->enableTrace) application.EnableTracing(true);
  // Both trace flags on one line leave tracing off, since disabling runs second.
  if (request->disableTrace) application.EnableTracing(false);
  if (request->back && navigation != nullptr) navigation->NavigateBack();
  if (request->close) application.RequestClose();
  if (request->home && navigation != nullptr) navigation->NavigateHome();
}

}  // namespace Velora
