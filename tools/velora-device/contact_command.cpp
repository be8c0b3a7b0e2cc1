// velora-device contact: the phone's other programs adding, changing and
// deleting contacts, and a watch of the store's change messages.
#include <chrono>
#include <optional>

#include "platform/ce/errors.h"
#include "platform/ce/windows/windows.h"
#include "platform/pim/pim_item.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/commands.h"
#include "tools/velora-device/contact_fields.h"
#include "tools/velora-device/contact_query_commands.h"
#include "tools/velora-device/contact_store_logon.h"
#include "tools/velora-device/watch_options.h"

namespace velora::device {
namespace {

constexpr char16_t kWatchClass[] = u"VeloraDeviceContactWatch";
constexpr uintptr_t kTickTimer = 1;
constexpr UINT kTickMs = 100;

// Unlike Fail, prints the reason followed by the whole usage text and returns kExitUsage.
int Usage(std::ostream& err, const std::string& what) {
  err << "velora-device: " << what << "\n" << UsageText();
  return kExitUsage;
}

// Accepts only text that is wholly a number from 1 to INT32_MAX: "12x", "0", "-5" and "3000000000"
// all give nullopt, and so does non-numeric text, where stoll throws.
std::optional<int32_t> ParseOid(const std::string& text) {
  try {
    size_t used = 0;
    const long long value = std::stoll(text, &used);
    if (used != text.size() || value <= 0 || value > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(value);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Every word is parsed before the item is touched, so a bad word leaves it unchanged. An unknown
// field is reported as a failure and other parse errors as usage errors. Save is skipped when
// SetProps fails.
int Write(pim::Application& application, pim::Item& item, const std::vector<std::string>& words, std::ostream& err) {
  std::vector<pim::CEPROPVAL> values;
  std::string error;
  bool unknown = false;
  if (!ParseAssignments(application, words, &values, &error, &unknown)) {
    return unknown ? Fail(err, error) : Usage(err, error);
  }
  HRESULT written = item.SetProps(values);
  if (SUCCEEDED(written)) written = item.Save();
  return FAILED(written) ? Fail(err, "cannot write the contact" + StoreResultReason(written)) : kExitOk;
}

int Add(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  std::string failure;
  const auto application = LogOnToContacts(nullptr, &failure);
  if (!application) return Fail(err, failure);
  boost::intrusive_ptr<pim::Item> item;
  if (FAILED(application->CreateItem(pim::olContactItem, &item))) return Fail(err, "cannot make a contact");
  if (const int status = Write(*application, *item, words, err); status != kExitOk) return status;
  // The object identifier is read only after Write has saved the item.
  out << item->GetOid() << "\n";
  return kExitOk;
}

// "delete" and "show" take exactly one argument, the OID; "set" takes the OID followed by its
// assignments. Both the parsed number and the raw text are passed on for FindContact to look the
// contact up.
int OnContact(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const std::string& verb) {
  if (args.empty() || ((verb == "delete" || verb == "show") && args.size() != 1)) {
    return Usage(err, "wrong arguments for contact " + verb);
  }
  std::string failure;
  const auto application = LogOnToContacts(nullptr, &failure);
  if (!application) return Fail(err, failure);
  const auto item = FindContact(*application, ParseOid(args[0]), args[0], &failure);
  if (!item) return Fail(err, failure);
  if (verb == "set") return Write(*application, *item, {args.begin() + 1, args.end()}, err);
  if (verb == "delete") {
    const HRESULT deleted = item->Delete();
    return FAILED(deleted) ? Fail(err, "cannot delete contact " + args[0] + StoreResultReason(deleted)) : kExitOk;
  }
  // All fields are read in one GetProps call, and values[i] is matched to fields[i] by position,
  // so the result must come back in the order of `ids`.
  const std::vector<ContactField> fields = AllContactFields(*application);
  std::vector<pim::CEPROPID> ids;
  for (const ContactField& field : fields) ids.push_back(field.poomId);
  std::vector<pim::CEPROPVAL> values;
  if (const HRESULT read = item->GetProps(ids, &values); FAILED(read)) {
    return Fail(err, "cannot read contact " + args[0] + StoreResultReason(read));
  }
  for (size_t i = 0; i < fields.size(); ++i) {
    // Properties the contact does not have come back flagged as not found and print no line.
    if (values[i].flags & pim::CEDB_PROPNOTFOUND) continue;
    // A stream's bytes are not shown, only that it is there.
    const std::string text = pim::TypeOf(fields[i].poomId) == pim::CEVT_PIM_STREAM
                                 ? std::string("(stream)")
                                 : FormatFieldValue(fields[i], values[i]);
    out << FieldName(fields[i]) << "\t" << text << "\n";
  }
  return kExitOk;
}

// What the watch window reports to; the tool has one thread and one watch.
struct WatchState {
  std::ostream* out = nullptr;
  // Empty when no --count was given; the watch then ends only on its timeout or on a quit message.
  std::optional<long> count;
  long reported = 0;
  // Only read once a timeout has set it; until then no timer runs.
  std::chrono::steady_clock::time_point deadline;
  bool timedOut = false;
};
// The window procedure's only way to reach Watch's state, which lives on Watch's stack.
WatchState* g_watch = nullptr;

// Local and remote changes print the same word; every other message gives nullptr and passes
// straight to DefWindowProcW.
const char* ChangeWord(UINT message) {
  switch (message) {
    case pim::PIM_ITEM_CREATED_LOCAL:
    case pim::PIM_ITEM_CREATED_REMOTE: return "created";
    case pim::PIM_ITEM_DELETED_LOCAL:
    case pim::PIM_ITEM_DELETED_REMOTE: return "deleted";
    case pim::PIM_ITEM_CHANGED_LOCAL:
    case pim::PIM_ITEM_CHANGED_REMOTE: return "changed";
    default: return nullptr;
  }
}

// Each timer tick compares the clock with the deadline and quits with code 1 once it has passed. A
// change message is reported only when its lParam names the contacts folder, and wParam is printed
// as a signed 32-bit OID. endl flushes each line so a reader sees it at once. With --count 2, the
// second report posts quit with code 0.
LRESULT WatchProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && std::chrono::steady_clock::now() >= g_watch->deadline) {
    g_watch->timedOut = true;
    PostQuitMessage(1);
  } else if (const char* word = ChangeWord(message); word != nullptr && lParam == pim::olFolderContacts) {
    *g_watch->out << word << "\t" << static_cast<int32_t>(static_cast<uint32_t>(wParam)) << std::endl;
    if (g_watch->count && ++g_watch->reported >= *g_watch->count) PostQuitMessage(0);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Leftover words after the options are a usage error. The state is published through g_watch
// before the window exists so that any message it receives can reach it. The contacts logon is
// given the window, and the window then receives the change messages.
int Watch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  bool explained = false;
  const auto options = ParseWatchOptions(args, &err, &explained);
  if (!options && explained) return kExitUsage;
  if (!options || !options->words.empty()) return Usage(err, "wrong arguments for contact watch");
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = WatchProcedure;
  windowClass.lpszClassName = kWatchClass;
  if (RegisterClassW(&windowClass) == 0) return Fail(err, "cannot make the watch window");
  WatchState state;
  state.out = &out;
  state.count = options->count;
  g_watch = &state;
  const HWND window = CreateWindowExW(0, kWatchClass, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  std::string failure;
  const auto application = window != nullptr ? LogOnToContacts(window, &failure) : nullptr;
  boost::intrusive_ptr<pim::Folder> folder;
  // Asks the contacts folder to send notifications of both local and remote changes.
  const pim::CEPROPVAL both{pim::PIMPR_FOLDERNOTIFICATIONS,
                            0,
                            uint32_t{pim::PIMFOLDERNOTIFICATION_LOCAL | pim::PIMFOLDERNOTIFICATION_REMOTE}};
  if (!application || FAILED(application->GetDefaultFolder(pim::olFolderContacts, &folder)) ||
      FAILED(folder->SetProps({&both, 1}))) {
    return Fail(err, "cannot watch the contact store");
  }
  // For --timeout 5, the deadline is now plus 5 s, and the 100 ms timer checks it, so the watch
  // ends at most about one tick late.
  if (options->timeout) {
    state.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(*options->timeout);
    SetTimer(window, kTickTimer, kTickMs, nullptr);
  }
  // GetMessageW returns 0 for the quit message and -1 on error, and both end the loop before
  // logoff and cleanup.
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  application->Logoff();
  DestroyWindow(window);
  g_watch = nullptr;
  return state.timedOut ? Fail(err, "timed out watching the contacts") : kExitOk;
}

// The first word picks the verb and the remaining words go to its handler; an unknown verb is a
// usage error.
int RunContact(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return Usage(err, "wrong arguments for contact");
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "add") return Add(rest, out, err);
  if (args[0] == "set" || args[0] == "delete" || args[0] == "show") return OnContact(rest, out, err, args[0]);
  if (args[0] == "watch") return Watch(rest, out, err);
  if (args[0] == "list") return ListContacts(rest, out, err);
  if (args[0] == "picture") return SetContactPicture(rest, out, err);
  if (args[0] == "choose") return QueueContactChoice(rest, out, err);
  if (args[0] == "generate") return GenerateContacts(rest, out, err);
  return Usage(err, "wrong arguments for contact " + args[0]);
}

}  // namespace

// The help text shown by UsageText, one verb per line, with a tab before each description.
const Command kContactCommand{"contact",
                              "contact add FIELD=VALUE ...\tadd a contact, print its object identifier\n"
                              "contact set OID FIELD=VALUE ...\tchange a contact (FIELD= removes it)\n"
                              "contact delete OID\tdelete a contact\n"
                              "contact show OID\tFIELD<TAB>VALUE per property with a value\n"
                              "contact watch [--count N] [--timeout SEC]\n"
                              "\tcreated|changed|deleted<TAB>OID per change\n"
                              "contact list [--where RESTRICTION] [--sort FIELD] [--desc]\n"
                              "\tOID<TAB>FileAs per contact, in order\n"
                              "contact picture OID FILE\tthe file's bytes as the contact's picture\n"
                              "contact choose OID [FIELD] | cancel\tthe contact chooser's next answer\n"
                              "contact generate N\tN more made-up contacts, the same for the same N\n"
                              "\t(FIELD: a POOM name; VALUE: text, YYYY-MM-DD,\n"
                              "\ttrue/false, or a contact method's POOM name)\n",
                              RunContact};

}  // namespace velora::device
