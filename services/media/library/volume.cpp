/*
 * Creates a table on the mounted volume from a layout. It checks the mount and the field count,
 * builds the database info and property specs, then asks the platform to create the table, tracing
 * each refusal.
 */
#include "services/media/library/volume.h"

#include <new>
#include <optional>
#include <vector>

#include "platform/ce/last_error.h"
#include "services/media/library/mvdb_trace.h"

namespace Velora::Services::Melvane {

bool Volume::createDatabase(const TableSpec& layout) const {
  if (!mounted) {
    TraceMvdb(u"Volume::createDatabase(): unmounted");
    return false;
  }
  if (layout.fields().size() > CEDB_MAXPROPS) {
    TraceMvdb(u"Volume::createDatabase(): Too many fields ! %u/%u", layout.fields().size(), CEDB_MAXPROPS);
    return false;
  }
  std::optional<CEDBASEINFOEX> info;
  std::vector<CEPROPSPEC> properties;
  // An allocation failure while building either the info or the properties becomes a traced false
  // instead of an exception.
  try {
    info.emplace(CEDBASEINFOEX{layout.name(), layout.sortOrders()});
    properties = TableProperties(layout);
  } catch (const std::bad_alloc&) {
    TraceMvdb(u"Volume::createDatabase(): Failed to allocate memory !");
    return false;
  }
  // A zero return means the platform refused; the last error code is traced.
  if (CeCreateDatabaseWithProps(&guid, *info, properties) == 0) {
    TraceMvdb(u"Volume::createDatabase() : CeCreateDatabaseWithProps Failed : %u", GetLastError());
    return false;
  }
  return true;
}

}  // namespace Velora::Services::Melvane
