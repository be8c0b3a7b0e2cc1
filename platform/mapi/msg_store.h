// A message store of messages.db as the interface's IMsgStore, opened by a
// session (whose prefix its entry identifiers carry), and its five folders
// as IMAPIFolder.
#pragma once

#include "platform/mapi/entry_ids.h"
#include "platform/mapi/mapi_objects.h"

namespace mapi {

class StoredStoreObject final : public IMsgStore {
 public:
  StoredStoreObject(int64_t store, std::u16string displayName, const SessionPrefix& prefix)
      : store_(store), displayName_(std::move(displayName)), prefix_(prefix) {}

  // PR_DISPLAY_NAME, PR_ENTRYID, and the entry identifiers of Sent Items
  // (PR_IPM_SENTMAIL_ENTRYID), Deleted Items (PR_IPM_WASTEBASKET_ENTRYID),
  // Drafts (0x81040102) and the Outbox (0x81060102).
  HRESULT GetProps(std::span<const ULONG> tags, std::vector<SPropValue>* values) override;
  HRESULT GetReceiveFolder(EntryId* id) override;
  HRESULT OpenFolder(const EntryId& id, boost::intrusive_ptr<IMAPIFolder>* folder) override;
  HRESULT OpenMessage(const EntryId& id, boost::intrusive_ptr<IMessage>* message) override;
  HRESULT Advise(ULONG mask, boost::intrusive_ptr<IMAPIAdviseSink> sink, ULONG* connection) override;
  HRESULT Unadvise(ULONG connection) override;

 private:
  EntryId FolderId(Folder folder) const;
  // The identifier's target when it names something of this store.
  std::optional<EntryTarget> Own(const EntryId& id, EntryTarget::Kind kind) const;

  int64_t store_;
  std::u16string displayName_;
  SessionPrefix prefix_;
};

class StoredFolderObject final : public IMAPIFolder {
 public:
  StoredFolderObject(int64_t store, Folder folder, const SessionPrefix& prefix)
      : store_(store), folder_(folder), prefix_(prefix) {}

  // PR_ENTRYID, PR_DISPLAY_NAME and PR_CONTENT_UNREAD.
  HRESULT GetProps(std::span<const ULONG> tags, std::vector<SPropValue>* values) override;
  HRESULT GetContentsTable(boost::intrusive_ptr<IMAPITable>* table) override;
  HRESULT CreateMessage(boost::intrusive_ptr<IMessage>* message) override;
  HRESULT DeleteMessages(std::span<const EntryId> ids) override;

 private:
  int64_t store_;
  Folder folder_;
  SessionPrefix prefix_;
};

}  // namespace mapi
