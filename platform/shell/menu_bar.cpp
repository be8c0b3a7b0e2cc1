#include "platform/shell/menu_bar.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"
#include "platform/ce/windows/message_origin.h"
#include "platform/shell/softkey_labels.h"

namespace {

constexpr char16_t kMenuBarClass[] = u"menu_worker";

struct Button {
  UINT command = 0;
  std::u16string text;
  bool enabled = true;
};

// The left soft key is button 0, the right one button 1.
using Buttons = std::array<Button, 2>;

// The defined menu-bar resources and every menu bar's buttons.
ce::Mutex g_mutex;
std::map<std::pair<HINSTANCE, UINT>, shell::MenuBarResource> g_resources GUARDED_BY(g_mutex);
std::map<HWND, Buttons> g_bars GUARDED_BY(g_mutex);

Button* FindButton(Buttons& buttons, WPARAM command) {
  const auto it = std::find_if(
      buttons.begin(), buttons.end(), [command](const Button& button) { return button.command == command; });
  return it == buttons.end() ? nullptr : &*it;
}

// What the keys say is the phone's business outside this process too; a
// failure to tell it must not go unnoticed, yet the bar itself shows the label.
void Publish(const Buttons& buttons) {
  if (!shell::PublishSoftkeyLabels({buttons[0].text, buttons[1].text})) {
    OutputDebugStringW(u"Menu bar: cannot publish the soft-key labels\r\n");
  }
}

// The window's buttons; null once WM_DESTROY took them, though a message
// may still name the window then.
Buttons* BarOf(HWND window) REQUIRES(g_mutex) {
  g_mutex.AssertHeld();
  const auto it = g_bars.find(window);
  return it == g_bars.end() ? nullptr : &it->second;
}

// Each answers nullopt for a window without buttons, which the default
// procedure answers.
std::optional<LRESULT> SetButtonInfo(HWND window, WPARAM command, const TBBUTTONINFOW* info) {
  if (info == nullptr || info->cbSize != kTbButtonInfoSize) return FALSE;
  ce::MutexLock lock(g_mutex);
  Buttons* buttons = BarOf(window);
  if (buttons == nullptr) return std::nullopt;
  Button* button = FindButton(*buttons, command);
  if (button == nullptr) return FALSE;
  if ((info->dwMask & TBIF_STATE) != 0) button->enabled = (info->fsState & TBSTATE_ENABLED) != 0;
  if ((info->dwMask & TBIF_COMMAND) != 0) button->command = static_cast<UINT>(info->idCommand);
  if ((info->dwMask & TBIF_TEXT) != 0) {
    button->text = info->pszText == nullptr ? std::u16string() : std::u16string(info->pszText);
    Publish(*buttons);
  }
  return TRUE;
}

// Answers the button's index, or -1 when no button has the command.
std::optional<LRESULT> GetButtonInfo(HWND window, WPARAM command, TBBUTTONINFOW* info) {
  if (info == nullptr || info->cbSize != kTbButtonInfoSize) return -1;
  ce::MutexLock lock(g_mutex);
  Buttons* buttons = BarOf(window);
  if (buttons == nullptr) return std::nullopt;
  const Button* button = FindButton(*buttons, command);
  if (button == nullptr) return -1;
  if ((info->dwMask & TBIF_COMMAND) != 0) info->idCommand = static_cast<int>(button->command);
  if ((info->dwMask & TBIF_STATE) != 0) info->fsState = button->enabled ? TBSTATE_ENABLED : 0;
  if ((info->dwMask & TBIF_TEXT) != 0 && info->pszText != nullptr && info->cchText > 0) {
    const size_t units = std::min(button->text.size(), static_cast<size_t>(info->cchText - 1));
    std::copy_n(button->text.begin(), units, info->pszText);
    info->pszText[units] = u'\0';
  }
  return button - buttons->data();
}

std::optional<LRESULT> EnableButton(HWND window, WPARAM command, bool enable) {
  ce::MutexLock lock(g_mutex);
  Buttons* buttons = BarOf(window);
  if (buttons == nullptr) return std::nullopt;
  Button* button = FindButton(*buttons, command);
  if (button == nullptr) return FALSE;
  button->enabled = enable;
  return TRUE;
}

std::optional<LRESULT> IsButtonEnabled(HWND window, WPARAM command) {
  ce::MutexLock lock(g_mutex);
  Buttons* buttons = BarOf(window);
  if (buttons == nullptr) return std::nullopt;
  const Button* button = FindButton(*buttons, command);
  return button != nullptr && button->enabled ? TRUE : FALSE;
}

// A tool-bar message this window answers itself; nullopt for any other.
std::optional<LRESULT> AnswerToolBar(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case TB_SETBUTTONINFOW:
    case TB_GETBUTTONINFOW:
      // The record is an address: another process's number is none here.
      if (ce::InMessageFromOtherProcess()) return std::nullopt;
      return message == TB_SETBUTTONINFOW
                 ? SetButtonInfo(window, wParam, reinterpret_cast<const TBBUTTONINFOW*>(lParam))
                 : GetButtonInfo(window, wParam, reinterpret_cast<TBBUTTONINFOW*>(lParam));
    case TB_ENABLEBUTTON: return EnableButton(window, wParam, (lParam & 0xFFFF) != 0);
    case TB_ISBUTTONENABLED: return IsButtonEnabled(window, wParam);
    default: return std::nullopt;
  }
}

LRESULT MenuBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      const auto* resource =
          create == nullptr ? nullptr : static_cast<const shell::MenuBarResource*>(create->lpCreateParams);
      if (resource == nullptr) return -1;  // only SHCreateMenuBar makes menu bars
      Buttons buttons;
      buttons[0].command = resource->leftCommand;
      buttons[1].command = resource->rightCommand;
      ce::MutexLock lock(g_mutex);
      Publish(g_bars.emplace(window, std::move(buttons)).first->second);
      return 0;
    }
    case WM_DESTROY: {
      ce::MutexLock lock(g_mutex);
      g_bars.erase(window);
      if (!shell::WithdrawSoftkeyLabels()) OutputDebugStringW(u"Menu bar: cannot withdraw the soft-key labels\r\n");
      return 0;
    }
    default: {
      const std::optional<LRESULT> answer = AnswerToolBar(window, message, wParam, lParam);
      return answer ? *answer : DefWindowProcW(window, message, wParam, lParam);
    }
  }
}

}  // namespace

BOOL SHCreateMenuBar(SHMENUBARINFO* info) {
  if (info == nullptr || info->cbSize != kShMenuBarInfoSize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  info->hwndMB = nullptr;
  if (!IsWindow(info->hwndParent)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  shell::MenuBarResource resource;
  {
    ce::MutexLock lock(g_mutex);
    const auto it = g_resources.find({info->hInstRes, info->nToolBarId});
    if (it == g_resources.end()) {
      SetLastError(1814);  // ERROR_RESOURCE_NAME_NOT_FOUND
      return FALSE;
    }
    resource = it->second;
  }
  // Registering again answers "already exists", which is what a second menu bar finds.
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = MenuBarProc;
  windowClass.lpszClassName = kMenuBarClass;
  RegisterClassW(&windowClass);
  info->hwndMB = CreateWindowExW(
      0, kMenuBarClass, nullptr, WS_CHILD, 0, 0, 0, 0, info->hwndParent, nullptr, info->hInstRes, &resource);
  return info->hwndMB != nullptr ? TRUE : FALSE;
}

namespace shell {

void DefineMenuBarResource(HINSTANCE instance, UINT toolBarId, const MenuBarResource& resource) {
  ce::MutexLock lock(g_mutex);
  g_resources[{instance, toolBarId}] = resource;
}

}  // namespace shell
