// The store's change messages to the logged-on window: this program's changes
// with the local codes, other programs' with the remote ones, in commit
// order, as the folder's setting asks.
#include <vector>

#include "platform/ce/windows/windows.h"
#include "platform/pim/pim_store.h"
#include "tests/platform/pim/pim_fixture.h"
#include "tests/support/message_pump.h"

namespace {

using velora::testing::PimTest;

// One message the test window received, with its two parameters; the defaulted equality lets
// EXPECT_EQ compare whole vectors of them element by element.
struct Posted {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Posted&) const = default;
};

// A function-local static, so that Record, a plain window procedure with no test object, and the
// test body fill and read the same list; SetUp clears it so each setting starts empty.
std::vector<Posted>& Received() {
  static std::vector<Posted> received;
  return received;
}

LRESULT Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only codes from PIM_ITEM_CREATED_LOCAL to PIM_ITEM_CHANGED_REMOTE are kept, so the window's
  // own creation messages stay out of the list; a code the test expects outside that range would
  // never be recorded. Every message still goes on to DefWindowProcW.
  if (message >= pim::PIM_ITEM_CREATED_LOCAL && message <= pim::PIM_ITEM_CHANGED_REMOTE) {
    Received().push_back({message, wParam, lParam});
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The parameter is the value written to the contacts folder's PIMPR_FOLDERNOTIFICATIONS setting.
class ChangeFollowerTest : public PimTest, public ::testing::WithParamInterface<DWORD> {
 protected:
  // Replaces PimTest::SetUp because the logon here needs a window: the list is cleared, the class
  // registered and the window made before Logon receives its handle, and the folder's setting is
  // written only after logon.
  void SetUp() override {
    Received().clear();
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Record;
    windowClass.lpszClassName = u"ChangeFollowerTest";
    RegisterClassW(&windowClass);
    // A 1×1 window with no parent that only receives the store's messages.
    window_ = CreateWindowExW(0, u"ChangeFollowerTest", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    pim::ResetExchanges();
    ASSERT_EQ(pim::Application::Create(&application_), S_OK);
    ASSERT_EQ(application_->Logon(window_), S_OK);
    boost::intrusive_ptr<pim::Folder> folder;
    ASSERT_EQ(application_->GetDefaultFolder(pim::olFolderContacts, &folder), S_OK);
    const pim::CEPROPVAL setting{pim::PIMPR_FOLDERNOTIFICATIONS, 0, uint32_t{GetParam()}};
    ASSERT_EQ(folder->SetProps({&setting, 1}), S_OK);
  }
  // Logs off while the window still exists, then destroys it and unregisters the class so the next
  // parameter's SetUp can register the same class name again.
  void TearDown() override {
    application_->Logoff();
    DestroyWindow(window_);
    UnregisterClassW(u"ChangeFollowerTest", nullptr);
  }

  HWND window_ = nullptr;
};

TEST_P(ChangeFollowerTest, ChangesArriveInCommitOrderWithTheCodeOfWhoMadeThem) {
  // A second store on the same pim.db stands in for another program, so its changes should come
  // back with the remote codes.
  pim::PimStore other(device_.path());
  const int32_t local = AddContact({{pim::PIMPR_FIRST_NAME, 0, u"Ann"}});
  int32_t remote = 0;
  // With remote at 0 SaveItem creates a contact and writes its identifier back; the next call
  // passes that identifier and changes the same contact, which gives PIM_ITEM_CHANGED_REMOTE.
  ASSERT_EQ(other.SaveItem(&remote, pim::olFolderContacts, {{pim::PIMPR_FIRST_NAME, {u"Bo", {}, false}}}), S_OK);
  ASSERT_EQ(other.SaveItem(&remote, pim::olFolderContacts, {{pim::PIMPR_LAST_NAME, {u"Lee", {}, false}}}), S_OK);
  ASSERT_EQ(Open(local)->Delete(), S_OK);
  ASSERT_EQ(other.DeleteItem(remote), S_OK);
  // Another program's last change closes the run: the sentinel (every
  // setting here reports the remote changes).
  int32_t last = 0;
  ASSERT_EQ(other.SaveItem(&last, pim::olFolderContacts, {}), S_OK);
  // Pumps messages until the sentinel is the newest one recorded; since the messages are expected
  // in commit order, everything committed before it must already be in the list.
  ASSERT_TRUE(velora::testing::PumpUntil([&] {
    return !Received().empty() && Received().back() == Posted{pim::PIM_ITEM_CREATED_REMOTE, WPARAM(last), 10};
  }));
  std::vector<Posted> expected;
  // With both bits set six messages are expected; with PIMFOLDERNOTIFICATION_REMOTE alone the two
  // local ones drop out and four remain, in the same relative order.
  const bool localSeen = (GetParam() & pim::PIMFOLDERNOTIFICATION_LOCAL) != 0;
  if (localSeen) expected.push_back({pim::PIM_ITEM_CREATED_LOCAL, WPARAM(local), 10});
  expected.push_back({pim::PIM_ITEM_CREATED_REMOTE, WPARAM(remote), 10});
  expected.push_back({pim::PIM_ITEM_CHANGED_REMOTE, WPARAM(remote), 10});
  if (localSeen) expected.push_back({pim::PIM_ITEM_DELETED_LOCAL, WPARAM(local), 10});
  expected.push_back({pim::PIM_ITEM_DELETED_REMOTE, WPARAM(remote), 10});
  expected.push_back({pim::PIM_ITEM_CREATED_REMOTE, WPARAM(last), 10});
  // Exact vector equality, so an extra, duplicated or reordered message fails the test.
  EXPECT_EQ(Received(), expected);
}

// A local-only setting is not among the values because the sentinel is a remote change and the
// wait would never end.
INSTANTIATE_TEST_SUITE_P(Settings, ChangeFollowerTest,
                         ::testing::Values(pim::PIMFOLDERNOTIFICATION_LOCAL | pim::PIMFOLDERNOTIFICATION_REMOTE,
                                           pim::PIMFOLDERNOTIFICATION_REMOTE));

}  // namespace
