// The home screen's client of the web-widget service: fetches the widget
// list with its icons, opens widgets and the service's own screens, tells
// the service whether the home screen is seen, and exposes the values it
// shares with the service as watched registry values. UI thread only.
#pragma once

#include <boost/intrusive_ptr.hpp>
#include <memory>

#include "foundation/io/registry_key.h"
#include "operators/widgets/app_visibility.h"
#include "operators/widgets/kvl_service_wrapper.h"
#include "operators/widgets/widget_collection.h"
#include "services/machine_status/registryvalue.h"

namespace Velora::Services::KvL {

// Only scopes the enumerations scripts see.
class TWidget {
 public:
  enum WIDGETMANAGER_STATUS : unsigned int { STATUS_OK = 0, STATUS_SHUTDOWN = 1, STATUS_EXCEPTION = 2 };
  enum WIDGET_Mode : int {
    WIDGE_MODE_GALLERY = 0,
    WIDGE_MODE_MANAGER = 1,
    WIDGE_MODE_SETTINGS = 2,
    WIDGE_MODE_OPEN = 3,
  };
  TWidget() = delete;
};

// Stored 1 and 2 are the service's shutdown and failure; anything else, and
// nothing stored, is a service that runs.
TWidget::WIDGETMANAGER_STATUS ShutdownReader(const unsigned int& stored);

class KvLManager {
 public:
  using Number = RegistryValue<unsigned int>;
  using Status = RegistryValue<unsigned int, TWidget::WIDGETMANAGER_STATUS>;
  using Text = RegistryValue<Velora::string, Velora::string>;

  // Sends StartCheck or StopCheck at once, and again at every change.
  explicit KvLManager(const AppVisibility& visibility = CurrentAppVisibility());
  // Sends StopCheck.
  ~KvLManager();
  KvLManager(const KvLManager&) = delete;
  KvLManager& operator=(const KvLManager&) = delete;

  // Fetches the list again; every collection of this manager shows the new one.
  boost::intrusive_ptr<WidgetCollection> GetAllWidgets();
  // Mode 3 opens the widget at `index` of the list: false, nothing sent,
  // when there is none. The other modes open a screen and ignore `index`.
  bool OpenWidget(int mode, unsigned int index);
  void OpenHardAlert();
  void TryAgain();

 private:
  void CheckVisibility();

  std::shared_ptr<RegistryKey> m_key;
  std::shared_ptr<WidgetList> m_widgets;
  std::shared_ptr<KvLServiceWrapper> m_wrapper;
  AppVisibility m_visibility;

 public:
  Number _NotifyWidgets;
  Number _WidgetsChanged;
  // No way back: the service alone sets it.
  Status _Shutdown;
  Number _AlartCount;
  Number _UpdateIndex;
  Text _KvlPageUrl;
  Text _KvlInfoUrl;
  Text _HarmavoUrl;
};

}  // namespace Velora::Services::KvL
