// `companion`: puts the fake operator libraries and the fake transport
// libraries of the outside MMS client on the device under the names the
// shell loads them by, or takes them away.
#include <algorithm>
#include <array>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <vector>

#include "operators/names.h"
#include "operators/pellam/companion_abi.h"
#include "platform/ce/files/paths.h"
#include "platform/ce/files/private_folder.h"
#include "platform/ce/files/replace_file.h"
#include "platform/ce/kernel/companion_programs.h"
#include "platform/mms/transport_abi.h"
#include "tools/velora-device/command_errors.h"

namespace velora::device {
namespace {

struct Companion {
  std::string_view name;
  const char16_t* fileName;  // in "\Windows\"
  const char* fake;          // beside velora-device
};

constexpr std::array kCompanions = {
    Companion{"downloads", kPellamDownloadsLibrary, "velora-fake-downloads.so"},
    Companion{"photo-upload", kPellamPhotoLibrary, "velora-fake-photo-upload.so"},
    Companion{"stocks", Velora::Operators::Names::kStockLibrary, "velora-fake-stocks.so"},
    Companion{"ticker-a", Velora::Operators::Names::kTickerLibraryA, "velora-fake-ticker-a.so"},
    Companion{"ticker-b", Velora::Operators::Names::kTickerLibraryB, "velora-fake-ticker-b.so"},
    // Two versions of the client's library, under its one name.
    Companion{"mms-transport", mms::kTransportLibrary, "velora-fake-mms-transport.so"},
    Companion{"mms-transport-without-forward", mms::kTransportLibrary, "velora-fake-mms-transport-without-forward.so"},
};

std::optional<std::filesystem::path> DevicePath(const Companion& companion) {
  return ce::MapPath(u"\\Windows\\" + std::u16string(companion.fileName));
}

std::filesystem::path FakePath(const Companion& companion) { return ce::ProgramDirectory() / companion.fake; }

// Empty for a file that is missing or cannot be read.
std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The device holds this fake, not another file of its name: two fakes may
// stand for one library.
bool Present(const Companion& companion) {
  const auto path = DevicePath(companion);
  if (!path) return false;
  const std::vector<uint8_t> held = FileBytes(*path);
  return !held.empty() && held == FileBytes(FakePath(companion));
}

int List(std::ostream& out) {
  for (const Companion& companion : kCompanions) {
    out << companion.name << "\t" << (Present(companion) ? "present" : "absent") << "\n";
  }
  return kExitOk;
}

// A new file renamed over the old one: a shell that has the old one loaded
// keeps it whole.
int Add(const Companion& companion, std::ostream& err) {
  const std::filesystem::path fake = FakePath(companion);
  const std::vector<uint8_t> bytes = FileBytes(fake);
  if (bytes.empty()) return Fail(err, "cannot read " + fake.string());
  const auto path = DevicePath(companion);
  if (!path) return Fail(err, "no \\Windows folder on the device");
  if (!ce::MakePrivateFolder(path->parent_path())) {
    return Fail(err, "cannot make " + path->parent_path().string() + ErrnoReason(errno));
  }
  if (const int error = ce::ReplaceFileContents(*path, bytes); error != 0) {
    return Fail(err, "cannot write " + path->string() + ErrnoReason(error));
  }
  return kExitOk;
}

int Remove(const Companion& companion, std::ostream& err) {
  std::error_code error;
  const auto path = DevicePath(companion);
  if (path) std::filesystem::remove(*path, error);
  if (error) return Fail(err, "cannot remove " + path->string() + ErrnoReason(error.value()));
  return kExitOk;
}

int RunCompanion(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() == 1 && args[0] == "list") return List(out);
  if (args.size() != 2 || (args[0] != "add" && args[0] != "remove")) return UsageError(err, "companion");
  const auto companion = std::ranges::find(kCompanions, std::string_view(args[1]), &Companion::name);
  if (companion == kCompanions.end()) return UsageError(err, "companion");
  return args[0] == "add" ? Add(*companion, err) : Remove(*companion, err);
}

}  // namespace

const Command kCompanionCommand{
    "companion",
    "companion list\tNAME<TAB>present|absent, one a line\n"
    "companion add | remove NAME\tputs the fake library NAME (downloads, photo-upload, stocks, ticker-a, "
    "ticker-b, mms-transport, mms-transport-without-forward) into \\Windows\\ under its own name, or takes "
    "it away\n",
    RunCompanion};

}  // namespace velora::device
