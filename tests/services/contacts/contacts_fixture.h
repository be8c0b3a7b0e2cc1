// The contact store opened on a fresh device root, its "Contacts" lines
// captured, and the exchanges with the store counted from zero.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/pim/pim_faults.h"
#include "services/contacts/contacts_log.h"
#include "services/contacts/poom_database.h"
#include "tests/support/device_fixture.h"
#include "tests/support/foundation/log_capture.h"

namespace velora::testing {

namespace contacts = Velora::services::contacts;

class ContactsTest : public DeviceTest {
 protected:
  void SetUp() override {
    contacts::SetContactsLog(log_.Channel(u"Contacts"));
    store_ = contacts::PoomDatabase::Instance();
    pim::ResetExchanges();
  }
  void TearDown() override {
    contacts::PoomDatabase::DestroyInstance();
    contacts::SetContactsLog(nullptr);
    pim::ResetExchanges();
    MSG leftover;
    while (PeekMessageW(&leftover, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  // A new contact with these properties, stored through the store's Insert.
  boost::intrusive_ptr<contacts::PoomContact> Stored(std::initializer_list<contacts::ContactProperty> values) {
    boost::intrusive_ptr<contacts::PoomContact> contact(new contacts::PoomContact(nullptr));
    std::vector<contacts::ContactProperty> copies(values);
    contacts::ContactPropertyCollection batch;
    for (auto& value : copies) batch.AddProperty(&value);
    // Written into the cache as modified: without an item the commit fails.
    contact->SetProps(&batch);
    EXPECT_EQ(store_->Insert(contact.get()), Velora::database::DatabaseOperationResult::Success);
    return contact;
  }

  // The same contact as a fresh object, with nothing cached.
  boost::intrusive_ptr<contacts::PoomContact> Fresh(contacts::PoomContact& contact) {
    return store_->GetContactByID(contact.GetIDForLua());
  }

  static contacts::ContactProperty Text(contacts::ContactPropertyID id, const char16_t* text) {
    contacts::ContactProperty property(id);
    property.SetString(text);
    return property;
  }

  LogCapture log_;
  contacts::PoomDatabase* store_ = nullptr;
};

}  // namespace velora::testing
