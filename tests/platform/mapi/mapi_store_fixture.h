// A logged-on session on a fresh device root with the stores "SMS" and
// "Work", opened the way a store's user opens them: by the stores table.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/mapi/mapi.h"
#include "tests/support/device_fixture.h"

namespace mapi::testing {

// The store of that display name, opened by `session`; null when none.
boost::intrusive_ptr<IMsgStore> OpenStoreNamed(MapiSession& session, const std::u16string& name);
boost::intrusive_ptr<IMAPIFolder> OpenFolder(IMsgStore& store, ULONG folderTag);
// A message in `folder` with the subject and sender name given.
boost::intrusive_ptr<IMessage> NewMessage(IMAPIFolder& folder, const std::u16string& subject,
                                          const std::u16string& sender = u"");
EntryId EntryIdOf(IMessage& message);

class MapiStoreTest : public velora::testing::DeviceTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::unique_ptr<MapiSession> session_;
  boost::intrusive_ptr<IMsgStore> sms_;
  boost::intrusive_ptr<IMAPIFolder> inbox_;
};

}  // namespace mapi::testing
