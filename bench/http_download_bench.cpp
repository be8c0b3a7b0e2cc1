// The HTTP client against curl on the loopback interface: a 50 MB body
// through the client into a file request, against `curl -o` of the same URL
// (goal: at most 1.2 times its time), and 200 small GETs through the client
// against the same with curl's easy interface (the overhead per request is
// reported).
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <string>

#include "bench/bench_device_root.h"
#include "bench/ratio_reporter.h"
#include "foundation/dispatch/dispatcher.h"
#include "platform/ce/windows/windows.h"
#include "services/net/http/file_web_request.h"
#include "services/net/http/memory_web_request.h"
#include "tests/support/net/loopback_http_server.h"
#include "tests/support/process.h"

namespace {

namespace HTTP = Velora::Services::HTTP;
namespace Status = Velora::Services::HTTP::Status;

// 50 MiB, that is 52,428,800 bytes; the download checks compare against it exactly.
constexpr size_t kLargeBody = 50u << 20;
constexpr int kSmallGets = 200;
// Message id posted to the bench window to make LoopProc run one dispatcher entry.
constexpr UINT kDispatch = 1026;

// Set by main before any benchmark runs and read by the benchmark functions, which take only the
// state.
velora::bench::BenchDeviceRoot* g_device = nullptr;
velora::testing::LoopbackHttpServer* g_server = nullptr;
Dispatcher g_dispatcher;
HWND g_window = nullptr;

// Runs one dispatcher entry per kDispatch message on the thread that owns the window; every other
// message goes to the default procedure.
LRESULT LoopProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kDispatch) {
    g_dispatcher.ProcessOne();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// This thread is the UI thread: its window runs the dispatcher's entries.
void BecomeUiThread() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = LoopProc;
  windowClass.lpszClassName = u"HttpDownloadBench";
  RegisterClassW(&windowClass);
  // Style 0 and no parent: a 1 × 1 window that is never shown and is there only to receive posted
  // messages on this thread.
  g_window = CreateWindowExW(0, u"HttpDownloadBench", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  // Whenever the dispatcher needs waking it posts kDispatch, so its entries run inside this
  // thread's message loop.
  g_dispatcher.ConnectWakeUp([] { PostMessageW(g_window, kDispatch, 0, 0); });
  Dispatcher::SetInstance(0, &g_dispatcher);
}

// The status is updated by the request's callback while a message is dispatched here; the loop
// checks it before each wait, and also stops when GetMessageW returns 0 or -1.
void PumpUntilFinal(const Status::Value& status) {
  MSG message;
  while (!Status::IsFinal(status) && GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
}

std::string Url(const char* path) { return "http://127.0.0.1:" + std::to_string(g_server->port()) + path; }

zentrix::WebURL WebUrl(const char* path) { return zentrix::WebURL(Velora::string::__UTF8ToBString(Url(path).c_str())); }

void BM_ClientLargeDownload(benchmark::State& state) {
  const std::filesystem::path file = g_device->path() / "client.bin";
  for (auto _ : state) {
    HTTP::FileWebRequest request(HTTP::WinInetHTTPClient::Instance(), WebUrl("/large"), file);
    Status::Value status = Status::WaitingForConnection;
    // The callback writes through a reference to the local status, which lives until
    // PumpUntilFinal has returned.
    request.GetRequest()->Begin([&](HTTP::RequestID, Status::Value heard) { status = heard; });
    PumpUntilFinal(status);
    // An iteration counts only if the request completed, the file closed and exactly kLargeBody
    // bytes were written.
    if (status != Status::Completed || !request.GetStream()->Close() ||
        request.GetStream()->GetWritten() != kLargeBody) {
      state.SkipWithError("the client's download failed");
    }
  }
  // Throughput from the fixed size: 3 iterations give 3 × 52,428,800 bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeBody));
}

void BM_CurlLargeDownload(benchmark::State& state) {
  const std::string file = (g_device->path() / "curl.bin").string();
  for (auto _ : state) {
    // curl runs as a new process each time, so its start-up falls inside the measured time.
    const velora::testing::ProcessResult result =
        velora::testing::RunProgram({"/usr/bin/curl", "-s", "-o", file, Url("/large")});
    if (result.exitCode != 0 || std::filesystem::file_size(file) != kLargeBody) state.SkipWithError("curl failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeBody));
}

// One GET per iteration, so that the time reported is the time per request.
void BM_ClientSmallGets(benchmark::State& state) {
  for (auto _ : state) {
    // A new request each iteration; the intrusive pointer releases it when the iteration's scope
    // ends.
    boost::intrusive_ptr<HTTP::MemoryWebRequest> request =
        new HTTP::MemoryWebRequest(HTTP::WinInetHTTPClient::Instance(), WebUrl("/small"));
    Status::Value status = Status::WaitingForConnection;
    request->Begin([&](HTTP::RequestID, Status::Value heard) { status = heard; });
    PumpUntilFinal(status);
    if (status != Status::Completed) state.SkipWithError("a small GET failed");
  }
}

// Claims every byte, so curl keeps reading while the body is dropped; answering less would make
// curl stop with a write error.
size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

void BM_CurlEasySmallGets(benchmark::State& state) {
  // One easy handle serves every iteration and is freed after the loop.
  CURL* easy = curl_easy_init();
  const std::string url = Url("/small");
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
  for (auto _ : state) {
    if (curl_easy_perform(easy) != CURLE_OK) state.SkipWithError("curl's GET failed");
  }
  curl_easy_cleanup(easy);
}

// Medians of several rounds: the load of a shared machine comes in bursts.
BENCHMARK(BM_ClientLargeDownload)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CurlLargeDownload)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ClientSmallGets)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(kSmallGets);
BENCHMARK(BM_CurlEasySmallGets)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(kSmallGets);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  velora::bench::BenchDeviceRoot device;
  g_device = &device;
  // Declared before the server, so the body that the /large handler captures by reference outlives
  // it.
  const std::string large(kLargeBody, 'L');
  velora::testing::LoopbackHttpServer server;
  server.server().Get("/large", [&large](const httplib::Request&, httplib::Response& response) {
    response.set_content(large, "application/octet-stream");
  });
  server.server().Get("/small", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("small", "text/plain");
  });
  server.Start();
  g_server = &server;
  // The dispatcher is set up after the server has started and before any benchmark issues a
  // request.
  BecomeUiThread();
  // The names must match the library's run names: with repetitions and aggregates only, the large
  // downloads are looked up by their real-time median.
  velora::bench::RatioReporter reporter(
      {{"50 MB download, client / curl -o",
        "BM_ClientLargeDownload/iterations:3/repeats:5/real_time_median",
        "BM_CurlLargeDownload/iterations:3/repeats:5/real_time_median",
        1.2},
       {"a small GET, client / curl easy",
        "BM_ClientSmallGets/iterations:200/real_time",
        "BM_CurlEasySmallGets/iterations:200/real_time",
        0}},
      {{"a small GET through the client", "BM_ClientSmallGets/iterations:200/real_time", 0},
       {"a small GET through curl easy", "BM_CurlEasySmallGets/iterations:200/real_time", 0}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The client instance is released while the dispatcher is still registered, and only then are
  // the instances cleared.
  HTTP::WinInetHTTPClient::ReleaseInstance();
  Dispatcher::ClearInstances();
  benchmark::Shutdown();
  return 0;
}
