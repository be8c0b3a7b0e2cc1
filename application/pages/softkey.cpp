/*
 * Builds soft keys from a label and Lua values, and changes the text of one menu bar button, found
 * by its command, with a toolbar button-info message.
 */
#include "application/pages/softkey.h"

#include "platform/ce/windows/windows.h"
#include "platform/shell/menu_bar.h"

namespace Velora {

Softkey::Softkey(const Velora::string& text, const LuaFunction& callback) : text(text), callback(callback) {}

Softkey::Softkey(const Velora::string& text, const LuaFunction& callback, const LuaFunction& context)
    : text(text), context(context), callback(callback) {}

void ShowSoftkeyLabel(HWND menuBar, uint32_t command, const char16_t* text) {
  TBBUTTONINFOW info{};
  info.cbSize = kTbButtonInfoSize;
  // Only the text is marked valid, so the button's image, state and other settings stay as they
  // are.
  info.dwMask = TBIF_TEXT;
  info.pszText = const_cast<LPWSTR>(text);
  SendMessageW(menuBar, TB_SETBUTTONINFOW, command, reinterpret_cast<LPARAM>(&info));
}

}  // namespace Velora
