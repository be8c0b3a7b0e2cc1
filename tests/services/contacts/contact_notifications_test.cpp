// The store's events: every change of the phone's contacts, this program's
// and other programs', reaches them on the UI thread through the store's
// window, once, in commit order.
#include <thread>
#include <vector>

#include "foundation/strings/bstring.h"
#include "platform/pim/pim_types.h"
#include "tests/services/contacts/contacts_fixture.h"
#include "tests/support/message_pump.h"
#include "tests/support/process.h"

namespace {

using velora::testing::ContactsTest;
using velora::testing::LogLine;
using velora::testing::PumpUntil;
using namespace Velora::services::contacts;

// kind is the handler's letter and oid the identifier of the contact the event names.
struct Fired {
  char kind;  // 'c'reated, 'h'anged, 'd'eleted
  int32_t oid;
  bool operator==(const Fired&) const = default;
};

class ContactNotificationTest : public ContactsTest {
 protected:
  // Current() is set before the handlers are connected, so the static handlers never see an
  // earlier fixture's pointer.
  void SetUp() override {
    ContactsTest::SetUp();
    Current() = this;
    store_->OnContactCreated.Connect(&ContactNotificationTest::Created);
    store_->OnContactChanged.Connect(&ContactNotificationTest::Changed);
    store_->OnContactDeleted.Connect(&ContactNotificationTest::Deleted);
  }

  // Only the latest event is compared, so WaitFor returns once the awaited event is the newest one
  // recorded, not merely somewhere in the list.
  bool Seen(Fired event) { return !fired_.empty() && fired_.back() == event; }
  bool WaitFor(Fired event) {
    // Events come through the store's window on this thread, so none are delivered unless messages
    // are pumped here.
    return PumpUntil([&] { return Seen(event); });
  }

  // Keeps the store's notification lines in the order they were logged and drops every other line.
  std::vector<std::u16string> NotificationLines() {
    std::vector<std::u16string> lines;
    for (const LogLine& line : log_.Lines()) {
      if (line.text.starts_with(u"Contact notification ")) lines.push_back(line.text);
    }
    return lines;
  }

  // Runs velora-device as a separate process on the same device folder, so its changes come from
  // another program.
  int Device(std::vector<std::string> words) {
    words.insert(words.begin(), {velora::testing::ProgramPath("velora-device"), "--device", device_.path().string()});
    return velora::testing::RunProgram(words).exitCode;
  }

  std::vector<Fired> fired_;
  std::vector<Velora::string> firstNames_;
  bool offThread_ = false;

 private:
  // Function-local static holding the running fixture; the handlers are static functions with no
  // object, so they reach it through this.
  static ContactNotificationTest*& Current() {
    static ContactNotificationTest* current = nullptr;
    return current;
  }
  void Record(char kind, int32_t oid) {
    // Sticky: one event on any thread but the test's keeps it true for the rest of the test.
    offThread_ |= std::this_thread::get_id() != testThread_;
    fired_.push_back({kind, oid});
  }
  // The first name is read while the event runs, so the test sees the contact as it was at that
  // change.
  static void Created(PoomContact* contact) {
    Current()->firstNames_.push_back(contact->GetFirstName().value);
    Current()->Record('c', contact->GetItem()->GetOid());
  }
  static void Changed(PoomContact* contact) {
    Current()->firstNames_.push_back(contact->GetFirstName().value);
    Current()->Record('h', contact->GetItem()->GetOid());
  }
  static void Deleted(int32_t oid) { Current()->Record('d', oid); }

  // Set when the fixture is constructed, on the thread that runs the test body.
  std::thread::id testThread_ = std::this_thread::get_id();
};

TEST_F(ContactNotificationTest, AnotherProgramsChangesFireOnceWithTheRemoteCodes) {
  // Each command waits for its event before the next runs, which is what lets the final list check
  // commit order.
  ASSERT_EQ(Device({"contact", "add", "FirstName=Ann"}), 0);
  ASSERT_TRUE(WaitFor({'c', 1}));
  ASSERT_EQ(Device({"contact", "set", "1", "FirstName=Bo"}), 0);
  ASSERT_TRUE(WaitFor({'h', 1}));
  ASSERT_EQ(Device({"contact", "delete", "1"}), 0);
  ASSERT_TRUE(WaitFor({'d', 1}));
  EXPECT_EQ(fired_, (std::vector<Fired>{{'c', 1}, {'h', 1}, {'d', 1}}));
  // Only created and changed carry a contact, so two names are recorded for three events.
  EXPECT_EQ(firstNames_, (std::vector<Velora::string>{u"Ann", u"Bo"}));
  EXPECT_FALSE(offThread_);
  EXPECT_EQ(NotificationLines(),
            (std::vector<std::u16string>{u"Contact notification 0x8105 for 1\n",
                                         u"Contact notification 0x8107 for 1\n",
                                         u"Contact notification 0x8106 for 1\n"}));
}

TEST_F(ContactNotificationTest, ThisProgramsChangesFireWithTheLocalCodes) {
  const auto contact = Stored({Text(FirstName, u"Ann")});
  ASSERT_TRUE(WaitFor({'c', 1}));
  contact->SetFirstName(u"Bo");
  ASSERT_TRUE(WaitFor({'h', 1}));
  ASSERT_EQ(store_->Delete(contact.get()), Velora::database::DatabaseOperationResult::Success);
  ASSERT_TRUE(WaitFor({'d', 1}));
  EXPECT_EQ(fired_, (std::vector<Fired>{{'c', 1}, {'h', 1}, {'d', 1}}));
  EXPECT_EQ(NotificationLines(),
            (std::vector<std::u16string>{u"Contact notification 0x8100 for 1\n",
                                         u"Contact notification 0x8102 for 1\n",
                                         u"Contact notification 0x8101 for 1\n"}));
}

// One raw window message, posted to the store's window as a message from the store would be.
struct Message {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Worked trace: the lParam 11 and 0 messages are neither logged nor fired; of those with lParam
// 10, created 999 and changed 999 are logged but fire nothing since there is no contact 999,
// changed with a high word in wParam still names contact 1 and fires, and deleted 999 fires with
// only the number.
TEST_F(ContactNotificationTest, OnlyContactsFolderMessagesFireAndOnlyDeletedWithoutAContact) {
  Stored({Text(FirstName, u"Ann")});
  ASSERT_TRUE(WaitFor({'c', 1}));
  // The store's window is found by its class name; the test needs the store constructed for it to
  // exist.
  const HWND window = FindWindowW(u"CONTACT_DATABASE_POOM", nullptr);
  ASSERT_NE(window, nullptr);
  const std::vector<Message> messages = {
      {pim::PIM_ITEM_CREATED_REMOTE, 1, 11},
      {pim::PIM_ITEM_CHANGED_REMOTE, 1, 0},
      {pim::PIM_ITEM_DELETED_LOCAL, 1, 11},
      {pim::PIM_ITEM_CREATED_LOCAL, 999, 10},
      {pim::PIM_ITEM_CHANGED_REMOTE, 999, 10},
      // The identifier is wParam's low 32 bits.
      {pim::PIM_ITEM_CHANGED_LOCAL, (WPARAM{1} << 32) | 1, 10},
      {pim::PIM_ITEM_DELETED_REMOTE, 999, 10},
  };
  // Posting only queues; the messages are handled in order while WaitFor pumps, and deleted 999 is
  // posted last, so all earlier ones are done when it is seen.
  for (const Message& m : messages) ASSERT_TRUE(PostMessageW(window, m.message, m.wParam, m.lParam));
  ASSERT_TRUE(WaitFor({'d', 999}));
  EXPECT_EQ(fired_, (std::vector<Fired>{{'c', 1}, {'h', 1}, {'d', 999}}));
  EXPECT_EQ(NotificationLines(),
            (std::vector<std::u16string>{u"Contact notification 0x8100 for 1\n",
                                         u"Contact notification 0x8100 for 999\n",
                                         u"Contact notification 0x8107 for 999\n",
                                         u"Contact notification 0x8102 for 1\n",
                                         u"Contact notification 0x8106 for 999\n"}));
}

}  // namespace
