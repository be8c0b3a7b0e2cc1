/*
 * Implements `reg`, which gets, sets, deletes, lists and watches registry keys and values under
 * HKLM or HKCU. RunReg drops the subcommand word, and ParseTarget turns the next words into a
 * root, a key and an optional value name. Each handler opens its key through OpenedKey, which
 * closes it when the handler returns. OpenFailed, ReadFailed and WriteFailed tell a missing key or
 * value and a busy registry apart from other errors. Watch registers a callback that runs on the
 * notifier's thread, then waits on a condition variable for a count of changes or a timeout.
 */
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

#include "platform/ce/errors.h"
#include "platform/ce/registry/registry_notify.h"
#include "platform/ce/text.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/commands.h"
#include "tools/velora-device/value_text.h"
#include "tools/velora-device/watch_options.h"

namespace velora::device {
namespace {

// The key named on the command line; closed when the command ends.
class OpenedKey {
 public:
  ~OpenedKey() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  // Open asks for read access only. Create opens the key or makes it, with full access, and only
  // set uses it.
  LONG Open(HKEY root, const std::u16string& path) { return RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key_); }
  LONG Create(HKEY root, const std::u16string& path) {
    return RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
  }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

struct Target {
  HKEY root;
  std::u16string key;
  // Absent means the key's default value for get, and the whole key for delete.
  std::optional<std::u16string> value;
};

// ROOT KEY [VALUE] from args[0..]; the words after them are the caller's.
std::optional<Target> ParseTarget(const std::vector<std::string>& args, size_t valueWords, std::ostream& err) {
  if (args.size() < 2) return std::nullopt;
  const auto root = ParseRoot(args[0]);
  if (!root) {
    err << "velora-device: the root is HKLM or HKCU, not " << args[0] << "\n";
    return std::nullopt;
  }
  const auto key = ce::TryUtf8ToUtf16(args[1]);
  if (!key) return std::nullopt;
  Target target{*root, *key, std::nullopt};
  // A third word is read as a value name only when the caller asks for one; each caller checks the
  // word count itself.
  if (valueWords > 0 && args.size() > 2) {
    const auto value = ce::TryUtf8ToUtf16(args[2]);
    if (!value) return std::nullopt;
    target.value = *value;
  }
  return target;
}

int Usage(std::ostream& err, const char* command) {
  err << "velora-device: wrong arguments for reg " << command << "\n" << UsageText();
  return kExitUsage;
}

std::string Describe(const Target& t) {
  // HKLM, key Software\A and value B give HKLM\Software\A value "B"; any other root prints as
  // HKCU.
  return std::string(t.root == HKEY_LOCAL_MACHINE ? "HKLM\\" : "HKCU\\") + ce::Utf16ToUtf8(t.key) +
         (t.value ? " value \"" + ce::Utf16ToUtf8(*t.value) + "\"" : "");
}

// A write that did not happen: `action` on the target failed.
int WriteFailed(std::ostream& err, LONG rc, const std::string& action, const Target& t) {
  // ERROR_BUSY is explained as another program holding the write lock, in place of a bare error
  // reason.
  if (rc == ERROR_BUSY) {
    return Fail(err,
                "the registry is busy (another program holds its write lock): cannot " + action + " " + Describe(t));
  }
  return Fail(err, "cannot " + action + " " + Describe(t) + ErrorReason(rc));
}

// A read that failed, which says nothing of what the key holds.
int ReadFailed(std::ostream& err, LONG rc, const Target& t) {
  return Fail(err, "cannot read " + Describe(t) + ErrorReason(rc));
}

// A key that could not be opened: absent, or not read at all.
int OpenFailed(std::ostream& err, LONG rc, const Target& t) {
  // Only a missing key gets its own message; any other failure is reported as a failed read.
  if (rc == ERROR_FILE_NOT_FOUND) return Fail(err, "no such key: " + Describe(t));
  return ReadFailed(err, rc, t);
}

int Get(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const auto target = ParseTarget(args, 1, err);
  if (!target || args.size() > 3) return Usage(err, "get");
  OpenedKey key;
  if (const LONG rc = key.Open(target->root, target->key); rc != ERROR_SUCCESS) return OpenFailed(err, rc, *target);
  // An empty name reads the key's default value.
  const char16_t* name = target->value ? target->value->c_str() : u"";
  DWORD type = 0, size = 0;
  // This first query passes no buffer, to learn the type and size. The second query fills a buffer
  // of that size, and the size it returns is kept.
  if (const LONG rc = RegQueryValueExW(key.get(), name, nullptr, &type, nullptr, &size); rc != ERROR_SUCCESS) {
    return rc == ERROR_FILE_NOT_FOUND ? Fail(err, "no such value: " + Describe(*target)) : ReadFailed(err, rc, *target);
  }
  std::vector<uint8_t> data(size);
  if (const LONG rc = RegQueryValueExW(key.get(), name, nullptr, &type, data.data(), &size); rc != ERROR_SUCCESS) {
    return ReadFailed(err, rc, *target);
  }
  data.resize(size);
  out << FormatData(type, data) << "\n";
  return kExitOk;
}

int Set(const std::vector<std::string>& args, std::ostream& err) {
  const auto target = ParseTarget(args, 1, err);
  // The arguments are exactly ROOT KEY VALUE TYPE DATA, so target->value is always set below.
  if (!target || args.size() != 5) return Usage(err, "set");
  // A tab or line break in a name is refused; list and watch print names in tab-separated lines.
  if (!IsOneField(args[1]) || !IsOneField(args[2])) {
    err << "velora-device: a key or value name cannot contain a tab or a line break\n";
    return kExitUsage;
  }
  std::string error;
  // ParseTypedValue turns TYPE and DATA into the registry type and bytes, or gives the reason
  // printed on the usage line.
  const auto value = ParseTypedValue(args[3], args[4], &error);
  if (!value) {
    err << "velora-device: " << error << "\n";
    return kExitUsage;
  }
  OpenedKey key;
  if (const LONG rc = key.Create(target->root, target->key); rc != ERROR_SUCCESS) {
    return WriteFailed(err, rc, "create", *target);
  }
  LONG rc = RegSetValueExW(
      key.get(), target->value->c_str(), 0, value->type, value->data.data(), static_cast<DWORD>(value->data.size()));
  // The key is flushed right after the write, and a failed flush is reported as a failed write.
  if (rc == ERROR_SUCCESS) rc = RegFlushKey(key.get());
  return rc == ERROR_SUCCESS ? kExitOk : WriteFailed(err, rc, "write", *target);
}

int Delete(const std::vector<std::string>& args, std::ostream& err) {
  const auto target = ParseTarget(args, 1, err);
  if (!target || args.size() > 3) return Usage(err, "delete");
  if (!target->value) {
    // A key is deleted straight from its root, with no open first.
    const LONG rc = RegDeleteKeyW(target->root, target->key.c_str());
    if (rc == ERROR_FILE_NOT_FOUND) return Fail(err, "no such key: " + Describe(*target));
    return rc == ERROR_SUCCESS ? kExitOk : WriteFailed(err, rc, "delete", *target);
  }
  OpenedKey key;
  if (const LONG rc = key.Open(target->root, target->key); rc != ERROR_SUCCESS) return OpenFailed(err, rc, *target);
  const LONG rc = RegDeleteValueW(key.get(), target->value->c_str());
  if (rc == ERROR_FILE_NOT_FOUND) return Fail(err, "no such value: " + Describe(*target));
  return rc == ERROR_SUCCESS ? kExitOk : WriteFailed(err, rc, "delete", *target);
}

// Sub-key names come first, then one line per value. Each is enumerated by index until
// ERROR_NO_MORE_ITEMS.
int List(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const auto target = ParseTarget(args, 0, err);
  if (!target || args.size() != 2) return Usage(err, "list");
  OpenedKey key;
  if (const LONG rc = key.Open(target->root, target->key); rc != ERROR_SUCCESS) return OpenFailed(err, rc, *target);
  // A read that fails part way says so rather than passing for the key's end.
  char16_t name[kMaxRegistryKeyName + 1];
  for (DWORD i = 0;; ++i) {
    // size is in characters and is reset before each call, since the call overwrites it with the
    // name's length without the terminator.
    DWORD size = kMaxRegistryKeyName + 1;
    const LONG rc = RegEnumKeyExW(key.get(), i, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS) return ReadFailed(err, rc, *target);
    out << ce::Utf16ToUtf8(std::u16string_view(name, size)) << "\n";
  }
  // The longest value name and the largest data are asked for once, so one pair of buffers fits
  // every value.
  DWORD maxName = 0, maxData = 0;
  const LONG info = RegQueryInfoKeyW(
      key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &maxName, &maxData, nullptr, nullptr);
  if (info != ERROR_SUCCESS) return ReadFailed(err, info, *target);
  // maxName counts no terminator, so one unit is added for it.
  std::u16string valueName(maxName + 1, u'\0');
  std::vector<uint8_t> data(maxData);
  for (DWORD i = 0;; ++i) {
    DWORD nameSize = maxName + 1, dataSize = maxData, type = 0;
    const LONG rc = RegEnumValueW(key.get(), i, valueName.data(), &nameSize, nullptr, &type, data.data(), &dataSize);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS) return ReadFailed(err, rc, *target);
    // Only nameSize units of the name and dataSize bytes of the shared data buffer belong to this
    // value.
    out << ce::Utf16ToUtf8(std::u16string_view(valueName.data(), nameSize)) << "\t" << TypeName(type) << "\t"
        << FormatData(type, std::vector<uint8_t>(data.begin(), data.begin() + dataSize)) << "\n";
  }
  return kExitOk;
}

std::string ReportLine(const ce::registry::Change& change) {
  using ce::registry::ChangeKind;
  // A value change gives NAME<TAB>TYPE<TAB>DATA or NAME<TAB>deleted. Key changes start with a tab,
  // which leaves the name column empty.
  const std::string name = ce::Utf16ToUtf8(change.valueName);
  switch (change.kind) {
    case ChangeKind::ValueSet: return name + "\t" + TypeName(change.type) + "\t" + FormatData(change.type, change.data);
    case ChangeKind::ValueDeleted: return name + "\tdeleted";
    case ChangeKind::KeyCreated: return "\tkey-created";
    case ChangeKind::KeyDeleted: return "\tkey-deleted";
  }
  return {};
}

int Watch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  bool explained = false;
  const auto options = ParseWatchOptions(args, &err, &explained);
  // explained is set when ParseWatchOptions has printed its own message, so no usage text follows.
  // words holds what remains after --count and --timeout.
  if (!options) return explained ? kExitUsage : Usage(err, "watch");
  const std::vector<std::string>& words = options->words;
  const std::optional<long> count = options->count, timeout = options->timeout;
  const auto target = ParseTarget(words, 1, err);
  if (!target || words.size() > 3) return Usage(err, "watch");

  // The count of reported changes and the output they go to, which the
  // notifier's thread writes.
  std::mutex mutex;
  std::condition_variable done;
  long reported = 0;
  HREGNOTIFY watch = nullptr;
  const HRESULT hr = ce::RegistryWatch(
      target->root,
      target->key.c_str(),
      target->value ? target->value->c_str() : nullptr,
      [&](HREGNOTIFY, const ce::registry::Change& change) {
        std::lock_guard lock(mutex);
        // Changes past the count are dropped, so at most count lines are printed even if the
        // notifier calls again before the watch is closed.
        if (count && reported >= *count) return;
        out << ReportLine(change) << std::endl;
        ++reported;
        // Wakes the waiting thread, which checks the count itself.
        done.notify_all();
      },
      &watch);
  if (FAILED(hr)) return Fail(err, "cannot watch " + Describe(*target));

  // Stays true without a timeout, because the plain wait returns only once the count is reached.
  bool finished = true;
  {
    std::unique_lock lock(mutex);
    const auto reachedCount = [&] { return count && reported >= *count; };
    if (timeout) {
      // wait_for with a predicate gives false when the seconds run out before the count is
      // reached.
      finished = done.wait_for(lock, std::chrono::seconds(*timeout), reachedCount);
    } else {
      done.wait(lock, reachedCount);
    }
  }
  // Closed before returning, because the callback refers to this function's locals.
  RegistryCloseNotification(watch);
  return finished ? kExitOk : Fail(err, "timed out watching " + Describe(*target));
}

int RunReg(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return Usage(err, "");
  // The subcommand word is dropped, so each handler's args start with ROOT.
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "get") return Get(rest, out, err);
  if (args[0] == "set") return Set(rest, err);
  if (args[0] == "delete") return Delete(rest, err);
  if (args[0] == "list") return List(rest, out, err);
  if (args[0] == "watch") return Watch(rest, out, err);
  return Usage(err, args[0].c_str());
}

}  // namespace

const Command kRegCommand{"reg",
                          "reg get    HKLM|HKCU KEY [VALUE]\tprint a value (no VALUE: the default value)\n"
                          "reg set    HKLM|HKCU KEY VALUE dword N | sz TEXT | binary HEX\n"
                          "reg delete HKLM|HKCU KEY [VALUE]\tdelete a value, or the key with all below it\n"
                          "reg list   HKLM|HKCU KEY\tsub-keys, then name<TAB>type<TAB>data lines\n"
                          "reg watch  HKLM|HKCU KEY [VALUE] [--count N] [--timeout SEC]"
                          "\tprint each change as it happens\n"
                          "\t(SEC at most 31536000, a year)\n",
                          RunReg};

}  // namespace velora::device
