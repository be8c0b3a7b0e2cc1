// The libcurl transport against a loopback server the test starts, with
// every notification the transport delivers recorded in order.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/curl_http_transport.h"
#include "tests/support/device_fixture.h"
#include "tests/support/net/loopback_http_server.h"
#include "tests/support/test_deadline.h"

namespace velora::testing {

struct Heard {
  net::HttpHandle handle;
  uint32_t notification;
  net::AsyncResult result;
  std::vector<uint8_t> information;
  std::thread::id thread;  // the one that delivered it
};

class HttpTransportTest : public DeviceTest {
 protected:
  HttpTransportTest() : transport_(net::MakeCurlHttpTransport()) {}

  // A root with the recording callback, direct unless a proxy is given.
  net::HttpHandle OpenRoot(const std::optional<std::u16string>& proxy = std::nullopt) {
    const net::HttpHandle root = transport_->Open(proxy);
    transport_->SetStatusCallback(root,
                                  [this](net::HttpHandle handle,
                                         uint32_t notification,
                                         net::AsyncResult result,
                                         std::span<const uint8_t>
                                             information) {
                                    std::lock_guard lock(mutex_);
                                    heard_.push_back(Heard{handle,
                                                           notification,
                                                           result,
                                                           std::vector<uint8_t>(information.begin(), information.end()),
                                                           std::this_thread::get_id()});
                                    changed_.notify_all();
                                  });
    return root;
  }

  // A request sent to 127.0.0.1 (or `host`) on `port`.
  net::HttpHandle Send(int port, const std::u16string& path, const std::u16string& verb = u"GET", uint32_t flags = 0,
                       uint32_t timeoutMs = 60000, const std::u16string& host = u"127.0.0.1") {
    return SendWith(port, path, verb, flags, timeoutMs, u"", "", host);
  }

  // The same with the program's header lines ("Name: value\r\n" each) and a body.
  net::HttpHandle SendWith(int port, const std::u16string& path, const std::u16string& verb, uint32_t flags,
                           uint32_t timeoutMs, const std::u16string& headers, const std::string& body,
                           const std::u16string& host = u"127.0.0.1") {
    const net::HttpHandle root = OpenRoot();
    const net::HttpHandle connection = transport_->Connect(root, host, static_cast<uint16_t>(port), u"", u"");
    const net::HttpHandle request = transport_->OpenRequest(connection, verb, path, u"", flags);
    EXPECT_NE(request, 0u);
    transport_->SetReceiveTimeout(request, timeoutMs);
    if (!headers.empty()) {
      EXPECT_TRUE(transport_->AddHeaders(request, headers, net::kAddHeaderAdd));
    }
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(body.data()), body.size());
    EXPECT_EQ(transport_->Send(request, bytes), net::kErrorIoPending);
    return request;
  }

  // The notifications of one handle so far.
  std::vector<uint32_t> NotificationsOf(net::HttpHandle handle) {
    std::lock_guard lock(mutex_);
    std::vector<uint32_t> notifications;
    for (const Heard& heard : heard_) {
      if (heard.handle == handle) notifications.push_back(heard.notification);
    }
    return notifications;
  }

  // Everything the handle heard so far, in order.
  std::vector<Heard> HeardOf(net::HttpHandle handle) {
    std::lock_guard lock(mutex_);
    std::vector<Heard> heard;
    for (const Heard& each : heard_) {
      if (each.handle == handle) heard.push_back(each);
    }
    return heard;
  }

  // The threads that delivered the handle's notifications.
  std::set<std::thread::id> DeliveringThreads(net::HttpHandle handle) {
    std::lock_guard lock(mutex_);
    std::set<std::thread::id> threads;
    for (const Heard& heard : heard_) {
      if (heard.handle == handle) threads.insert(heard.thread);
    }
    return threads;
  }

  // Waits until the handle has heard `count` of the notification; answers
  // the last one's result.
  std::optional<net::AsyncResult> WaitFor(net::HttpHandle handle, uint32_t notification, size_t count = 1) {
    std::unique_lock lock(mutex_);
    std::optional<net::AsyncResult> last;
    changed_.wait_for(lock, TestDeadline(), [&] {
      size_t seen = 0;
      for (const Heard& heard : heard_) {
        if (heard.handle == handle && heard.notification == notification) {
          ++seen;
          if (seen == count) last = heard.result;
        }
      }
      return seen >= count;
    });
    return last;
  }

  struct Body {
    std::string bytes;
    uint32_t error = 0;  // what ended the reading: 0 at the end of the body
  };

  // Reads until the end of the body or an error, waiting for notification
  // 100 after each pending read.
  Body ReadAll(net::HttpHandle request, uint32_t chunk = 576) {
    Body body;
    size_t completions = 1;
    std::vector<uint8_t> buffer(chunk);
    for (;;) {
      uint32_t read = 0;
      const uint32_t answer = transport_->Read(request, buffer.data(), chunk, &read);
      if (answer == 0 && read > 0) {
        body.bytes.append(reinterpret_cast<const char*>(buffer.data()), read);
        continue;
      }
      if (answer == net::kErrorIoPending) {
        if (!WaitFor(request, net::kNotifyRequestComplete, ++completions)) {
          body.error = net::kErrorTimeout;
          return body;
        }
        continue;
      }
      body.error = answer;
      return body;
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Heard> heard_;
  // Last, so that it ends (and delivers nothing more) before the record.
  std::unique_ptr<net::HttpTransport> transport_;
};

}  // namespace velora::testing
