// The phone's commands on a device root that cannot be written: a disk filled
// to the last byte, and a root mounted read-only. What is stored is never
// said to be missing, a change that could not be made never ends with 0, and
// every failure names the full disk or the read-only root; nothing is lost.
// Every form of the usage is in the table, as a command run here or as one
// that writes nothing of the device, so that no new form is left out.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/device_fixture.h"
#include "tests/support/process.h"
#include "tests/support/read_only_view.h"
#include "tests/support/small_filesystem.h"
#include "tests/tools/velora-device/usage_forms.h"

namespace unwritable_root_test {
namespace {

namespace fs = std::filesystem;
using velora::testing::ProcessResult;
using velora::testing::ProgramPath;
using velora::testing::RunProgram;

// Room for the device and its stores' logs.
constexpr size_t kUnwritableDeviceBytes = 16 * 1024 * 1024;

// OnRoot puts the program's path and --device ROOT before the words; words is taken by value, so
// the caller's vector is left as it was.
ProcessResult OnRoot(const fs::path& root, std::vector<std::string> words) {
  words.insert(words.begin(), {ProgramPath("velora-device"), "--device", root.string()});
  return RunProgram(words);
}

// What MakeDevice made that the commands name by number, and the host files
// they read.
struct MadeDevice {
  // The id of the delivered message: the first line of what sms deliver printed.
  std::string message;       // the message "Hi there"
  // The id of the contact: the first line of what contact add printed.
  std::string contact;       // the contact Ann
  // Path of the weather reply file on the host, read by forecast store and widgets block.
  std::string forecast;      // a weather server's reply
  // Path of the music library file on the host, read by music library load.
  std::string musicLibrary;  // a music library's description
};

// A device with one of each thing the commands name, besides the sample's:
// the message "Hi there", the call at position 0, MMS message "K1", the
// contact Ann, the mail account Home, the forecast of city 123, the program
// Foo, the dial-up connection Work, the fake library ticker-a and the value
// HKCU\Software\Test V. The host files lie beside the root, in `files`.
MadeDevice MakeDevice(const fs::path& root, const fs::path& files) {
  // The host files go in their own directory outside the root, so commands can still read them
  // after the root is filled or made read-only.
  fs::create_directories(files);
  MadeDevice made;
  made.forecast = (files / "reply.xml").string();
  // A complete weather reply with current conditions and one forecast day, for forecast store to
  // keep under city 123.
  std::ofstream(made.forecast)
      << "<?xml version='1.0' encoding='utf-8'?><weather><current><temp c='-2' f='28'/><condition icon='22'>Snow"
         "</condition></current><forecast><day><date>12/14/2026</date><name>Tonight</name><condition icon='38'>"
         "Cloudy</condition><low c='-5' f='23'/><winddir direction='NNW'/><windspd kph='15' mph='9'/></day>"
         "</forecast></weather>";
  made.musicLibrary = (files / "music.txt").string();
  // One tab-separated song line, the form music library load reads.
  std::ofstream(made.musicLibrary)
      << "song\tdevice\t1\t\\My Documents\\My Music\\Tide.mp3\tTide\tVale\tLights\tPop\t\n";
  // The steps run in order: init comes first because every later step needs a device to write to.
  const std::vector<std::vector<std::string>> steps = {
      {"init"},
      {"store", "add", "Home", "--address", "me@home.example"},
      {"call", "add", "--direction", "missed", "--number", "+4930111"},
      {"mms", "add", "K1", "--from", "+4930222", "Picture"},
      {"forecast", "store", "123", made.forecast},
      {"program", "install", "Foo"},
      {"phone", "connect", "Work", "vpn"},
      {"companion", "add", "ticker-a"},
      {"reg", "set", "HKCU", "Software\\Test", "V", "dword", "1"},
  };
  // EXPECT rather than ASSERT: a failed step is reported and the remaining steps still run.
  for (const auto& words : steps) {
    const ProcessResult done = OnRoot(root, words);
    EXPECT_EQ(done.exitCode, 0) << words[0] << ": " << done.err;
  }
  // Contact add and sms deliver run on their own because their output carries the ids the table
  // names.
  const ProcessResult added = OnRoot(root, {"contact", "add", "FirstName=Ann"});
  EXPECT_EQ(added.exitCode, 0) << added.err;
  const ProcessResult delivered = OnRoot(root, {"sms", "deliver", "+4930111", "Hi there"});
  EXPECT_EQ(delivered.exitCode, 0) << delivered.err;
  // substr up to the first newline; with no newline find gives npos and the whole output is taken.
  made.message = delivered.out.substr(0, delivered.out.find('\n'));
  made.contact = added.out.substr(0, added.out.find('\n'));
  return made;
}

// What a command does on a root that cannot be written.
enum class Outcome {
  // On a read, a failure is allowed as long as it names the reason; a successful read may be
  // checked against shows.
  kReads,  // it reads: it prints what is stored, or fails naming why
  // Failure is the only accepted result: status 1, with the reason in velora-device's last line.
  kFails,  // it cannot do its job: it fails naming why
  // Both are accepted; if it fails, it must fail as a kFails command does.
  kMayDo,  // it may do its job without room (a removal): done, or it fails naming why
};

// One row of the table: the usage form it covers, the words it runs, and what is expected of it on
// each kind of unwritable root.
struct CommandCase {
  const char* form;  // the usage form it runs
  std::vector<std::string> words;
  Outcome onFullDisk;
  Outcome onReadOnlyRoot;
  // When set, this text must never appear in the error output, since the thing it names is stored
  // on the device.
  const char* missing = nullptr;  // what it would say of a thing that is not there
  // Looked for as a substring of standard output, only when the outcome is kReads and the command
  // ended 0.
  std::string shows = {};         // what a read that ends 0 prints of the device; empty: not checked
};

// Short names so that the table's rows stay readable.
constexpr Outcome kReads = Outcome::kReads;
constexpr Outcome kFails = Outcome::kFails;
constexpr Outcome kMayDo = Outcome::kMayDo;

// The table takes the ids from MakeDevice so the words name things that exist; the table test
// builds it with an empty MadeDevice because it reads only the forms.
std::vector<CommandCase> CommandCases(const MadeDevice& made) {
  const std::string& message = made.message;
  const std::string& contact = made.contact;
  // A class id in braces for notification show; any well-formed text of this shape serves.
  const char* kClass = "{11111111-2222-3333-4444-555555555555}";
  // A form with several alternatives appears once per alternative run, so a single form may head
  // several rows.
  return {
      {"reg set    HKLM|HKCU KEY VALUE dword N | sz TEXT | binary HEX",
       {"reg", "set", "HKCU", "Software\\Test", "W", "dword", "2"},
       kFails,
       kFails},
      {"reg delete HKLM|HKCU KEY [VALUE]", {"reg", "delete", "HKCU", "Software\\Test", "V"}, kFails, kFails},
      {"send backlight on|off", {"send", "backlight", "off"}, kFails, kFails},
      {"send rotate 0|90|180|270", {"send", "rotate", "90"}, kFails, kFails},
      {"send sip on|off", {"send", "sip", "on"}, kFails, kFails},
      {"window open CLASS [--title TEXT] [--owner shell] [--module PATH] [--child CLASS]... [--ignore-close]",
       {"window", "open", "Notes"},
       kFails,
       kFails},
      {"phone signal N | network TYPE | data on|off", {"phone", "signal", "3"}, kFails, kFails},
      {"phone signal N | network TYPE | data on|off", {"phone", "network", "EDGE"}, kFails, kFails},
      {"phone signal N | network TYPE | data on|off", {"phone", "data", "off"}, kFails, kFails},
      {"phone roaming on|off | service on|off", {"phone", "roaming", "on"}, kFails, kFails},
      {"phone roaming on|off | service on|off", {"phone", "service", "off"}, kFails, kFails},
      {"phone call incoming|outgoing|none | battery PERCENT [charging]", {"phone", "call", "incoming"}, kFails, kFails},
      {"phone call incoming|outgoing|none | battery PERCENT [charging]", {"phone", "battery", "50"}, kFails, kFails},
      {"phone flightmode on|off | cell on|off", {"phone", "flightmode", "on"}, kFails, kFails},
      {"phone flightmode on|off | cell on|off", {"phone", "cell", "off"}, kFails, kFails},
      {"phone wifi off|on|connected | bluetooth off|connectable|discoverable", {"phone", "wifi", "on"}, kFails, kFails},
      {"phone wifi off|on|connected | bluetooth off|connectable|discoverable",
       {"phone", "bluetooth", "discoverable"},
       kFails,
       kFails},
      {"phone sound on|vibrate|none | ringtone PATH", {"phone", "sound", "vibrate"}, kFails, kFails},
      {"phone sound on|vibrate|none | ringtone PATH", {"phone", "ringtone", "\\Windows\\ring.wav"}, kFails, kFails},
      {"phone sim ready|locked|absent", {"phone", "sim", "locked"}, kFails, kFails},
      {"phone alarm N HH:MM mon,tue,... | alarm N off", {"phone", "alarm", "0", "07:30", "mon,tue"}, kFails, kFails},
      {"phone alarm N HH:MM mon,tue,... | alarm N off", {"phone", "alarm", "1", "off"}, kFails, kFails},
      {"phone appointment W SUBJECT FROM TO [free|tentative|busy|away]",
       {"phone", "appointment", "current", "Meeting", "2026-12-17T10:00", "2026-12-17T11:00"},
       kFails,
       kFails},
      {"phone appointment W clear", {"phone", "appointment", "current", "clear"}, kFails, kFails},
      {"phone connect NAME DEVICETYPE | disconnect NAME", {"phone", "connect", "Office", "modem"}, kFails, kFails},
      {"phone connect NAME DEVICETYPE | disconnect NAME",
       {"phone", "disconnect", "Work"},
       kFails,
       kFails,
       "no connection"},
      {"phone number TEXT", {"phone", "number", "+4930999"}, kFails, kFails},
      {"phone imsi TEXT", {"phone", "imsi", "262011234567890"}, kFails, kFails},
      {"clock set TIME", {"clock", "set", "2026-12-17T10:00"}, kFails, kFails},
      {"status set NAME VALUE", {"status", "set", "SystemVolume", "40"}, kFails, kFails},
      {"contact add FIELD=VALUE ...", {"contact", "add", "FirstName=Bob"}, kFails, kFails},
      {"contact set OID FIELD=VALUE ...", {"contact", "set", contact, "LastName=Lee"}, kFails, kFails, "no contact"},
      {"contact delete OID", {"contact", "delete", contact}, kFails, kFails, "no contact"},
      {"contact show OID", {"contact", "show", contact}, kReads, kReads, "no contact", "FirstName\tAnn\n"},
      {"contact list [--where RESTRICTION] [--sort FIELD] [--desc]",
       {"contact", "list"},
       kReads,
       kReads,
       "no contact",
       "\n" + contact + "\t"},
      {"contact picture OID FILE", {"contact", "picture", contact, "/dev/null"}, kFails, kFails, "no contact"},
      {"contact choose OID [FIELD] | cancel", {"contact", "choose", contact}, kFails, kFails, "no contact"},
      {"contact choose OID [FIELD] | cancel", {"contact", "choose", "cancel"}, kFails, kFails},
      {"contact generate N", {"contact", "generate", "3"}, kFails, kFails},
      {"mail store add NAME | remove NAME | list", {"mail", "store", "add", "Work"}, kFails, kFails},
      {"mail store add NAME | remove NAME | list",
       {"mail", "store", "remove", "Home"},
       kFails,
       kFails,
       "no message store"},
      {"mail deliver STORE --from ADDR [--name TEXT] [--to ADDR] [--subject TEXT]",
       {"mail", "deliver", "Home", "--from", "ann@example.org", "--text", "Hello"},
       kFails,
       kFails,
       "no message store"},
      {"sms deliver NUMBER TEXT", {"sms", "deliver", "+4930333", "Later"}, kFails, kFails, "no message store"},
      {"message list [STORE [FOLDER]]", {"message", "list"}, kReads, kReads, "no message", message},
      {"message list [STORE [FOLDER]]", {"message", "list", "SMS"}, kReads, kReads, "no message", message},
      {"message show ID", {"message", "show", message}, kReads, kReads, "no message", "Hi there"},
      {"message delete ID", {"message", "delete", message}, kFails, kFails, "no message"},
      {"message move ID inbox|sent|drafts|outbox|deleted|FOLDER",
       {"message", "move", message, "deleted"},
       kFails,
       kFails,
       "no message"},
      {"picker next PATH | cancel", {"picker", "next", "\\Windows\\a.jpg"}, kFails, kFails},
      {"picker next PATH | cancel", {"picker", "cancel"}, kMayDo, kFails},
      {"music start [--delay MS]", {"music", "start"}, kFails, kFails},
      {"music library load FILE", {"music", "library", "load", made.musicLibrary}, kFails, kFails},
      {"music nowplaying", {"music", "nowplaying"}, kReads, kReads, "no music"},
      {"radio broadcast TEXT", {"radio", "broadcast", "Hello"}, kFails, kFails},
      {"notification show CLSID [ID]", {"notification", "show", kClass, "1"}, kFails, kFails},
      {"tray own SLOT PICTURE [--id N] [--message M] [--count K] [--timeout SEC]",
       {"tray", "own", "0", "\\Windows\\a.ico", "--count", "1", "--timeout", "1"},
       kFails,
       kFails},
      {"tray record SLOT add|modify|delete|empty [--icon PICTURE] [--flags F] [--window W] [--id N] [--message M]",
       {"tray", "record", "0", "add", "--icon", "\\Windows\\a.ico"},
       kFails,
       kFails},
      {"companion add | remove NAME", {"companion", "add", "stocks"}, kFails, kFails},
      {"companion add | remove NAME", {"companion", "remove", "ticker-a"}, kMayDo, kFails},
      {"forecast store CITYID FILE [--time TIME]", {"forecast", "store", "124", made.forecast}, kFails, kFails},
      {"forecast delete CITYID", {"forecast", "delete", "123"}, kFails, kFails, "no forecast"},
      {"picture make CE-PATH WIDTH HEIGHT [--orientation N] [--exif-thumb] [--frames N]",
       {"picture", "make", "\\My Documents\\made.jpg", "10", "10"},
       kFails,
       kFails},
      {"net up | down | suspend", {"net", "up"}, kFails, kFails},
      {"net up | down | suspend", {"net", "down"}, kFails, kFails},
      {"net up | down | suspend", {"net", "suspend"}, kFails, kFails},
      {"net fail internet|corporate|wap|securewap|all ... | fail none", {"net", "fail", "internet"}, kFails, kFails},
      {"net fail internet|corporate|wap|securewap|all ... | fail none", {"net", "fail", "none"}, kFails, kFails},
      {"net proxy none | http|socks4|socks5 SERVER", {"net", "proxy", "http", "proxy.example:80"}, kFails, kFails},
      {"net delay MS", {"net", "delay", "10"}, kFails, kFails},
      {"net links none | LINK ...", {"net", "links", "cellular"}, kFails, kFails},
      {"net connect [--timeout SEC]", {"net", "connect", "--timeout", "2"}, kFails, kFails},
      {"store add NAME [--address ADDR] [--transport TEXT]", {"store", "add", "Work"}, kFails, kFails},
      {"store delete NAME", {"store", "delete", "Home"}, kFails, kFails, "no message store"},
      {"account list", {"account", "list"}, kReads, kReads, "no account", "Home\tme@home.example\n"},
      {"account remove NAME", {"account", "remove", "Home"}, kFails, kFails, "no message store"},
      {"call add --direction missed|incoming|outgoing [--start T] [--end T] [--flags N]",
       {"call", "add", "--direction", "incoming", "--number", "+4930444"},
       kFails,
       kFails},
      {"call list", {"call", "list"}, kReads, kReads, "no call", "\tmissed\t+4930111\t"},
      {"call delete POSITION", {"call", "delete", "0"}, kFails, kFails, "no call"},
      {"call clear", {"call", "clear"}, kFails, kFails, "no call"},
      {"media-indexer run [--hold MS]", {"media-indexer", "run"}, kFails, kFails},
      {"media-indexer hold MS", {"media-indexer", "hold", "10"}, kMayDo, kFails},
      {"program install NAME [--folder SUB] [--icon none|WxH] [--hidden] [--args TEXT]",
       {"program", "install", "Bar"},
       kFails,
       kFails},
      {"program remove NAME [--folder SUB]", {"program", "remove", "Foo"}, kMayDo, kFails, "no program"},
      {"stocks answer market|personal TEXT", {"stocks", "answer", "market", "A,1,2,3|"}, kFails, kFails},
      {"stocks answer market|personal --null", {"stocks", "answer", "personal", "--null"}, kFails, kFails},
      {"stocks answer --init-fail", {"stocks", "answer", "--init-fail"}, kFails, kFails},
      {"ticker feed a TITLE TEXT [--speed N] [--red] [--image PATH]",
       {"ticker", "feed", "a", "Title", "Text"},
       kFails,
       kFails},
      {"ticker feed b TITLE TEXT [--image PATH] [--other TEXT]",
       {"ticker", "feed", "b", "Title", "Text"},
       kFails,
       kFails},
      {"ticker feed a|b --none", {"ticker", "feed", "a", "--none"}, kFails, kFails},
      {"ticker publish [--title T] [--description D] [--datetime T] [--channel C] [--image PATH]",
       {"ticker", "publish", "--title", "T"},
       kFails,
       kFails},
      {"bookmark add NAME URL", {"bookmark", "add", "Foo", "http://example.com/"}, kFails, kFails},
      {"widgets start [--mode MODE]", {"widgets", "start"}, kFails, kFails},
      {"widgets set ID...", {"widgets", "set", "1", "2"}, kFails, kFails},
      {"widgets block FILE", {"widgets", "block", made.forecast}, kFails, kFails},
      {"favourites set SLOT NAME PHONE [IMAGE] [COUNTER=N]...",
       {"favourites", "set", "0", "Ann", "+4930111"},
       kFails,
       kFails},
      {"favourites touch", {"favourites", "touch"}, kFails, kFails},
      {"favourites position POS ID", {"favourites", "position", "0", "1"}, kFails, kFails},
      {"favourites sum ID N", {"favourites", "sum", "1", "2"}, kFails, kFails},
      {"mms add KEY --from ADDRESS [--name NAME] [--time T] [--type N] TEXT",
       {"mms", "add", "K2", "--from", "+4930222", "Later"},
       kFails,
       kFails},
      {"mms list", {"mms", "list"}, kReads, kReads, "no MMS", "K1\t"},
      {"mms delete KEY", {"mms", "delete", "K1"}, kFails, kFails, "no MMS"},
  };
}

// The forms that write nothing of the device root themselves: they read it,
// make the device (init, tested on its own), serve, or ask another program
// to do something and say what it answered.
const std::set<std::string> kWritesNothing = {
    "init [--from DIR]",
    "reg get    HKLM|HKCU KEY [VALUE]",
    "reg list   HKLM|HKCU KEY",
    "reg watch  HKLM|HKCU KEY [VALUE] [--count N] [--timeout SEC]",
    "send home",
    "send key CODE",
    "send tap X Y",
    "send flick up|down|left|right",
    "send close",
    "send message MSG WPARAM LPARAM",
    "send copydata WORD TEXT",
    "scene",
    "softkeys",
    "window close CLASS",
    "window list",
    "journal",
    "phone connections",
    "clock show",
    "status [NAME ...]",
    "status watch NAME [--count N] [--timeout SEC]",
    "body mime|html|plain FILE [--receiver]",
    "contact watch [--count N] [--timeout SEC]",
    "message watch [--count N] [--timeout SEC]",
    "message query STORE [--sent] [--where FIELD OP VALUE]... [--or] [--sort FIELD [--desc]]",
    "music quit",
    "music state",
    "music publish NAME dword N | sz TEXT",
    "music commands [--follow --count N --timeout SEC]",
    "music remote ACTION...",
    "music view ID [--mask HEX] [--value TEXT|N]...",
    "notification list",
    "notification registrations",
    "companion list",
    "forecast show CITYID",
    "picture thumbnail CE-PATH HOST-FILE",
    "picture info CE-PATH",
    "net status",
    "net links",
    "net log",
    "account show NAME",
    "account check-secret NAME TEXT",
    "program list",
    "stocks show",
    "serve weather [--port N] [--empty K] [--status CODE]",
    "serve suggest [--port N] [--status CODE]",
    "widgets stop",
};

// Words joins the words with single spaces for failure messages: {"call", "list"} gives "call
// list".
std::string Words(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// The command's own line: the last of its error output (those before are
// the debug lines of the layers it called, each named once).
std::string LastLine(const std::string& err) {
  // For "a\nb\n": end is 3, rfind('\n', 2) finds 1, and substr(2) gives "b\n", newline kept; an
  // empty text gives "", and text with no newline is returned whole.
  const size_t end = err.ends_with('\n') ? err.size() - 1 : err.size();
  const size_t start = end == 0 ? std::string::npos : err.rfind('\n', end - 1);
  return err.substr(start == std::string::npos ? 0 : start + 1);
}

// The lines velora-device itself wrote.
size_t OwnLines(const std::string& err) {
  // A line counts when it starts the text or follows a newline and begins "velora-device: ";
  // "velora-device: a\nlayer: b\nvelora-device: c\n" counts 2.
  size_t lines = err.starts_with("velora-device: ") ? 1 : 0;
  for (size_t at = err.find("\nvelora-device: "); at != std::string::npos; at = err.find("\nvelora-device: ", at + 1)) {
    ++lines;
  }
  return lines;
}

// Every command on `root`: a read gives what is stored or fails naming
// `reason`; a change fails naming it, in one line of its own.
// `before` makes the root unwritable again before each command (a
// removal that may be done frees room).
void ExpectCommandsNameReason(const fs::path& root, const MadeDevice& made, const std::string& reason,
                              Outcome CommandCase::*outcome, const std::function<void()>& before) {
  // before runs ahead of each command, so a removal that freed room cannot give the next command
  // space to succeed.
  for (const CommandCase& c : CommandCases(made)) {
    before();
    const ProcessResult result = OnRoot(root, c.words);
    const std::string label = Words(c.words) + " (status " + std::to_string(result.exitCode) + "): " + result.err;
    // Checked whatever the outcome: no command may claim a stored thing is missing.
    if (c.missing != nullptr) {
      EXPECT_EQ(result.err.find(c.missing), std::string::npos) << label;
    }
    // The pointer to member picks onFullDisk or onReadOnlyRoot, letting both tests share this
    // loop.
    const Outcome expected = c.*outcome;
    // A read or a removal that fails is held to the same rules as a change: status 1, last line
    // its own, naming the reason, and only one velora-device line in all.
    if (expected == kFails || result.exitCode != 0) {
      EXPECT_EQ(result.exitCode, 1) << label;
      const std::string line = LastLine(result.err);
      EXPECT_TRUE(line.starts_with("velora-device: ")) << label;
      EXPECT_NE(line.find(reason), std::string::npos) << label;
      EXPECT_TRUE(line.ends_with("\n")) << label;
      EXPECT_EQ(OwnLines(result.err), 1u) << "one line: " << label;
    } else if (expected == kReads && !c.shows.empty()) {
      EXPECT_NE(result.out.find(c.shows), std::string::npos) << Words(c.words) << " printed: " << result.out;
    }
  }
}

// Nothing the failed changes touched is gone. `removalsMayBeDone`: on a
// full disk a program's removal needs no room (kMayDo), so Foo may be gone.
void ExpectDeviceWhole(const fs::path& root, const MadeDevice& made, bool removalsMayBeDone) {
  // Each failed change is checked against what MakeDevice stored: the message is still in Inbox,
  // since the move to deleted failed.
  const ProcessResult shown = OnRoot(root, {"message", "show", made.message});
  EXPECT_NE(shown.out.find("folder\tInbox\n"), std::string::npos) << shown.out << shown.err;
  const ProcessResult calls = OnRoot(root, {"call", "list"});
  // rfind("0\t", 0) == 0 tests that the list starts with the call at position 0; the later check
  // shows the incoming call add never landed.
  EXPECT_EQ(calls.out.rfind("0\t", 0), 0u) << calls.out << calls.err;
  EXPECT_EQ(calls.out.find("+4930444"), std::string::npos) << calls.out;
  // The MMS K1 is still listed first, so mms delete and mms add changed nothing.
  EXPECT_EQ(OnRoot(root, {"mms", "list"}).out.rfind("K1\t", 0), 0u);
  EXPECT_NE(OnRoot(root, {"account", "list"}).out.find("Home\tme@home.example\n"), std::string::npos);
  const ProcessResult contact = OnRoot(root, {"contact", "show", made.contact});
  EXPECT_NE(contact.out.find("FirstName\tAnn\n"), std::string::npos) << contact.out << contact.err;
  // Ann is still there and has no LastName, since contact set failed.
  EXPECT_EQ(contact.out.find("LastName"), std::string::npos) << contact.out;
  EXPECT_EQ(OnRoot(root, {"forecast", "show", "123"}).exitCode, 0);
  // Only on the full disk is program remove a kMayDo case, so Foo is looked for only when removals
  // could not be done.
  if (!removalsMayBeDone) {
    EXPECT_NE(OnRoot(root, {"program", "list"}).out.find("Foo"), std::string::npos);
  }
  // The registry value V is still readable, since reg delete failed.
  EXPECT_EQ(OnRoot(root, {"reg", "get", "HKCU", "Software\\Test", "V"}).exitCode, 0);
}

class UnwritableRootCommandTest : public velora::testing::DeviceTest {};

// The table is checked both ways against the usage text: each form is either run or listed as
// writing nothing but not both, and neither list holds a form the usage lacks.
TEST(UnwritableRootTableTest, EveryFormOfTheUsageIsRunOrWritesNothing) {
  std::set<std::string> run;
  // An empty MadeDevice is enough here, since only the forms are collected.
  for (const CommandCase& c : CommandCases(MadeDevice{})) run.insert(c.form);
  const std::vector<std::string> forms = velora::testing::UsageForms();
  for (const std::string& form : forms) {
    EXPECT_TRUE(run.count(form) != 0 || kWritesNothing.count(form) != 0) << "not in the table: " << form;
    EXPECT_FALSE(run.count(form) != 0 && kWritesNothing.count(form) != 0) << "run, yet said to write nothing: " << form;
  }
  for (const std::string& form : run) {
    EXPECT_NE(std::find(forms.begin(), forms.end(), form), forms.end()) << "no such form in the usage: " << form;
  }
  for (const std::string& form : kWritesNothing) {
    EXPECT_NE(std::find(forms.begin(), forms.end(), form), forms.end()) << "no such form in the usage: " << form;
  }
}

TEST_F(UnwritableRootCommandTest, OnAFullDiskNoCommandSaysAStoredThingIsMissingAndEachNamesTheFullDisk) {
  // The phone lies inside a 16 MiB filesystem mounted at root, so filling that filesystem fills
  // the phone's disk.
  const fs::path root = device_.path() / "small";
  velora::testing::SmallFilesystem disk(root, kUnwritableDeviceBytes);
  // Mounting needs privileges; without them the test is skipped instead of failing.
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small filesystem needs root";
  const fs::path phone = root / "phone";
  const MadeDevice made = MakeDevice(phone, device_.path() / "files");
  // Fill runs before each command, since a kMayDo removal may free room the next command could
  // use.
  ExpectCommandsNameReason(phone, made, "the disk is full (error 112)", &CommandCase::onFullDisk, [&] { disk.Fill(); });
  // The room is given back so the checks that follow run on a disk that is no longer full.
  disk.Free();
  ExpectDeviceWhole(phone, made, true);
}

TEST_F(UnwritableRootCommandTest, OnAReadOnlyRootNoCommandSaysAStoredThingIsMissingAndEachNamesTheRoot) {
  // The device is made on a writable root first; only the view made below is read-only.
  const fs::path phone = device_.path() / "phone";
  const MadeDevice made = MakeDevice(phone, device_.path() / "files");
  {
    // The commands run on the view's path, a read-only mount of the same directory; the scope ends
    // the view before the device is checked through its writable path.
    const velora::testing::ReadOnlyView view(phone);
    if (!view.mounted()) GTEST_SKIP() << "a read-only bind mount needs root";
    // Nothing can be freed on a read-only root, so before does nothing, and every kMayDo row of
    // the table is kFails here.
    ExpectCommandsNameReason(view.path(),
                             made,
                             "the device root is on a read-only file system (error 19)",
                             &CommandCase::onReadOnlyRoot,
                             [] {});
  }
  // No removal can succeed on a read-only root, so Foo must still be installed.
  ExpectDeviceWhole(phone, made, false);
}

}  // namespace
}  // namespace unwritable_root_test
