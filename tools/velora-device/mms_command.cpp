// `velora-device mms`: the outside MMS client's side of the MMS inbox: a
// message arrives in its database, its database is listed, or the client
// deletes a message (which sets its deletion flag).
#include <charconv>
#include <map>

#include "platform/ce/last_error.h"
#include "platform/ce/text.h"
#include "platform/ce/time/clock.h"
#include "platform/mms/mms_store.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/local_time_text.h"
#include "tools/velora-device/phone_messages.h"

namespace velora::device {
namespace {

// Stored as the type of an added message when --type is not given; the usage text states the same
// default.
constexpr int32_t kMmsType = 135;

// The whole word must be a decimal number that fits in 32 bits, with nothing left over, so "12x",
// an empty word or "99999999999" give nullopt, while a leading minus sign is accepted.
std::optional<int32_t> ParseType(const std::string& word) {
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

// mms add KEY --from ADDRESS [--name NAME] [--time T] [--type N] TEXT
int Add(const std::vector<std::string>& args, std::ostream& err) {
  // args[0] is "add", args[1] the key and the last word the text, with option and value pairs
  // between them, so a well-formed call has an odd count: "add K --from A T" has 5 words. An even
  // count means an option lost its value or the text is missing.
  if (args.size() < 3 || args.size() % 2 == 0) return UsageError(err, "mms");
  std::map<std::string, std::string> options;
  for (size_t i = 2; i + 1 < args.size(); i += 2) {
    const std::string& option = args[i];
    // An unknown option is a usage error, and so is a repeated one, because emplace keeps the
    // first entry and returns false.
    if ((option != "--from" && option != "--name" && option != "--time" && option != "--type") ||
        !options.emplace(option, args[i + 1]).second) {
      return UsageError(err, "mms");
    }
  }
  const auto key = ce::TryUtf8ToUtf16(args[1]);
  const auto text = ce::TryUtf8ToUtf16(args.back());
  // Without --from, `from` stays nullopt, so the check below rejects the call: --from is required.
  const auto from = options.count("--from") != 0 ? ce::TryUtf8ToUtf16(options["--from"]) : std::nullopt;
  // When --name was not given, operator[] inserts an empty entry, and that empty value is what
  // gets converted.
  const auto name = ce::TryUtf8ToUtf16(options["--name"]);
  // The key and the sender address must be non-empty; the text and the name may be empty.
  if (!key || key->empty() || !text || !from || from->empty() || !name) return UsageError(err, "mms");
  mms::StoredMms message{*key, *from, *text, *name, ce::SystemTimeNow(), kMmsType};
  if (options.count("--time") != 0) {
    // --time is read as local time and then turned into UTC; if either step fails, the whole call
    // is a usage error.
    const auto local = ParseLocalTime(options["--time"]);
    const auto utc = local ? LocalTimeToUtc(*local) : std::nullopt;
    if (!utc) return UsageError(err, "mms");
    message.receiveTime = *utc;
  }
  if (options.count("--type") != 0) {
    const auto type = ParseType(options["--type"]);
    if (!type) return UsageError(err, "mms");
    message.type = *type;
  }
  // AddMms leaves the reason for a failure as the thread's last error, and StoreErrorReason turns
  // it into text.
  if (!mms::AddMms(message)) return Fail(err, "cannot write the MMS database" + StoreErrorReason(GetLastError()));
  return kExitOk;
}

// If the conversion fails, "?" keeps the column filled, so each line of the listing keeps all six
// fields.
std::string LocalTimeText(FILETIME utc) {
  const auto local = UtcToLocalTime(utc);
  return local ? FormatTime(*local) : "?";
}

int List(std::ostream& out, std::ostream& err) {
  const auto messages = mms::ReadAllMms();
  if (!messages) return Fail(err, "cannot read the MMS database" + StoreErrorReason(GetLastError()));
  for (const mms::StoredMms& m : *messages) {
    out << OneLine(m.key) << "\t" << OneLine(m.senderAddress) << "\t" << OneLine(m.senderName) << "\t"
        << LocalTimeText(m.receiveTime) << "\t" << m.type << "\t" << OneLine(m.content) << "\n";
  }
  return kExitOk;
}

int Delete(const std::string& word, std::ostream& err) {
  const auto key = ce::TryUtf8ToUtf16(word);
  if (!key) return UsageError(err, "mms");
  // As the client's DeleteMessage does, told apart: none under the key, or
  // a database that refused (why as the thread's last error).
  const auto removed = mms::DeleteMms(*key);
  if (!removed) return Fail(err, "cannot write the MMS database" + StoreErrorReason(GetLastError()));
  // `removed` holds how many messages went; zero means nothing was stored under the key, which is
  // reported apart from a write failure.
  return *removed > 0 ? kExitOk : Fail(err, "no MMS message " + word);
}

int RunMms(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Add receives the whole argument list, "add" included, because it reads the key at index 1 and
  // the options from index 2.
  if (!args.empty() && args[0] == "add") return Add(args, err);
  if (args.size() == 1 && args[0] == "list") return List(out, err);
  if (args.size() == 2 && args[0] == "delete") return Delete(args[1], err);
  return UsageError(err, "mms");
}

}  // namespace

const Command kMmsCommand{"mms",
                          "mms add KEY --from ADDRESS [--name NAME] [--time T] [--type N] TEXT\n"
                          "\ta message arrives in the MMS client's database (type 135 unless given)\n"
                          "mms list\tKEY<TAB>ADDRESS<TAB>NAME<TAB>TIME<TAB>TYPE<TAB>TEXT, newest first\n"
                          "mms delete KEY\tas the client deletes: every message of KEY; the deletion flag set\n",
                          RunMms};

}  // namespace velora::device
