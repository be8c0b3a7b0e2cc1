/*
 * Connects the widget page to the widget service wrapper and to the widget settings under the
 * machine's widget key. The manager starts the wrapper's checks while the home screen is visible
 * and stops them otherwise, following the application's visibility event. GetAllWidgets refills a
 * shared list that OpenWidget later indexes, so OpenWidget sees only the widgets fetched by the
 * last GetAllWidgets.
 */
#include "operators/widgets/kvl_manager.h"

#include "foundation/dispatch/ui_thread.h"
#include "operators/names.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/velora_assert.h"

namespace Velora::Services::KvL {
namespace {
namespace names = Velora::Operators::Names;
}  // namespace

TWidget::WIDGETMANAGER_STATUS ShutdownReader(const unsigned int& stored) {
  // Only the shutdown and exception codes pass through. Any other stored number, known or not,
  // reads as STATUS_OK.
  if (stored == TWidget::STATUS_SHUTDOWN || stored == TWidget::STATUS_EXCEPTION) {
    return static_cast<TWidget::WIDGETMANAGER_STATUS>(stored);
  }
  return TWidget::STATUS_OK;
}

KvLManager::KvLManager(const AppVisibility& visibility)
    : m_key(std::make_shared<RegistryKey>(HKEY_LOCAL_MACHINE, names::kWidgetSettingsKey)),
      m_widgets(std::make_shared<WidgetList>()),
      m_wrapper(std::make_shared<KvLServiceWrapper>()),
      m_visibility(visibility),
      _NotifyWidgets(m_key, names::kWidgetNotify),
      _WidgetsChanged(m_key, names::kWidgetChanged),
      _Shutdown(m_key, names::kWidgetShutdown, &ShutdownReader),
      _AlartCount(m_key, names::kWidgetAlertCount),
      _UpdateIndex(m_key, names::kWidgetChangedIndex),
      _KvlPageUrl(m_key, names::kWidgetPageUrl),
      _KvlInfoUrl(m_key, names::kWidgetInfoUrl),
      _HarmavoUrl(m_key, names::kWidgetPortalUrl) {
  VELORA_ASSERT(OnUiThread());
  // Without an event, the state this constructor sets stays until destruction.
  if (m_visibility.changed != nullptr) m_visibility.changed->Connect(this, &KvLManager::CheckVisibility);
  CheckVisibility();
}

KvLManager::~KvLManager() {
  if (m_visibility.changed != nullptr) m_visibility.changed->Disconnect(this, &KvLManager::CheckVisibility);
  // The checks are stopped whether or not they were ever started.
  m_wrapper->StopCheck();
}

// The application's visibility now, not what the event carried.
void KvLManager::CheckVisibility() {
  // An empty isVisible counts as hidden.
  if (m_visibility.isVisible && m_visibility.isVisible()) {
    m_wrapper->StartCheck();
  } else {
    m_wrapper->StopCheck();
  }
}

boost::intrusive_ptr<WidgetCollection> KvLManager::GetAllWidgets() {
  VELORA_ASSERT(OnUiThread());
  // The same list object is cleared and refilled rather than replaced, and that shared list is
  // what the new collection receives.
  m_widgets->clear();
  m_wrapper->GetWidget(*m_widgets);
  return boost::intrusive_ptr<WidgetCollection>(new WidgetCollection(m_widgets));
}

bool KvLManager::OpenWidget(int mode, unsigned int index) {
  NKDbgPrintfW(u"[KvLManager] -KvLManager OpenWidget\r\n");
  int widgetId = 0;
  if (mode == TWidget::WIDGE_MODE_OPEN) {
    // For example, with 3 widgets, index 3 is refused and false is returned without calling the
    // wrapper.
    if (index >= m_widgets->size()) {
      NKDbgPrintfW(u"[KvLManager] -KvLManager OpenWidget index %u beyond %u widgets\r\n",
                   index,
                   static_cast<unsigned int>(m_widgets->size()));
      return false;
    }
    widgetId = (*m_widgets)[index]->GetWidgetID();
    NKDbgPrintfW(u"[KvLManager] -KvLManager OpenWidget _widgetId = %d\r\n", widgetId);
  } else {
    NKDbgPrintfW(u"[KvLManager] -KvLManager OpenWidget end\r\n");
  }
  return m_wrapper->OpenWidget(mode, widgetId);
}

void KvLManager::OpenHardAlert() { m_wrapper->OpenHardAlert(); }

void KvLManager::TryAgain() { m_wrapper->WreRetry(); }

}  // namespace Velora::Services::KvL
