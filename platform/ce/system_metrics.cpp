#include "platform/ce/system_metrics.h"

#include <cstdint>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/registry/registry.h"

namespace {

constexpr int kDefaultIconSide = 32;

int IconSide(const char16_t* valueName) {
  DWORD side = 0;
  if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kSystemMetricsKey, valueName, &side)) || side == 0 ||
      side > INT32_MAX) {
    return kDefaultIconSide;
  }
  return static_cast<int>(side);
}

// The icon's sides as last read, with the registry's mark taken before that
// read: the icon thread asks for both with every icon, and each read is a
// registry query.
struct IconSize {
  int width = 0;
  int height = 0;
};

class KeptIconSize {
 public:
  IconSize Get() {
    const ce::RegistryMark mark = ce::RegistryChangeMark();
    {
      ce::MutexLock hold(lock_);
      if (valid_ && mark_ == mark) return size_;
    }
    const IconSize read{IconSide(u"IconWidth"), IconSide(u"IconHeight")};
    ce::MutexLock hold(lock_);
    valid_ = true;
    mark_ = mark;
    size_ = read;
    return read;
  }

 private:
  ce::Mutex lock_;  // guards the fields below
  bool valid_ GUARDED_BY(lock_) = false;
  ce::RegistryMark mark_ GUARDED_BY(lock_);
  IconSize size_ GUARDED_BY(lock_);
};

KeptIconSize g_iconSize;

}  // namespace

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXICON: return g_iconSize.Get().width;
    case SM_CYICON: return g_iconSize.Get().height;
    default: return 0;
  }
}
