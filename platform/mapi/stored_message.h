// A message of messages.db as the interface's IMessage: every call reads or
// writes the database at once, so that each process sees the others'
// changes; each write is one commit of the change log.
#pragma once

#include "platform/mapi/entry_ids.h"
#include "platform/mapi/mapi_objects.h"

namespace mapi {

class StoredMessageObject final : public IMessage {
 public:
  StoredMessageObject(int64_t store, int64_t id, const SessionPrefix& prefix)
      : store_(store), id_(id), prefix_(prefix) {}

  HRESULT GetProps(std::span<const ULONG> tags, std::vector<SPropValue>* values) override;
  // The header texts, the delivery time, the flags and the status; any other
  // tag, or a value not of its tag's type: E_INVALIDARG, nothing written.
  HRESULT SetProps(std::span<const SPropValue> values) override;
  HRESULT ModifyRecipients(const SRowSet& recipients) override;
  HRESULT GetRecipientTable(boost::intrusive_ptr<IMAPITable>* table) override;
  HRESULT OpenProperty(ULONG tag, boost::intrusive_ptr<IStream>* stream) override;
  HRESULT WriteProperty(ULONG tag, std::span<const uint8_t> bytes) override;
  // Journaled as "submit ID": the message moves to Sent Items, sent.
  HRESULT SubmitMessage() override;

 private:
  int64_t store_;
  int64_t id_;
  SessionPrefix prefix_;
};

}  // namespace mapi
