// `serve ROUTE [--port N] [route options]`: a loopback HTTP server standing
// in for a server of the outside world, until SIGTERM or SIGINT. It prints
// "port N" once it listens, then "VERB<TAB>TARGET<TAB>STATUS" per request.
#include <httplib.h>
#include <signal.h>

#include <iostream>
#include <mutex>
#include <thread>

#include "tools/velora-device/commands.h"
#include "tools/velora-device/count_words.h"
#include "tools/velora-device/serve_suggest.h"

namespace velora::device {
namespace {

struct Route {
  std::string_view name;
  bool (*add)(httplib::Server& server, const std::vector<std::string>& options, std::ostream& err);
};

constexpr Route kRoutes[] = {
    {"suggest", &AddSuggestRoute},
};

int RunServe(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const Route* route = nullptr;
  for (const Route& candidate : kRoutes) {
    if (!args.empty() && args[0] == candidate.name) route = &candidate;
  }
  if (route == nullptr) {
    err << "velora-device: serve takes a route\n" << UsageText();
    return kExitUsage;
  }
  int port = 0;
  std::vector<std::string> options;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--port" && i + 1 < args.size()) {
      const std::optional<long> number = ParsePositive(args[++i]);
      if (!number || *number > 65535) {
        err << "velora-device: serve: --port takes a port number\n";
        return kExitUsage;
      }
      port = static_cast<int>(*number);
    } else {
      options.push_back(args[i]);
    }
  }
  httplib::Server server;
  if (!route->add(server, options, err)) return kExitUsage;
  std::mutex outMutex;
  server.set_logger([&](const httplib::Request& request, const httplib::Response& response) {
    std::lock_guard lock(outMutex);
    out << request.method << '\t' << request.target << '\t' << response.status << std::endl;
  });
  // Taken by sigwait alone: blocked before the server's threads exist, so
  // that they inherit the mask.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  const int bound =
      port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound < 0) {
    err << "velora-device: serve: cannot listen on port " << port << "\n";
    return kExitFailed;
  }
  {
    std::lock_guard lock(outMutex);
    out << "port " << bound << std::endl;
  }
  std::thread listener([&server] { server.listen_after_bind(); });
  int signal = 0;
  sigwait(&stop, &signal);
  server.stop();
  listener.join();
  return kExitOk;
}

}  // namespace

const Command kServeCommand{"serve",
                            "serve suggest [--port N] [--status CODE]\tthe search box's suggestion server on the "
                            "loopback interface until SIGTERM\n",
                            RunServe};

}  // namespace velora::device
