// Rewrites one large binary value as fast as it can, alternating two contents
// of different sizes, until it is killed. Says "ready" after the first write.
// With --flush it also counts its rounds in the DWORD "Round", flushes the key
// after each and then says "flushed <round>". With --count N it only writes
// the DWORD "Count" = 1 to N, one write each, and ends. With --watch it only
// watches "Count", says "watching" and waits to be killed.
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/ce/files/device_root.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/registry/registry_notify.h"

int main(int argc, char** argv) {
  const bool flush = argc == 3 && std::strcmp(argv[2], "--flush") == 0;
  const bool count = argc == 4 && std::strcmp(argv[2], "--count") == 0;
  const bool watch = argc == 3 && std::strcmp(argv[2], "--watch") == 0;
  if (argc != 2 && !flush && !count && !watch) {
    std::fprintf(stderr, "usage: test-registry-writer DEVICE_ROOT [--flush | --count N | --watch]\n");
    return 2;
  }
  ce::SetDeviceRoot(argv[1]);
  if (watch) {
    HREGNOTIFY handle = nullptr;
    if (ce::RegistryWatch(
            HKEY_CURRENT_USER,
            u"Software\\Zeq\\Crash",
            u"Count",
            [](HREGNOTIFY, const ce::registry::Change&) {},
            &handle) != S_OK) {
      return 1;
    }
    std::puts("watching");
    std::fflush(stdout);
    for (;;) pause();
  }
  if (count) {
    const DWORD last = static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10));
    for (DWORD i = 1; i <= last; ++i) {
      if (RegistrySetDWORD(HKEY_CURRENT_USER, u"Software\\Zeq\\Crash", u"Count", i) != S_OK) return 1;
    }
    return 0;
  }
  const std::vector<BYTE> contents[2] = {std::vector<BYTE>(256 * 1024, 0xAA), std::vector<BYTE>(128 * 1024, 0x55)};
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Zeq\\Crash", 0, nullptr, 0, 0, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return 1;
  }
  for (DWORD i = 0;; ++i) {
    const auto& data = contents[i % 2];
    if (RegSetValueExW(key, u"Blob", 0, REG_BINARY, data.data(), static_cast<DWORD>(data.size())) != ERROR_SUCCESS) {
      return 1;
    }
    if (i == 0) {
      std::puts("ready");
      std::fflush(stdout);
    }
    if (flush) {
      if (RegSetValueExW(key, u"Round", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), sizeof i) != ERROR_SUCCESS ||
          RegFlushKey(key) != ERROR_SUCCESS) {
        return 1;
      }
      std::printf("flushed %u\n", static_cast<unsigned>(i));
      std::fflush(stdout);
    }
  }
}
