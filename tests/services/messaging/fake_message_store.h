// A message store of the test's own making behind the messaging interface:
// one message whose properties, recipients and body streams the test sets,
// so that a test can hand a message exactly the answers it examines.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/mapi/entry_ids.h"
#include "platform/mapi/mapi_objects.h"
#include "services/messaging/message_id.h"

namespace velora::testing {

class FakeStream : public IStream {
 public:
  FakeStream(uint64_t size, std::string content, HRESULT statResult = S_OK)
      : m_size(size), m_content(std::move(content)), m_statResult(statResult) {}
  HRESULT Stat(uint64_t* size) override {
    *size = m_size;
    return m_statResult;
  }
  HRESULT Read(void* buffer, uint32_t size, uint32_t* read) override {
    *read = static_cast<uint32_t>(std::min<size_t>(size, m_content.size()));
    std::copy_n(m_content.data(), *read, static_cast<char*>(buffer));
    return S_OK;
  }

 private:
  uint64_t m_size;
  std::string m_content;
  HRESULT m_statResult;
};

class FakeMessage final : public IMessage {
 public:
  // What GetProps answers, whatever is asked.
  std::vector<SPropValue> props;
  // nullopt: MAPI_E_NO_RECIPIENTS.
  std::optional<SRowSet> recipients;
  std::map<ULONG, std::string> streams;
  // Every SetProps call's values.
  std::vector<std::vector<SPropValue>> written;
  int flagReads = 0;

  HRESULT GetProps(std::span<const ULONG> tags, std::vector<SPropValue>* values) override {
    if (tags.size() == 1 && tags[0] == PR_MESSAGE_FLAGS) {
      ++flagReads;
      for (const SPropValue& value : props) {
        if (value.ulPropTag == PR_MESSAGE_FLAGS) *values = {value};
      }
      return values->empty() ? E_FAIL : S_OK;
    }
    *values = props;
    return S_OK;
  }
  HRESULT SetProps(std::span<const SPropValue> values) override {
    written.emplace_back(values.begin(), values.end());
    return S_OK;
  }
  HRESULT ModifyRecipients(const SRowSet&) override { return E_NOTIMPL; }
  HRESULT GetRecipientTable(boost::intrusive_ptr<IMAPITable>* table) override;
  HRESULT OpenProperty(ULONG tag, boost::intrusive_ptr<IStream>* stream) override {
    const auto found = streams.find(tag);
    if (found == streams.end()) return MAPI_E_NOT_FOUND;
    *stream = new FakeStream(found->second.size(), found->second);
    return S_OK;
  }
  HRESULT WriteProperty(ULONG, std::span<const uint8_t>) override { return E_NOTIMPL; }
  HRESULT SubmitMessage() override { return E_NOTIMPL; }
};

class FakeStore final : public IMsgStore {
 public:
  explicit FakeStore(boost::intrusive_ptr<FakeMessage> message) : m_message(std::move(message)) {}

  HRESULT GetProps(std::span<const ULONG>, std::vector<SPropValue>*) override { return E_NOTIMPL; }
  HRESULT GetReceiveFolder(EntryId*) override { return E_NOTIMPL; }
  HRESULT OpenFolder(const EntryId&, boost::intrusive_ptr<IMAPIFolder>*) override { return E_NOTIMPL; }
  HRESULT OpenMessage(const EntryId&, boost::intrusive_ptr<IMessage>* message) override {
    *message = m_message;
    return S_OK;
  }
  HRESULT Advise(ULONG, boost::intrusive_ptr<IMAPIAdviseSink>, ULONG*) override { return E_NOTIMPL; }
  HRESULT Unadvise(ULONG) override { return E_NOTIMPL; }

 private:
  boost::intrusive_ptr<FakeMessage> m_message;
};

// The ten header values of a complete message: an SMS from "Ann" at
// "+4930111", subject "Hi", 10 bytes, unread.
std::vector<SPropValue> CompleteHeader();
// The identifier of message 7 as the phone's messaging program knows it.
Velora::database::MessageID MessageSeven();

}  // namespace velora::testing
