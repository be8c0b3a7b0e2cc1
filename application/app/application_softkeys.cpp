// The two soft keys and the saved states that dialogs push and pop.
#include "application/app/application.h"
#include "application/shell/shell_state.h"
#include "application/window/window_messages.h"
#include "foundation/log/log_stream.h"

namespace Velora {
namespace {

using Log::Level::kTrace;

}  // namespace

// Stores the key for side 0 (left) or any other value (right), shows its text as the label of that
// side's command on the shell's menu bar, and clears m_hiddenTitle.
void Application::InstallSoftkey(int side, const Softkey& softkey) {
  (side == 0 ? m_leftSoftkey : m_rightSoftkey) = softkey;
  ShowSoftkeyLabel(GetShellState().m_menuBar,
                   side == 0 ? WindowMessages::kLeftSoftkeyCommand : WindowMessages::kRightSoftkeyCommand,
                   softkey.text.c_str());
  m_hiddenTitle = Velora::string();
}

void Application::SetLeftSoftkey(const Softkey& softkey) { InstallSoftkey(0, softkey); }

void Application::SetRightSoftkey(const Softkey& softkey) { InstallSoftkey(1, softkey); }

// Each call pushes the current pair, so nested dialogs get their keys back in reverse order of
// saving.
void Application::SaveSoftkeyState() {
  m_leftSoftkeyStack.push_back(m_leftSoftkey);
  m_rightSoftkeyStack.push_back(m_rightSoftkey);
}

// Each side pops on its own: an empty stack on one side is logged at trace level and leaves that
// side's key as it is, while the other side is still restored.
void Application::RestoreSoftkeySate() {
  if (m_leftSoftkeyStack.empty()) {
    if (m_log->IsEnabled(kTrace))
      *m_log->CreateStream(kTrace) << u"Attempted to restore a LSK that isn't in the stack!";
  } else {
    const SoftkeyState saved = m_leftSoftkeyStack.back();
    m_leftSoftkeyStack.pop_back();
    InstallSoftkey(0, saved);
  }
  if (m_rightSoftkeyStack.empty()) {
    if (m_log->IsEnabled(kTrace))
      *m_log->CreateStream(kTrace) << u"Attempted to restore a RSK that isn't in the stack!";
  } else {
    const SoftkeyState saved = m_rightSoftkeyStack.back();
    m_rightSoftkeyStack.pop_back();
    InstallSoftkey(1, saved);
  }
}

// Drops every saved state; the keys now installed stay unchanged.
void Application::ClearSoftkeyStacks() {
  m_leftSoftkeyStack.clear();
  m_rightSoftkeyStack.clear();
}

}  // namespace Velora
