/*
 * Serves SOCKS4 and SOCKS5 clients one at a time on a thread started by the constructor. Run takes
 * each client from the listener, and Serve parses its greeting and request, records it and
 * connects to the asked port on 127.0.0.1. Relay then copies bytes both ways. The listener's stop
 * pipe ends both the accept loop and any relay in progress. The mutex guards only the recorded
 * requests, which Requests copies out for the test thread.
 */
#include "tests/support/net/loopback_socks_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace velora::testing {
namespace {

// Loops over short reads; answers false on end of stream or any read error.
bool ReadExactly(int fd, void* buffer, size_t size) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  while (size > 0) {
    const ssize_t got = read(fd, bytes, size);
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

bool WriteAll(int fd, const void* buffer, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  while (size > 0) {
    const ssize_t put = write(fd, bytes, size);
    if (put <= 0) return false;
    bytes += put;
    size -= static_cast<size_t>(put);
  }
  return true;
}

// Answers -1 when nothing listens on the port, which Serve reports to the client as a refused
// request.
int ConnectToLoopback(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Copies both ways until either side closes or the stop pipe is readable.
void Relay(int a, int b, int stop) {
  char buffer[16384];
  for (;;) {
    pollfd fds[3] = {{a, POLLIN, 0}, {b, POLLIN, 0}, {stop, POLLIN, 0}};
    if (poll(fds, 3, -1) <= 0 || fds[2].revents != 0) return;
    // Each ready side is read once per poll round and its bytes are written whole to the other;
    // end of stream on either side ends both directions.
    for (int i = 0; i < 2; ++i) {
      if (fds[i].revents == 0) continue;
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got <= 0 || !WriteAll(fds[1 - i].fd, buffer, static_cast<size_t>(got))) return;
    }
  }
}

}  // namespace

// thread_ is the last member, so listener_, mutex_ and requests_ exist before Run starts; it must
// stay declared last.
LoopbackSocksServer::LoopbackSocksServer() : thread_([this] { Run(); }) {}

LoopbackSocksServer::~LoopbackSocksServer() {
  // Stop wakes both Accept and a relay in progress, so join does not wait on a connected client.
  listener_.Stop();
  thread_.join();
}

std::vector<std::string> LoopbackSocksServer::Requests() {
  std::lock_guard lock(mutex_);
  return requests_;
}

void LoopbackSocksServer::Run() {
  // While one client is in Relay, the next one waits in the listen queue until that relay ends.
  for (int client = listener_.Accept(); client >= 0; client = listener_.Accept()) {
    Serve(client);
    close(client);
  }
}

void LoopbackSocksServer::Serve(int client) {
  uint8_t version = 0;
  if (!ReadExactly(client, &version, 1)) return;
  std::string host;
  uint16_t port = 0;
  if (version == 4) {
    // Command, port, IPv4 address, then a user id ended by 0.
    uint8_t request[7];
    if (!ReadExactly(client, request, sizeof request)) return;
    // Reads and discards the user id byte by byte, up to its terminating 0.
    for (char c = 1; c != 0;) {
      if (!ReadExactly(client, &c, 1)) return;
    }
    // The port bytes are big-endian: 0x1F then 0x90 give 8080.
    port = static_cast<uint16_t>(request[1] << 8 | request[2]);
    host = std::to_string(request[3]) + "." + std::to_string(request[4]) + "." + std::to_string(request[5]) + "." +
           std::to_string(request[6]);
  } else if (version == 5) {
    // The methods offered; no authentication is chosen.
    uint8_t count = 0;
    std::string methods;
    if (!ReadExactly(client, &count, 1)) return;
    // The offered methods are read only to consume them; their values are not checked.
    methods.resize(count);
    if (!ReadExactly(client, methods.data(), count)) return;
    const uint8_t chosen[2] = {5, 0};
    if (!WriteAll(client, chosen, sizeof chosen)) return;
    // Version, command, reserved, address type (1 IPv4, 3 a name).
    uint8_t request[4];
    if (!ReadExactly(client, request, sizeof request)) return;
    // A name comes as a length byte and then that many bytes, e.g. 9 then "localhost"; any other
    // address type ends the connection with no reply.
    if (request[3] == 3) {
      uint8_t length = 0;
      if (!ReadExactly(client, &length, 1)) return;
      host.resize(length);
      if (!ReadExactly(client, host.data(), length)) return;
    } else if (request[3] == 1) {
      uint8_t ip[4];
      if (!ReadExactly(client, ip, sizeof ip)) return;
      host = std::to_string(ip[0]) + "." + std::to_string(ip[1]) + "." + std::to_string(ip[2]) + "." +
             std::to_string(ip[3]);
    } else {
      return;
    }
    uint8_t portBytes[2];
    if (!ReadExactly(client, portBytes, sizeof portBytes)) return;
    port = static_cast<uint16_t>(portBytes[0] << 8 | portBytes[1]);
  } else {
    return;
  }
  {
    // Recorded before connecting, so a refused request is listed too.
    std::lock_guard lock(mutex_);
    requests_.push_back("socks" + std::to_string(version) + " " + host + ":" + std::to_string(port));
  }
  // The named host is ignored: every request goes to the asked port on 127.0.0.1.
  const int target = ConnectToLoopback(port);
  const bool granted = target >= 0;
  // A reply that cannot be written ends the relay at once.
  if (version == 4) {
    // 0x5A grants and 0x5B rejects; the port and address fields are left zero.
    const uint8_t reply[8] = {0, static_cast<uint8_t>(granted ? 0x5A : 0x5B), 0, 0, 0, 0, 0, 0};
    WriteAll(client, reply, sizeof reply);
  } else {
    // Reply code 0 means success and 5 means refused; the bound address is given as IPv4 (type 1),
    // all zeros.
    const uint8_t reply[10] = {5, static_cast<uint8_t>(granted ? 0 : 5), 0, 1, 0, 0, 0, 0, 0, 0};
    WriteAll(client, reply, sizeof reply);
  }
  if (!granted) return;
  // The shared stop fd lets the destructor end this relay as well as the accept loop.
  Relay(client, target, listener_.StopFd());
  close(target);
}

}  // namespace velora::testing
