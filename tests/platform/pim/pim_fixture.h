// A logged-on contact store on a fresh device root, and a second store on the
// same pim.db standing in for another program of the phone.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/ce/errors.h"
#include "platform/pim/pim_application.h"
#include "platform/pim/pim_faults.h"
#include "platform/pim/pim_item.h"
#include "tests/support/device_fixture.h"

namespace velora::testing {

class PimTest : public DeviceTest {
 protected:
  void SetUp() override {
    pim::ResetExchanges();
    ASSERT_EQ(pim::Application::Create(&application_), S_OK);
    ASSERT_EQ(application_->Logon(nullptr), S_OK);
  }
  void TearDown() override { pim::ResetExchanges(); }

  // A stored contact with these values; its identifier.
  int32_t AddContact(std::vector<pim::CEPROPVAL> values) {
    boost::intrusive_ptr<pim::Item> item;
    EXPECT_EQ(application_->CreateItem(pim::olContactItem, &item), S_OK);
    EXPECT_EQ(item->SetProps(values), S_OK);
    EXPECT_EQ(item->Save(), S_OK);
    return item->GetOid();
  }

  boost::intrusive_ptr<pim::Item> Open(int32_t oid) {
    boost::intrusive_ptr<pim::Item> item;
    EXPECT_EQ(application_->GetItemFromOid(oid, &item), S_OK);
    return item;
  }

  boost::intrusive_ptr<pim::Application> application_;
};

}  // namespace velora::testing
