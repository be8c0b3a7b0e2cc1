// The calls page's read of the call log: Select of a log of 500 calls on a
// phone of 100,000 contacts, every call with a number matched against them
// (half of them a contact's mobile number, the others numbers nobody owns,
// one call in ten without a number). Goal: at most 100 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_device_root.h"
#include "bench/ratio_reporter.h"
#include "platform/phone/call_log_table.h"
#include "platform/pim/pim_store.h"
#include "services/contacts/call_log_database.h"
#include "services/contacts/contact_property_table.h"
#include "services/contacts/poom_database.h"
#include "tools/velora-device/contact_generator.h"

namespace {

using namespace Velora::services::contacts;

constexpr int kContacts = 100'000;
constexpr int kCalls = 500;

// One device root with the contacts and the calls for the whole run.
class BenchCallLog {
 public:
  BenchCallLog() {
    PoomDatabase* store = PoomDatabase::Instance();
    pim::PimStore::Current()->AddItems(
        pim::olFolderContacts,
        velora::device::GeneratedContacts(kContacts, ContactPropertyTable()[ZeqFavorite].poomId));
    const auto table = phone::CallLogTable::Current();
    int32_t oid = 1;
    for (int i = 0; i < kCalls; ++i) {
      CALLLOGENTRY call;
      call.ftStartTime = 133'000'000'000'000'000ull + static_cast<FILETIME>(i) * 600'000'000;
      call.ftEndTime = call.ftStartTime + 600'000'000;
      call.iom = static_cast<IOM>(i % 3);
      if (i % 10 == 9) {
        // No number.
      } else if (i % 2 == 0) {
        call.pszNumber = u"+44 20 7946 " + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) + u"000";
      } else {
        // A contact's mobile number, contacts spread over the whole store.
        while (!call.pszNumber) {
          const auto mobile = store->GetContactByOid(oid)->GetMobileTelephoneNumber();
          if (mobile.set) call.pszNumber = std::u16string(mobile.value.c_str());
          oid = (oid + kContacts / kCalls) % kContacts + 1;
        }
      }
      table->Add(call);
    }
  }
  ~BenchCallLog() { PoomDatabase::DestroyInstance(); }

 private:
  velora::bench::BenchDeviceRoot root_;
};

void SelectTheWholeLog(benchmark::State& state) {
  static BenchCallLog log;
  Velora::database::CallLogDatabase calls;
  for (auto _ : state) {
    const auto result = calls.Select(nullptr, nullptr);
    benchmark::DoNotOptimize(result->GetCount());
  }
}

BENCHMARK(SelectTheWholeLog)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return velora::bench::RunWithRatios(argc, argv, {}, {{"Select of 500 calls", "SelectTheWholeLog", 100000}});
}
