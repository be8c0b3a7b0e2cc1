// A DWORD property's GetValue against RegistryKey::ReadDword on the same open
// key: the property adds its reader and nothing else (no cache, no lock of its
// own), so it should cost at most 1.3 times the plain read.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_device_root.h"
#include "bench/ratio_reporter.h"
#include "foundation/dispatch/dispatcher.h"
#include "foundation/io/registry_key.h"
#include "platform/ce/registry/registry.h"
#include "services/machine_status/registryvalue.h"

namespace {

constexpr char16_t kPhoneKey[] = u"System\\State\\Phone";
constexpr char16_t kSignal[] = u"Signal Strength Raw";

// One device root for the whole run, with the value in place, a registered
// dispatcher (every property takes an owner id) and the key both read through.
class BenchDevice {
 public:
  BenchDevice() {
    RegistrySetDWORD(HKEY_LOCAL_MACHINE, kPhoneKey, kSignal, 17);
    Dispatcher::SetInstance(0, &dispatcher_);
    key_ = std::make_shared<RegistryKey>(HKEY_LOCAL_MACHINE, kPhoneKey);
    key_->Open(0);
  }
  ~BenchDevice() { Dispatcher::ClearInstances(); }
  const std::shared_ptr<RegistryKey>& key() const { return key_; }

 private:
  velora::bench::BenchDeviceRoot root_;
  Dispatcher dispatcher_;
  std::shared_ptr<RegistryKey> key_;
};

BenchDevice& Device() {
  static BenchDevice device;
  return device;
}

void BM_PropertyGetValue(benchmark::State& state) {
  const Velora::Services::RegistryValue<unsigned int> signal(Device().key(), kSignal);
  for (auto _ : state) benchmark::DoNotOptimize(signal.GetValue());
}
BENCHMARK(BM_PropertyGetValue);

void BM_KeyReadDword(benchmark::State& state) {
  RegistryKey& key = *Device().key();
  const Velora::string name(kSignal);
  for (auto _ : state) {
    uint32_t value = 0;
    benchmark::DoNotOptimize(key.ReadDword(name, value));
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_KeyReadDword);

}  // namespace

int main(int argc, char** argv) {
  return velora::bench::RunWithRatios(
      argc, argv, {{"DWORD property GetValue / ReadDword", "BM_PropertyGetValue", "BM_KeyReadDword", 1.3}});
}
