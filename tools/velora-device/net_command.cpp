// velora-device net: the phone's data network as its radio has it, and a
// test owner of a connection through the connection service.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <string_view>

#include "platform/ce/last_error.h"
#include "platform/ce/text.h"
#include "platform/net/destinations.h"
#include "platform/net/device_net_state.h"
#include "platform/net/net_log.h"
#include "services/net/connection_manager.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/commands.h"
#include "tools/velora-device/ui_dispatcher.h"
#include "tools/velora-device/watch_options.h"

namespace velora::device {
namespace {

namespace ConnectionStatus = Velora::Services::ConnectionStatus;

// Indexed directly by the reported status in RunConnect, so the order of these names must follow
// the status values.
constexpr std::string_view kStatusNames[] = {"Connecting", "Connected", "Suspended", "Failed"};

// The writes leave the registry's error as the thread's last error.
int Written(bool ok, std::ostream& err) {
  // On failure, the reason is taken from the thread's last error, which the write leaves there.
  return ok ? kExitOk : Fail(err, "cannot write the network state" + StoreErrorReason(GetLastError()));
}

int RunStatus(std::ostream& out) {
  // Prints one line: the link state, a tab, then the proxy.
  const net::DeviceNetState state = net::ReadDeviceNetState();
  out << net::LinkStateName(state.link) << "\t" << net::ProxyText(state.proxy) << "\n";
  return kExitOk;
}

int RunFail(const std::vector<std::string>& names, std::ostream& err) {
  // "none" clears the list only when it is the only word.
  if (names == std::vector<std::string>{"none"}) return Written(net::WriteFailingDestinations({}), err);
  std::vector<std::string> failing;
  for (const std::string& name : names) {
    // "all" adds every known destination. Duplicates are kept, so "all internet" lists internet
    // twice.
    if (name == "all") {
      for (const net::Destination& destination : net::kDestinations) failing.emplace_back(destination.name);
      continue;
    }
    // An unknown name stops the command before anything is written.
    if (std::ranges::find(net::kDestinations, name, &net::Destination::name) == net::kDestinations.end()) {
      return UsageError(err, "net");
    }
    failing.push_back(name);
  }
  // No words at all is a usage error, so a plain "fail" never clears the list.
  if (failing.empty()) return UsageError(err, "net");
  return Written(net::WriteFailingDestinations(failing), err);
}

int RunLinks(const std::vector<std::string>& names, std::ostream& out, std::ostream& err) {
  if (names.empty()) {
    // Without names, the links now recorded are listed, one per line.
    for (const net::LinkStatus& link : net::ReadDeviceNetState().links) {
      out << net::LinkTypeName(link.type) << "\t" << (link.hasIp ? "ip" : "noip") << "\n";
    }
    return kExitOk;
  }
  std::string text;
  // The words are joined with spaces for ParseLinksText, so "cellular nic:noip" becomes "cellular
  // nic:noip ".
  for (const std::string& name : names) text += name + " ";
  const std::optional<std::vector<net::LinkStatus>> links = net::ParseLinksText(text);
  if (!links) return UsageError(err, "net");
  return Written(net::WriteLinks(*links), err);
}

int RunDelay(const std::string& text, std::ostream& err) {
  uint32_t delay = 0;
  const auto end = text.data() + text.size();
  // The delay must be a decimal number that fits in 32 bits; an empty word, a sign, trailing
  // characters or overflow are usage errors.
  const auto [at, error] = std::from_chars(text.data(), end, delay);
  if (error != std::errc() || at != end || text.empty()) return UsageError(err, "net");
  return Written(net::WriteDelay(delay), err);
}

int RunConnect(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  bool explained = false;
  const std::optional<WatchOptions> options = ParseWatchOptions(args, &err, &explained);
  // When ParseWatchOptions has already explained the error on `err`, only the exit code is
  // returned.
  if (!options && explained) return kExitUsage;
  // Only --timeout is accepted here; --count and extra words are usage errors.
  if (!options || options->count || !options->words.empty()) return UsageError(err, "net");
  // The dispatcher's window receives the connection manager's reports, and the pump below handles
  // them.
  UiDispatcher ui;
  // Without the tool's window no report would ever be heard.
  if (const DWORD error = ui.windowError(); error != ERROR_SUCCESS) {
    return Fail(err, "cannot make the window that hears the connection manager" + StoreErrorReason(error));
  }
  Velora::Services::ConnectionManager manager;
  boost::intrusive_ptr<Velora::Services::IConnection> connection = manager.Connect();
  std::optional<ConnectionStatus::Value> last;
  // Each report is printed and flushed as soon as it arrives, so a watcher sees Connecting before
  // the final line. `last` keeps the latest report for the pump's test.
  connection->ConnectStatusChanged([&](ConnectionStatus::Value status) {
    out << kStatusNames[status] << "\n" << std::flush;
    last = status;
  });
  // Pumps the UI thread until the report is Connected or Failed, for up to the timeout (120
  // seconds by default).
  const bool finished =
      ui.PumpUntil([&] { return last == ConnectionStatus::Connected || last == ConnectionStatus::Failed; },
                   std::chrono::seconds(options->timeout.value_or(120)));
  if (!finished) return Fail(err, "no answer from the connection manager in time");
  // Failed is already printed as a line, so only the exit code tells of it.
  if (*last == ConnectionStatus::Failed) return kExitFailed;
  const zentrix::optional<Velora::string> proxy = connection->GetProxy();
  // The proxy is printed only after Connected, and "none" is printed when the connection reports
  // no proxy.
  out << "proxy\t" << (proxy ? ce::Utf16ToUtf8(proxy.value.view()) : std::string("none")) << "\n";
  return kExitOk;
}

int RunLog(std::ostream& out, std::ostream& err) {
  const auto lines = net::ReadNetLog();
  if (!lines) return Fail(err, "cannot read net.log");
  for (const std::string& line : *lines) out << line << "\n";
  return kExitOk;
}

int RunNet(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return UsageError(err, "net");
  const std::string& verb = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (verb == "status" && rest.empty()) return RunStatus(out);
  if (verb == "up" && rest.empty()) return Written(net::WriteLinkState(net::LinkState::Up), err);
  if (verb == "down" && rest.empty()) return Written(net::WriteLinkState(net::LinkState::Down), err);
  if (verb == "suspend" && rest.empty()) return Written(net::WriteLinkState(net::LinkState::Suspended), err);
  if (verb == "fail") return RunFail(rest, err);
  // A proxy takes one or two words joined by a space, such as "none" or "http SERVER".
  if (verb == "proxy" && !rest.empty() && rest.size() <= 2) {
    const auto proxy = net::ParseProxyText(rest.size() == 1 ? rest[0] : rest[0] + " " + rest[1]);
    if (!proxy) return UsageError(err, "net");
    return Written(net::WriteProxy(*proxy), err);
  }
  if (verb == "links") return RunLinks(rest, out, err);
  if (verb == "delay" && rest.size() == 1) return RunDelay(rest[0], err);
  if (verb == "connect") return RunConnect(rest, out, err);
  if (verb == "log" && rest.empty()) return RunLog(out, err);
  return UsageError(err, "net");
}

}  // namespace

const Command kNetCommand{"net",
                          "net status\tup|down|suspended<TAB>PROXY (none, or http|socks4|socks5 SERVER)\n"
                          "net up | down | suspend\tthe data connection as the radio has it; owners hear it\n"
                          "net fail internet|corporate|wap|securewap|all ... | fail none\tdestinations that "
                          "cannot be reached\n"
                          "net proxy none | http|socks4|socks5 SERVER\tthe proxy of every connection\n"
                          "net delay MS\teach connect attempt answers after MS\n"
                          "net links\tTYPE<TAB>ip|noip, one a line\n"
                          "net links none | LINK ...\tthe phone's data links, LINK = cellular|nic|bluetooth|"
                          "modem|desktop, \":noip\" for no address\n"
                          "net connect [--timeout SEC]\tone connection: each report, then the proxy\n"
                          "net log\tDESTINATION<TAB>FLAGS<TAB>ok|failed|released per attempt\n",
                          RunNet};

}  // namespace velora::device
