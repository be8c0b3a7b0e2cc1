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
class PimStore;

// The contacts folder. Its one setting, PIMPR_FOLDERNOTIFICATIONS, picks the
// changes that reach the window that logged on.
class Folder : public boost::intrusive_ref_counter<Folder> {
 public:
  explicit Folder(boost::intrusive_ptr<class Application> application);
  HRESULT SetProps(std::span<const CEPROPVAL> values);

 private:
  boost::intrusive_ptr<class Application> application_;
};

class Application : public boost::intrusive_ref_counter<Application> {
 public:
  // Opens pim.db on the device root in force; E_FAIL when it cannot.
  static HRESULT Create(boost::intrusive_ptr<Application>* out);
  ~Application();

  // From here on, changes of the contacts folder are posted to `window` (none
  // when null) as the folder's setting says, until Logoff.
  HRESULT Logon(HWND window);
  HRESULT Logoff();
  HRESULT GetDefaultFolder(int folder, boost::intrusive_ptr<Folder>* out);
  // A new contact, stored at its first Save.
  HRESULT CreateItem(int type, boost::intrusive_ptr<Item>* out);
  // E_INVALIDARG when no item has that identifier.
  HRESULT GetItemFromOid(int32_t oid, boost::intrusive_ptr<Item>* out);
  // One identifier per name, the same in every process for names equal but
  // for case; `flags` is the value type with PIM_CREATE and PIM_INDEXED.
  HRESULT GetIDsFromNames(std::span<const std::u16string_view> names, DWORD flags, CEPROPID* ids);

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
