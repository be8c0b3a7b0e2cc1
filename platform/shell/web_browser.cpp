/*
 * Starts OperaL.exe through CreateProcessW with the address as the whole command line and reports
 * only whether that succeeded.
 */
#include "platform/shell/web_browser.h"

#include <string>

#include "platform/ce/kernel/process.h"

namespace shell {

bool BrowseTo(std::u16string_view address) {
  const std::u16string commandLine(address);
  return CreateProcessW(u"OperaL.exe", commandLine.c_str(), 0) != FALSE;
}

}  // namespace shell
