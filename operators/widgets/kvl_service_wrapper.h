// The exchange with the widget service: window messages to its two windows,
// each found again at every call and each answered within kServiceAnswerMs,
// and the shared blocks it fills while it handles them. A window that does
// not answer in time counts as missing.
#pragma once

#include "operators/widgets/widget.h"

namespace Velora::Services::KvL {

class KvLServiceWrapper {
 public:
  void StartCheck();
  void StopCheck();
  void OpenHardAlert();
  void WreRetry();

  // Fills `list` from the service; false when the list window is missing.
  bool GetWidget(WidgetList& list);
  // False when the list window is missing; a mode outside 0..3 sends nothing.
  bool OpenWidget(int mode, int widgetId);
};

}  // namespace Velora::Services::KvL
