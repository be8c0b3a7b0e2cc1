/*
 * Runs the contact list, picture, choose and generate commands: each reads its own words, writes
 * results to out and failure lines to err, and returns an exit code. Every command logs on through
 * LogOnToContacts with no window before touching the store. The one-contact commands resolve their
 * OID word through FindContact. List reads the default contacts folder's items, can restrict and
 * sort them, then prints each oid with its file-as name; choose and generate also fetch the
 * current PimStore after logon.
 */
#include "tools/velora-device/contact_query_commands.h"

#include <fstream>
#include <iterator>
#include <optional>

#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"
#include "platform/ce/text.h"
#include "platform/pim/item_collection.h"
#include "platform/pim/pim_item.h"
#include "platform/pim/pim_store.h"
#include "platform/pim/property_stream.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/commands.h"
#include "tools/velora-device/contact_fields.h"
#include "tools/velora-device/contact_generator.h"
#include "tools/velora-device/contact_store_logon.h"

namespace velora::device {
namespace {

// Property the picture bytes are streamed into.
constexpr pim::CEPROPID kPicture = 0x00FF0064;

int Usage(std::ostream& err, const std::string& what) {
  err << "velora-device: " << what << "\n" << UsageText();
  return kExitUsage;
}

// Accepts only a number in 1..highest that stoll reads to the end: "12" gives 12, while "12x"
// stops after 2 of 3 characters and "0" is below 1, so both give nullopt; stoll's throw on a
// non-number or an overflow also gives nullopt.
std::optional<int32_t> ParsePositive(const std::string& text, int64_t highest) {
  try {
    size_t used = 0;
    const long long value = std::stoll(text, &used);
    if (used != text.size() || value <= 0 || value > highest) return std::nullopt;
    return static_cast<int32_t>(value);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Asks for the one property PIMPR_FILEAS, so values[0] is its answer; a failed read or a contact
// without one prints as an empty name.
std::string FileAsOf(pim::Item& item) {
  const pim::CEPROPID ids[] = {pim::PIMPR_FILEAS};
  std::vector<pim::CEPROPVAL> values;
  if (FAILED(item.GetProps(ids, &values)) || (values[0].flags & pim::CEDB_PROPNOTFOUND)) return {};
  return ce::Utf16ToUtf8(std::get<std::u16string>(values[0].value));
}

}  // namespace

int ListContacts(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::optional<std::string> where, sort;
  bool descending = false;
  // Options may come in any order and a repeated one keeps its last value; an option missing its
  // value, or any other word, is a usage error.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--where" && i + 1 < args.size()) {
      where = args[++i];
    } else if (args[i] == "--sort" && i + 1 < args.size()) {
      sort = args[++i];
    } else if (args[i] == "--desc") {
      descending = true;
    } else {
      return Usage(err, "wrong arguments for contact list");
    }
  }
  std::string failure;
  const auto application = LogOnToContacts(nullptr, &failure);
  if (!application) return Fail(err, failure);
  boost::intrusive_ptr<pim::Folder> folder;
  boost::intrusive_ptr<pim::ItemCollection> items;
  HRESULT opened = application->GetDefaultFolder(pim::olFolderContacts, &folder);
  if (SUCCEEDED(opened)) opened = folder->get_Items(&items);
  if (FAILED(opened)) return Fail(err, "cannot open the contact store" + StoreResultReason(opened));
  if (where) {
    boost::intrusive_ptr<pim::ItemCollection> restricted;
    if (FAILED(items->Restrict(ce::Utf8ToUtf16(*where), &restricted))) return Fail(err, "restriction rejected");
    // The restricted collection replaces the whole one, so the sort, count and oids below see only
    // matching contacts.
    items = restricted;
  }
  if (sort && FAILED(items->Sort(ce::Utf8ToUtf16(*sort), descending))) return Fail(err, "no field " + *sort);
  int count = 0;
  std::vector<int32_t> oids;
  HRESULT read = items->get_Count(&count);
  if (SUCCEEDED(read)) read = items->Oids(count, &oids);
  if (FAILED(read)) return Fail(err, "cannot read the contacts" + StoreResultReason(read));
  for (const int32_t oid : oids) out << oid << "\t" << FileAsOf(*items->ItemOf(oid)) << "\n";
  return kExitOk;
}

int SetContactPicture(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
  if (args.size() != 2) return Usage(err, "wrong arguments for contact picture");
  const auto oid = ParsePositive(args[0], INT32_MAX);
  // The picture file is read before logon, so an unreadable path fails without opening the store;
  // a bad OID word is reported later by FindContact as no such contact.
  std::ifstream file(args[1], std::ios::binary);
  if (!file) return Fail(err, "cannot read " + args[1]);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::string failure;
  const auto application = LogOnToContacts(nullptr, &failure);
  if (!application) return Fail(err, failure);
  const auto item = FindContact(*application, oid, args[0], &failure);
  if (!item) return Fail(err, failure);
  boost::intrusive_ptr<pim::PropertyStream> stream;
  ULONG written = 0;
  // Open, write, commit and save run in order and stop at the first failure, whose result gives
  // the reason printed.
  HRESULT stored = item->OpenProperty(kPicture, pim::GENERIC_WRITE, &stream);
  if (SUCCEEDED(stored)) stored = stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
  if (SUCCEEDED(stored)) stored = stream->Commit(0);
  if (SUCCEEDED(stored)) stored = item->Save();
  return FAILED(stored) ? Fail(err, "cannot write the picture" + StoreResultReason(stored)) : kExitOk;
}

int QueueContactChoice(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
  if (args.empty() || args.size() > 2 || (args[0] == "cancel" && args.size() != 1)) {
    return Usage(err, "wrong arguments for contact choose");
  }
  std::string failure;
  const auto application = LogOnToContacts(nullptr, &failure);
  if (!application) return Fail(err, failure);
  const auto store = pim::PimStore::Current();
  if (!store) return Fail(err, "cannot open the contact store" + StoreErrorReason(GetLastError()));
  // "cancel" queues oid 0 and skips the contact lookup; any other word must name an existing
  // contact.
  const auto oid = args[0] == "cancel" ? std::optional<int32_t>(0) : ParsePositive(args[0], INT32_MAX);
  if (args[0] != "cancel" && !FindContact(*application, oid, args[0], &failure)) return Fail(err, failure);
  // Stays 0 when no FIELD word is given; otherwise it is that field's poomId.
  pim::CEPROPID property = 0;
  if (args.size() == 2) {
    const auto field = FindContactField(*application, args[1]);
    if (!field) return Fail(err, "no field " + args[1]);
    property = field->poomId;
  }
  const HRESULT queued = store->QueueChoice(*oid, property);
  return FAILED(queued) ? Fail(err, "cannot queue the answer" + StoreResultReason(queued)) : kExitOk;
}

int GenerateContacts(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
  if (args.size() != 1) return Usage(err, "wrong arguments for contact generate");
  const auto count = ParsePositive(args[0], 10'000'000);
  if (!count) return Usage(err, "wrong count for contact generate");
  std::string failure;
  const auto application = LogOnToContacts(nullptr, &failure);
  if (!application) return Fail(err, failure);
  const auto store = pim::PimStore::Current();
  if (!store) return Fail(err, "cannot open the contact store" + StoreErrorReason(GetLastError()));
  // The ZeqFavorite field is looked up by name and its property id handed to GeneratedContacts, so
  // nothing is generated when the lookup fails.
  const auto favorite = FindContactField(*application, "ZeqFavorite");
  if (!favorite) return Fail(err, "cannot register ZeqFavorite");
  const HRESULT added = store->AddItems(pim::olFolderContacts, GeneratedContacts(*count, favorite->poomId));
  return FAILED(added) ? Fail(err, "cannot write the contacts" + StoreResultReason(added)) : kExitOk;
}

}  // namespace velora::device
