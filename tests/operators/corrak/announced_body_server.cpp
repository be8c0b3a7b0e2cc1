/*
 * Serves HTTP/1.1 on a loopback listener for tests. The acceptor thread takes each connection and
 * starts a thread that runs Serve on it. Serve reads a head up to its blank line, then exactly the
 * body bytes its Content-Length announces, calls the test's answer function and sends back the
 * bytes it returns. Leftover bytes stay buffered, so one connection can carry several requests in
 * turn. Every answered request is recorded under mutex_, which also guards the list of connection
 * threads, so Answered can copy the records from the test's thread.
 */
#include "tests/operators/corrak/announced_body_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <sstream>

namespace velora::testing {
namespace {

// Lowers each character through unsigned char, because std::tolower only takes values an unsigned
// char can hold. For example, "Content-Length" becomes "content-length", the form Request::Header
// looks up.
std::string Lower(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The request line and header lines of a head ending in its blank line.
AnnouncedBodyServer::Request ParseHead(const std::string& head) {
  AnnouncedBodyServer::Request request;
  std::istringstream lines(head);
  std::string line;
  std::getline(lines, line);
  // The first two words of the request line become the method and target; the protocol version is
  // read past and dropped, and a blank first line leaves both empty.
  std::istringstream(line) >> request.method >> request.target;
  while (std::getline(lines, line)) {
    // std::getline drops only the newline, so the carriage return of each CRLF line ending is
    // removed here before the value is cut.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t colon = line.find(':');
    // Lines with no colon, such as the head's empty last line, are ignored.
    if (colon == std::string::npos) continue;
    // Only spaces right after the colon are skipped: "Content-Length:  18" gives "18", while
    // trailing spaces stay. A header that repeats keeps its last value.
    const size_t value = line.find_first_not_of(' ', colon + 1);
    request.headers[Lower(line.substr(0, colon))] = value == std::string::npos ? "" : line.substr(value);
  }
  return request;
}

}  // namespace

std::string HttpResponse(const std::string& status, const std::string& headers, const std::string& body) {
  // Content-Length is counted from the body, and each line in headers must already end in CRLF.
  // For example, status "200 OK" with body "welcome" ends in a "Content-Length: 7" line, the blank
  // line and then "welcome".
  return "HTTP/1.1 " + status + "\r\n" + headers + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// acceptor_ is declared last, so the answer, the listener, the mutex and the vectors are all
// constructed before the thread that uses them starts.
AnnouncedBodyServer::AnnouncedBodyServer(Answer answer) : answer_(std::move(answer)), acceptor_([this] { Accept(); }) {}

AnnouncedBodyServer::~AnnouncedBodyServer() {
  // The listener is stopped before any join, because the acceptor and each connection thread
  // otherwise stay blocked waiting on it or on a client.
  listener_.Stop();
  acceptor_.join();
  std::vector<std::thread> connections;
  {
    std::lock_guard lock(mutex_);
    // The threads are swapped out under the lock and joined outside it, so a connection thread
    // that still needs mutex_ to record its request can finish.
    connections.swap(connections_);
  }
  for (std::thread& connection : connections) connection.join();
}

std::vector<AnnouncedBodyServer::Request> AnnouncedBodyServer::Answered() {
  std::lock_guard lock(mutex_);
  return answered_;
}

void AnnouncedBodyServer::Accept() {
  // Each accepted descriptor gets its own thread; a negative result from Accept ends the loop.
  for (int client = listener_.Accept(); client >= 0; client = listener_.Accept()) {
    std::lock_guard lock(mutex_);
    connections_.emplace_back([this, client] { Serve(client); });
  }
}

bool AnnouncedBodyServer::ReadMore(int client, std::string& into) {
  pollfd fds[2] = {{client, POLLIN, 0}, {listener_.StopFd(), POLLIN, 0}};
  // Waits with no time limit for the client's data or the stop descriptor. Any event on the stop
  // descriptor ends the connection even when data is ready, and so does a failed poll.
  if (poll(fds, 2, -1) <= 0 || fds[1].revents != 0) return false;
  char buffer[4096];
  const ssize_t got = read(client, buffer, sizeof buffer);
  // Zero means the client closed its side and a negative count is a read error; either one ends
  // the connection.
  if (got <= 0) return false;
  into.append(buffer, static_cast<size_t>(got));
  return true;
}

void AnnouncedBodyServer::Serve(int client) {
  std::string received;
  for (;;) {
    size_t end = received.find("\r\n\r\n");
    while (end == std::string::npos) {
      if (!ReadMore(client, received)) {
        close(client);
        return;
      }
      end = received.find("\r\n\r\n");
    }
    // The head passed on keeps the last header line's CRLF but not the blank line. The erase also
    // drops the blank line, leaving only the bytes after the head.
    Request request = ParseHead(received.substr(0, end + 2));
    received.erase(0, end + 4);
    const std::string announced = request.Header("content-length");
    // A missing header means no body: a GET without Content-Length gives 0 here, while
    // "content-length: 18" waits for 18 body bytes before answering.
    const size_t length = announced == "(none)" ? 0 : std::stoul(announced);
    // The body as announced, however long the client takes to send it.
    while (received.size() < length) {
      if (!ReadMore(client, received)) {
        close(client);
        return;
      }
    }
    request.body = received.substr(0, length);
    // Bytes beyond the announced body stay in received and begin the next request on this
    // connection.
    received.erase(0, length);
    const std::string response = answer_(request);
    {
      std::lock_guard lock(mutex_);
      // The request is recorded before its response is sent, so by the time a client has read the
      // answer, Answered already lists it.
      answered_.push_back(request);
    }
    // A client that went away must not end the test's process.
    (void)!send(client, response.data(), response.size(), MSG_NOSIGNAL);
  }
}

}  // namespace velora::testing
