/*
 * Tests device power on the backlight and the records RequestPowerNotifications puts in a message
 * queue. The backlight's state lives in the registry's DeviceStates key, which the tests also edit
 * directly, and SetDevicePower changes it. A change that crosses between on (D0, D1) and off (D2
 * to D4) puts one POWER_BROADCAST record in each queue whose request takes PBT_TRANSITION.
 * PowerQueue owns a queue and its request. Next decodes one record into a Broadcast or returns the
 * read error tagged with 0xE0000000.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/ce/kernel/msg_queue.h"
#include "platform/ce/kernel/named_mutex.h"
#include "platform/ce/kernel/power.h"
#include "platform/ce/last_error.h"
#include "platform/ce/registry/registry.h"
#include "tests/support/device_fixture.h"
#include "tests/support/test_deadline.h"

namespace {

// What a queue reader makes of one message.
struct Broadcast {
  // Message from the record, or the tagged read error when the read failed.
  DWORD message = 0;
  DWORD flags = 0;
  // The record's Length: bytes of the state name after the header, its terminator included.
  DWORD length = 0;
  std::u16string state;
  // Byte count of the whole record as read, header and name together.
  DWORD bytes = 0;
};

// A notification queue with its request, as the shell sets it up.
class PowerQueue {
 public:
  // The default 276-byte message limit matches the buffer Next reads into.
  explicit PowerQueue(DWORD mask = POWER_NOTIFY_ALL, DWORD maxMessage = 276) {
    const MSGQUEUEOPTIONS options{sizeof(MSGQUEUEOPTIONS), 0, 0, maxMessage, TRUE};
    queue_ = CreateMsgQueue(nullptr, &options);
    // The request is null when the queue is not a queue or the mask is refused; the destructor
    // stops and closes only what is non-null.
    request_ = RequestPowerNotifications(queue_, mask);
  }
  ~PowerQueue() {
    if (request_ != nullptr) StopPowerNotifications(request_);
    if (queue_ != nullptr) CloseMsgQueue(queue_);
  }
  PowerQueue(const PowerQueue&) = delete;
  PowerQueue& operator=(const PowerQueue&) = delete;

  HANDLE queue() const { return queue_; }
  HANDLE request() const { return request_; }
  void Stop() {
    StopPowerNotifications(request_);
    // Cleared so the destructor does not stop the same request a second time.
    request_ = nullptr;
  }

  // The next record; the error in `message` when the read fails.
  Broadcast Next(DWORD timeout = velora::testing::TestDeadlineMs()) {
    BYTE buffer[276] = {};
    Broadcast b;
    if (!ReadMsgQueue(queue_, buffer, sizeof buffer, &b.bytes, timeout, nullptr)) {
      // The 0xE0000000 tag keeps a read error apart from the PBT_ message values; kTimedOut is
      // this tag on ERROR_TIMEOUT.
      b.message = 0xE0000000u | GetLastError();
      return b;
    }
    const auto* record = reinterpret_cast<const POWER_BROADCAST*>(buffer);
    b.message = record->Message;
    b.flags = record->Flags;
    b.length = record->Length;
    // Length counts bytes, so 26 bytes give 13 char16_t: "backlightoff" and its terminating null,
    // copied from just past the header.
    std::u16string name(record->Length / sizeof(char16_t), u'\0');
    std::memcpy(name.data(), buffer + kPowerBroadcastHeaderSize, name.size() * sizeof(char16_t));
    b.state = name;
    return b;
  }

 private:
  HANDLE queue_ = nullptr;
  HANDLE request_ = nullptr;
};

constexpr DWORD kTimedOut = 0xE0000000u | ERROR_TIMEOUT;

CEDEVICE_POWER_STATE Backlight() {
  CEDEVICE_POWER_STATE state = PwrDeviceUnspecified;
  EXPECT_EQ(GetDevicePower(ce::kBacklightDevice, POWER_NAME, &state), static_cast<DWORD>(ERROR_SUCCESS));
  return state;
}

DWORD SetBacklight(CEDEVICE_POWER_STATE state) { return SetDevicePower(u"BKL1:", POWER_NAME, state); }

class PowerTest : public velora::testing::DeviceTest {};

TEST_F(PowerTest, BacklightStartsOnAndReadsBackEachState) {
  EXPECT_EQ(Backlight(), D0);
  // Each state D0 to D4, set in mixed order, reads back as set.
  for (const auto state : {D3, D1, D4, D2, D0}) {
    ASSERT_EQ(SetBacklight(state), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(Backlight(), state);
  }
  // The device is looked up by name without regard to case.
  CEDEVICE_POWER_STATE state = PwrDeviceUnspecified;
  ASSERT_EQ(SetDevicePower(u"bkl1:", POWER_NAME, D2), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(GetDevicePower(u"Bkl1:", POWER_NAME, &state), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(state, D2);
}

TEST_F(PowerTest, QueueHearsTheBacklightGoOffAndOn) {
  PowerQueue power;
  ASSERT_NE(power.request(), nullptr);
  // Nothing is queued before the first change.
  EXPECT_EQ(power.Next(0).message, kTimedOut);

  ASSERT_EQ(SetBacklight(D4), static_cast<DWORD>(ERROR_SUCCESS));
  const Broadcast off = power.Next();
  EXPECT_EQ(off.message, PBT_TRANSITION);
  // Going off is flagged POWER_STATE_IDLE, coming back on is flagged POWER_STATE_ON with
  // POWER_STATE_BACKLIGHTON.
  EXPECT_EQ(off.flags, POWER_STATE_IDLE);
  EXPECT_EQ(off.state, std::u16string(u"backlightoff", 13));
  EXPECT_EQ(off.length, 26u);
  EXPECT_EQ(off.bytes, kPowerBroadcastHeaderSize + 26);
  EXPECT_EQ(Backlight(), D4);

  ASSERT_EQ(SetBacklight(D0), static_cast<DWORD>(ERROR_SUCCESS));
  const Broadcast on = power.Next();
  EXPECT_EQ(on.message, PBT_TRANSITION);
  EXPECT_EQ(on.flags, POWER_STATE_ON | POWER_STATE_BACKLIGHTON);
  EXPECT_EQ(on.state, std::u16string(u"on", 3));
  EXPECT_EQ(Backlight(), D0);
}

TEST_F(PowerTest, OnlyACrossingBetweenOnAndOffIsATransition) {
  PowerQueue power;
  // D1 is still on, D2 and D3 are both off: only the first D2 and the D0 cross.
  for (const auto state : {D1, D2, D3, D3, D0}) ASSERT_EQ(SetBacklight(state), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(power.Next().state, std::u16string(u"backlightoff", 13));
  EXPECT_EQ(power.Next().state, std::u16string(u"on", 3));
  // A later change proves that nothing else was queued before it.
  ASSERT_EQ(SetBacklight(D4), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(power.Next().state, std::u16string(u"backlightoff", 13));
}

TEST_F(PowerTest, BacklightValueDeletedMeansOn) {
  ASSERT_EQ(SetBacklight(D4), static_cast<DWORD>(ERROR_SUCCESS));
  PowerQueue power;
  // Deleting the whole key drops the stored D4: the backlight then reads as D0, and the queue
  // hears the change to on.
  ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"System\\CurrentControlSet\\Control\\Power\\DeviceStates"),
            ERROR_SUCCESS);
  EXPECT_EQ(power.Next().state, std::u16string(u"on", 3));
  EXPECT_EQ(Backlight(), D0);
}

TEST_F(PowerTest, SmallQueueGetsTheRecordCutToFit) {
  // The shell's own queue takes messages of 16 bytes.
  PowerQueue power(POWER_NOTIFY_ALL, 16);
  ASSERT_EQ(SetBacklight(D3), static_cast<DWORD>(ERROR_SUCCESS));
  const Broadcast off = power.Next();
  // The record is cut to the queue's 16 bytes. With a header of 12 bytes (26 + header in the test
  // above), 4 bytes are left for the name, which becomes "b" and a terminating null.
  EXPECT_EQ(off.bytes, 16u);
  EXPECT_EQ(off.message, PBT_TRANSITION);
  EXPECT_EQ(off.flags, POWER_STATE_IDLE);
  EXPECT_EQ(off.length, 4u);
  EXPECT_EQ(off.state, std::u16string(u"b", 2));
}

TEST_F(PowerTest, RequestsGetOnlyTheTypesTheyAskFor) {
  // transitions takes only PBT_TRANSITION, while resumes asks only for other types, so both
  // backlight changes leave its queue empty.
  PowerQueue transitions(PBT_TRANSITION);
  PowerQueue resumes(PBT_RESUME | PBT_POWERSTATUSCHANGE);
  ASSERT_EQ(SetBacklight(D4), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(transitions.Next().message, PBT_TRANSITION);
  // The second change is delivered after the whole first one.
  ASSERT_EQ(SetBacklight(D0), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(transitions.Next().message, PBT_TRANSITION);
  EXPECT_EQ(resumes.Next(0).message, kTimedOut);
}

TEST_F(PowerTest, StoppedOrClosedQueuesHearNothingMore) {
  PowerQueue stopped;
  PowerQueue closed;
  PowerQueue witness;
  // One queue loses its request, another loses the queue under its request; witness proves the
  // change was still sent.
  stopped.Stop();
  ASSERT_TRUE(CloseMsgQueue(closed.queue()));
  ASSERT_EQ(SetBacklight(D4), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(witness.Next().message, PBT_TRANSITION);
  EXPECT_EQ(stopped.Next(0).message, kTimedOut);
  // The request of a closed queue can still be stopped.
  EXPECT_EQ(StopPowerNotifications(closed.request()), static_cast<DWORD>(ERROR_SUCCESS));
}

TEST_F(PowerTest, NotificationsStartAgainAfterTheLastRequestStopped) {
  {
    PowerQueue first;
    ASSERT_EQ(SetBacklight(D4), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_EQ(first.Next().message, PBT_TRANSITION);
  }
  // A fresh request after all earlier ones stopped still hears the next crossing.
  PowerQueue second;
  ASSERT_EQ(SetBacklight(D0), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(second.Next().state, std::u16string(u"on", 3));
}

TEST_F(PowerTest, BadRequestsAreRefused) {
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
  SetLastError(0);
  // A mutex is no message queue, and no request handle either.
  EXPECT_EQ(RequestPowerNotifications(mutex, POWER_NOTIFY_ALL), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(StopPowerNotifications(mutex), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseHandle(mutex);

  const MSGQUEUEOPTIONS options{sizeof(MSGQUEUEOPTIONS), 0, 0, 16, TRUE};
  const HANDLE queue = CreateMsgQueue(nullptr, &options);
  SetLastError(0);
  // A mask of 0 asks for nothing and is refused.
  EXPECT_EQ(RequestPowerNotifications(queue, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A queue handle is not the request handle RequestPowerNotifications returns.
  EXPECT_EQ(StopPowerNotifications(queue), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseMsgQueue(queue);
}

TEST_F(PowerTest, DeviceCallsRefuseWhatTheyCannotServe) {
  CEDEVICE_POWER_STATE state = D0;
  struct Case {
    const char* what;
    const void* device;
    DWORD flags;
    CEDEVICE_POWER_STATE set;
    DWORD error;
  };
  // An unknown device is not found, while flags without POWER_NAME and a null device are bad
  // parameters, both for reading and for setting.
  const Case cases[] = {
      {"unknown device", u"BKL2:", POWER_NAME, D0, ERROR_FILE_NOT_FOUND},
      {"not by name", u"BKL1:", 0, D0, ERROR_INVALID_PARAMETER},
      {"no device", nullptr, POWER_NAME, D0, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetDevicePower(c.device, c.flags, &state), c.error) << c.what;
    EXPECT_EQ(SetDevicePower(c.device, c.flags, c.set), c.error) << c.what;
  }
  // The values on either side of D0 to D4 are no state to set.
  for (const auto bad : {PwrDeviceUnspecified, PwrDeviceMaximum}) {
    EXPECT_EQ(SetDevicePower(u"BKL1:", POWER_NAME, bad), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  EXPECT_EQ(GetDevicePower(u"BKL1:", POWER_NAME, nullptr), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(PowerTest, StoredStateThatIsNoDeviceStateIsInvalidData) {
  const char16_t* key = u"System\\CurrentControlSet\\Control\\Power\\DeviceStates";
  CEDEVICE_POWER_STATE state = D0;
  // A stored 9, outside D0 to D4, and a string value both read back as ERROR_INVALID_DATA.
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, key, u"BKL1:", 9), S_OK);
  EXPECT_EQ(GetDevicePower(u"BKL1:", POWER_NAME, &state), static_cast<DWORD>(ERROR_INVALID_DATA));
  ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, key, u"BKL1:", u"off"), S_OK);
  EXPECT_EQ(GetDevicePower(u"BKL1:", POWER_NAME, &state), static_cast<DWORD>(ERROR_INVALID_DATA));
}

TEST_F(PowerTest, StoredStateThatIsNoDeviceStateCountsAsOnAtTheStart) {
  const char16_t* key = u"System\\CurrentControlSet\\Control\\Power\\DeviceStates";
  // A bad stored value at the time of the request counts as on, so going to D4 is a transition
  // off.
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, key, u"BKL1:", 9), S_OK);
  PowerQueue power;
  ASSERT_NE(power.request(), nullptr);
  ASSERT_EQ(SetBacklight(D4), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(power.Next().state, std::u16string(u"backlightoff", 13));
}

TEST_F(PowerTest, StoredStateThatIsNoDeviceStateIsNoTransition) {
  ASSERT_EQ(SetBacklight(D4), static_cast<DWORD>(ERROR_SUCCESS));
  PowerQueue power;
  const char16_t* key = u"System\\CurrentControlSet\\Control\\Power\\DeviceStates";
  // Both stored values are no device state, so what notifications take as current stays the D4 set
  // before the request.
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, key, u"BKL1:", 9), S_OK);
  ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, key, u"BKL1:", u"on"), S_OK);
  // Still off as far as notifications go: D3 is no change, D0 is the one transition.
  ASSERT_EQ(SetBacklight(D3), static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_EQ(SetBacklight(D0), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(power.Next().state, std::u16string(u"on", 3));
  // The D3 made no record, so after the one record for D0 the queue is empty.
  EXPECT_EQ(power.Next(0).message, kTimedOut);
}

}  // namespace
