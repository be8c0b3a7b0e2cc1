#include "tests/support/lock_holder.h"

#include <chrono>

#include "platform/ce/kernel/file_mapping.h"
#include "platform/ce/kernel/shared_lock.h"

namespace velora::testing {

// The lambda runs in the forked child. It creates the named region of kSharedLockSize bytes, maps
// all of it, sets up the lock and takes it within a second. It reports "held" only when every step
// worked.
SharedLockHolder::SharedLockHolder(const char16_t* regionName)
    : holder_([regionName]() -> std::optional<std::string> {
        const HANDLE mapping =
            CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, ce::kSharedLockSize, regionName);
        void* area = mapping == nullptr ? nullptr : MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
        if (area == nullptr || !ce::InitializeSharedLock(area) || !ce::EnterSharedLock(area, std::chrono::seconds(1))) {
          return std::nullopt;
        }
        return "held";
      }) {}

}  // namespace velora::testing
