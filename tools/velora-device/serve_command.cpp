// velora-device serve ROUTE [--port N] [route options]: a server of the
// phone's world on 127.0.0.1 (port 0 picks a free one). It prints "port N"
// once it takes connections, then one line per request,
// "METHOD<TAB>TARGET<TAB>STATUS" (with "<TAB>BYTES" for the routes whose
// callers count them), and ends on SIGTERM or SIGINT.
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <charconv>
#include <mutex>
#include <optional>
#include <thread>

#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/commands.h"
#include "tools/velora-device/serve_route.h"

namespace velora::device {
namespace {

std::optional<int> PortNumber(const std::string& word) {
  int port = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), port);
  if (ec != std::errc() || end != word.data() + word.size() || port < 0 || port > 65535) return std::nullopt;
  return port;
}

// The signals that end the server, blocked in every thread so that only the
// wait below takes them.
sigset_t EndSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  return signals;
}

int RunServe(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return UsageError(err, "serve");
  const auto route = std::ranges::find(ServeRoutes(), std::string_view(args[0]), &ServeRoute::name);
  if (route == ServeRoutes().end()) return UsageError(err, "serve");
  int port = 0;
  std::vector<std::string> options;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] != "--port") {
      options.push_back(args[i]);
      continue;
    }
    const std::optional<int> number = i + 1 < args.size() ? PortNumber(args[i + 1]) : std::nullopt;
    if (!number) return UsageError(err, "serve");
    port = *number;
    ++i;
  }

  httplib::Server server;
  if (!(*route)->install(server, options, err)) return UsageError(err, "serve");
  std::mutex outMutex;  // the request lines, written by the server's threads
  server.set_logger([&](const httplib::Request& request, const httplib::Response& response) {
    std::lock_guard lock(outMutex);
    out << request.method << '\t' << request.target << '\t' << response.status;
    if ((*route)->printsBytes) out << '\t' << response.body.size();
    out << std::endl;
  });
  const sigset_t signals = EndSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  const int bound = port == 0                                ? server.bind_to_any_port("127.0.0.1")
                    : server.bind_to_port("127.0.0.1", port) ? port
                                                             : -1;
  if (bound < 0) return Fail(err, "cannot listen on port " + std::to_string(port));
  {
    std::lock_guard lock(outMutex);
    out << "port " << bound << std::endl;
  }
  std::thread listener([&server] { server.listen_after_bind(); });
  int taken = 0;
  sigwait(&signals, &taken);
  server.stop();
  listener.join();
  return kExitOk;
}

}  // namespace

const Command kServeCommand{
    "serve",
    "serve weather [--port N] [--empty K] [--status CODE]\ta loopback weather server: the sample forecast to any\n"
    "\tpath with locCode, the first K answers empty, or always CODE; prints \"port N\", then\n"
    "\t\"METHOD TARGET STATUS BYTES\" (tab-separated) per request; ends on SIGTERM\n"
    "serve suggest [--port N] [--status CODE]\tthe search box's suggestion server on the loopback interface:\n"
    "\tthree suggestions for the decoded q, or always CODE; prints \"port N\", then\n"
    "\t\"METHOD TARGET STATUS\" (tab-separated) per request; ends on SIGTERM\n",
    RunServe,
};

}  // namespace velora::device
