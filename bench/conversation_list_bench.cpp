// The engine's list showing 1,000 rows of a 5,000-message conversation and
// giving them up again, driven through the sequential generator from the
// newest message outward, against the library generator over the same
// collection in the same list: at most 2 ×. Rows are made without a
// character in both, so that the generators' own work is what differs.
#include <benchmark/benchmark.h>

#include <boost/intrusive_ptr.hpp>
#include <cstdio>
#include <string>

#include "bench/ratio_reporter.h"
#include "foundation/lists/library_generator.h"
#include "foundation/lists/sequential_library_generator.h"
#include "foundation/lists/simple_collection.h"
#include "platform/nuvex/list_control.h"
#include "platform/nuvex/stage.h"
#include "services/messaging/threaded_message.h"

namespace {

using Entry = Velora::database::IThreadedMessage;

constexpr int kMessages = 5'000;
constexpr uint32_t kRows = 1'000;

Velora::SimpleCollection<Entry>* Conversation() {
  static const boost::intrusive_ptr<Velora::SimpleCollection<Entry>> conversation = [] {
    boost::intrusive_ptr<Velora::SimpleCollection<Entry>> made(new Velora::SimpleCollection<Entry>);
    for (int i = 0; i < kMessages; ++i) {
      Entry entry;
      entry.m_type = u"SMS";
      entry.m_sender = u"+4930111";
      const std::u16string body = u"Message " + std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
      entry.m_body = Velora::string(body.c_str());
      made->AddItem(entry);
    }
    return made;
  }();
  return conversation.get();
}

void Sequential(benchmark::State& state) {
  nuvex::ListControl list(kRows);
  nuvex::GLESStage stage;
  for (auto _ : state) {
    nuvex::SequentialLibraryGenerator<Entry> generator(Conversation(), nullptr, u"", -1);
    list.SetSequentialGenerator(&generator, &stage, nullptr);
    benchmark::DoNotOptimize(list.GetChildren().size());
    list.SetSequentialGenerator(nullptr, nullptr, nullptr);
  }
}

void Library(benchmark::State& state) {
  nuvex::ListControl list(kRows);
  nuvex::GLESStage stage;
  for (auto _ : state) {
    nuvex::LibraryGenerator<Entry> generator(nullptr, nullptr, u"", -1);
    generator.SetCollection(Conversation());
    list.SetGenerator(&generator, &generator, &stage, nullptr);
    benchmark::DoNotOptimize(list.GetChildren().size());
    list.SetGenerator(nullptr, nullptr, nullptr, nullptr);
  }
}

BENCHMARK(Sequential)->Unit(benchmark::kMillisecond);
BENCHMARK(Library)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Both ways must show the same number of rows, or the comparison means nothing.
  nuvex::ListControl list(kRows);
  nuvex::GLESStage stage;
  nuvex::SequentialLibraryGenerator<Entry> sequential(Conversation(), nullptr, u"", -1);
  list.SetSequentialGenerator(&sequential, &stage, nullptr);
  const size_t sequentialRows = list.GetChildren().size();
  nuvex::LibraryGenerator<Entry> library(nullptr, nullptr, u"", -1);
  library.SetCollection(Conversation());
  list.SetGenerator(&library, &library, &stage, nullptr);
  const size_t libraryRows = list.GetChildren().size();
  list.SetGenerator(nullptr, nullptr, nullptr, nullptr);
  if (sequentialRows != kRows || libraryRows != kRows) {
    std::fprintf(stderr, "rows shown: sequential %zu, library %zu, wanted %u\n", sequentialRows, libraryRows, kRows);
    return 1;
  }
  return velora::bench::RunWithRatios(
      argc, argv, {{"1,000 rows of a conversation: sequential / library generator", "Sequential", "Library", 2.0}});
}
