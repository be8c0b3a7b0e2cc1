// The object model of the phone's contact store, as the contacts service
// calls it: the logged-on application, the contacts folder, items and their
// property streams. Objects are shared through boost::intrusive_ptr; every
// call answers an HRESULT, as on the phone.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include <boost/intrusive_ptr.hpp>
#include <boost/smart_ptr/intrusive_ref_counter.hpp>

#include "platform/ce/types.h"
#include "platform/pim/pim_types.h"

namespace pim {

class ChangeFollower;
class Item;
class ItemCollection;
class PimStore;

// The contacts folder. Its one setting, PIMPR_FOLDERNOTIFICATIONS, picks the
// changes that reach the window that logged on.
class Folder : public boost::intrusive_ref_counter<Folder> {
 public:
  explicit Folder(boost::intrusive_ptr<class Application> application);
  HRESULT SetProps(std::span<const CEPROPVAL> values);
  // Every contact of the folder, unsorted.
  HRESULT get_Items(boost::intrusive_ptr<ItemCollection>* out);

 private:
  boost::intrusive_ptr<class Application> application_;
};

class Application : public boost::intrusive_ref_counter<Application> {
 public:
  // Opens pim.db on the device root in force. When it cannot:
  // HRESULT_FROM_WIN32(ERROR_TOO_MANY_OPEN_FILES) for a process out of
  // descriptors, HRESULT_FROM_WIN32 of the store's reason where it gives
  // one (ERROR_DISK_FULL, ERROR_BADDB ...), E_FAIL otherwise; Logon answers
  // its change follower's alike.
  static HRESULT Create(boost::intrusive_ptr<Application>* out);
  ~Application();

  // From here on, changes of the contacts folder are posted to `window` (none
  // when null) as the folder's setting says, until Logoff.
  HRESULT Logon(HWND window);
  HRESULT Logoff();
  HRESULT GetDefaultFolder(int folder, boost::intrusive_ptr<Folder>* out);
  // A new contact, stored at its first Save.
  HRESULT CreateItem(int type, boost::intrusive_ptr<Item>* out);
  // E_INVALIDARG when no item has that identifier; the store's failure,
  // with its reason, when it cannot tell.
  HRESULT GetItemFromOid(int32_t oid, boost::intrusive_ptr<Item>* out);
  // One identifier per name, the same in every process for names equal but
  // for case; `flags` is the value type with PIM_CREATE and PIM_INDEXED.
  HRESULT GetIDsFromNames(std::span<const std::u16string_view> names, DWORD flags, CEPROPID* ids);

  // The contact with a phone number that matches `number` (digits alone:
  // equal, or the same last eight when both have eight or more), the lowest
  // identifier when several do, and the number's property; E_FAIL for none.
  HRESULT FindMatchingContact(std::u16string_view number, boost::intrusive_ptr<Item>* out, CEPROPID* matched);
  // The contact chooser: journals "choose contact" and answers what
  // `velora-device contact choose` queued, the contact and the property
  // picked (0 for none); S_FALSE for a cancel or nothing queued.
  HRESULT ChooseContact(int32_t* oid, CEPROPID* property);

 private:
  friend class Folder;
  explicit Application(std::shared_ptr<PimStore> store);
  void SetNotifications(DWORD mask);

  std::shared_ptr<PimStore> store_;
  bool loggedOn_ = false;
  DWORD notifications_ = 0;
  std::unique_ptr<ChangeFollower> follower_;
};

}  // namespace pim
