/*
 * Keeps the shared slot in a function-local static that only the UI thread may reach; releasing
 * assigns an empty slot.
 */
#include "services/internet/cities/cities_connection.h"

#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/velora_assert.h"

namespace Velora::Services::CitiesDatabase {

SharedConnection& CitiesConnection() {
  VELORA_ASSERT(OnUiThread());
  static SharedConnection slot;
  return slot;
}

void ReleaseCitiesConnection() { CitiesConnection() = SharedConnection{}; }

}  // namespace Velora::Services::CitiesDatabase
