// The objects of the messaging interface as C++ interfaces: a store with its
// folders, the tables read from them, messages and their body streams, and
// the advise sink that hears of changes. Each is reference-counted and held
// by intrusive_ptr; tests put their own objects behind the same interfaces.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <boost/intrusive_ptr.hpp>
#include <boost/smart_ptr/intrusive_ref_counter.hpp>

#include "platform/mapi/property_values.h"

template <class T>
class MapiObject : public boost::intrusive_ref_counter<T> {
 public:
  virtual ~MapiObject() = default;
};

// A whole stream property, read from its start.
class IStream : public MapiObject<IStream> {
 public:
  virtual HRESULT Stat(uint64_t* size) = 0;
  virtual HRESULT Read(void* buffer, uint32_t size, uint32_t* read) = 0;
};

class IMAPITable : public MapiObject<IMAPITable> {
 public:
  virtual HRESULT SetColumns(std::span<const ULONG> tags) = 0;
  // One key; the rows come in descending order when `descending`. Tag 0 keeps
  // the store's own order.
  virtual HRESULT SortTable(ULONG tag, bool descending) = 0;
  virtual HRESULT GetRowCount(ULONG* count) = 0;
  // Up to `count` rows from where the last read stopped; none at the end.
  virtual HRESULT QueryRows(ULONG count, SRowSet* rows) = 0;
};

class IMessage : public MapiObject<IMessage> {
 public:
  // One value per tag, a PT_ERROR value where the message has none.
  virtual HRESULT GetProps(std::span<const ULONG> tags, std::vector<SPropValue>* values) = 0;
  virtual HRESULT SetProps(std::span<const SPropValue> values) = 0;
  // Adds the recipients, each a row of PR_RECIPIENT_TYPE, PR_DISPLAY_NAME,
  // PR_EMAIL_ADDRESS and PR_ADDRTYPE values.
  virtual HRESULT ModifyRecipients(const SRowSet& recipients) = 0;
  // MAPI_E_NO_RECIPIENTS when the message has none.
  virtual HRESULT GetRecipientTable(boost::intrusive_ptr<IMAPITable>* table) = 0;
  // PR_CE_MIME_TEXT, PR_BODY or PR_BODY_HTML; MAPI_E_NOT_FOUND when absent.
  virtual HRESULT OpenProperty(ULONG tag, boost::intrusive_ptr<IStream>* stream) = 0;
  virtual HRESULT WriteProperty(ULONG tag, std::span<const uint8_t> bytes) = 0;
  // Sends it: it moves to Sent Items under a new entry identifier.
  virtual HRESULT SubmitMessage() = 0;
};

class IMAPIFolder : public MapiObject<IMAPIFolder> {
 public:
  virtual HRESULT GetProps(std::span<const ULONG> tags, std::vector<SPropValue>* values) = 0;
  virtual HRESULT GetContentsTable(boost::intrusive_ptr<IMAPITable>* table) = 0;
  virtual HRESULT CreateMessage(boost::intrusive_ptr<IMessage>* message) = 0;
  // MAPI_W_PARTIAL_COMPLETION when any of them is not in this folder; a
  // deletion the database refused answers its error (HRESULT_FROM_WIN32:
  // the full disk, write protection), E_FAIL where it names no cause.
  virtual HRESULT DeleteMessages(std::span<const EntryId> ids) = 0;
};

constexpr ULONG MAPI_MESSAGE = 5;
constexpr ULONG fnevObjectCreated = 4;
constexpr ULONG fnevObjectDeleted = 8;
constexpr ULONG fnevObjectModified = 16;
constexpr ULONG fnevObjectMoved = 32;
constexpr ULONG fnevObjectCopied = 64;

struct NOTIFICATION {
  ULONG ulEventType = 0;
  ULONG ulObjType = MAPI_MESSAGE;
  EntryId entryId;
  EntryId parentId;
  EntryId oldId;                   // moved only
  EntryId oldParentId;             // moved only
  std::vector<ULONG> changedTags;  // modified only
};

class IMAPIAdviseSink : public MapiObject<IMAPIAdviseSink> {
 public:
  // Called on the notifier's thread, one call per committed change of the
  // store; the array is valid for the call only.
  virtual ULONG OnNotify(ULONG count, const NOTIFICATION* notifications) = 0;
};

class IMsgStore : public MapiObject<IMsgStore> {
 public:
  virtual HRESULT GetProps(std::span<const ULONG> tags, std::vector<SPropValue>* values) = 0;
  // The Inbox.
  virtual HRESULT GetReceiveFolder(EntryId* id) = 0;
  virtual HRESULT OpenFolder(const EntryId& id, boost::intrusive_ptr<IMAPIFolder>* folder) = 0;
  virtual HRESULT OpenMessage(const EntryId& id, boost::intrusive_ptr<IMessage>* message) = 0;
  // `mask`: the fnev event types wanted.
  virtual HRESULT Advise(ULONG mask, boost::intrusive_ptr<IMAPIAdviseSink> sink, ULONG* connection) = 0;
  virtual HRESULT Unadvise(ULONG connection) = 0;
};
