#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/ce/errno_errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/files/private_folder.h"
#include "services/media/library/library_writer.h"
#include "tools/velora-device/call_seed.h"
#include "tools/velora-device/commands.h"
#include "tools/velora-device/messages_seed.h"
#include "tools/velora-device/pim_seed.h"
#include "tools/velora-device/registry_seed.h"

namespace velora::device {
namespace {

namespace fs = std::filesystem;

// Placeholders that keep empty folders in the source tree are not part of the phone.
constexpr char kFolderPlaceholder[] = ".gitkeep";

// Into the private root: folders 0700, files 0600, whatever the sample's
// modes (a build's outputs are readable by all).
bool CopyTree(const fs::path& from, const fs::path& to, std::string* error) {
  std::error_code ec;
  for (fs::recursive_directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path target = to / fs::relative(it->path(), from);
    if (it->is_directory()) {
      if (!ce::MakePrivateFolder(target)) ec = std::error_code(errno, std::generic_category());
    } else if (it->path().filename() != kFolderPlaceholder) {
      if (fs::copy_file(it->path(), target, ec)) {
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write, ec);
      }
    }
    if (ec) break;
  }
  if (ec) {
    *error = "cannot copy " + from.string() + ": " + ec.message() + " (error " +
             std::to_string(ce::ErrorFromErrno(ec.value())) + ")";
  }
  return !ec;
}

bool ReadFile(const fs::path& file, std::string* text) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  *text = buffer.str();
  return true;
}

// A seed file of the sample read by its parser; a missing file is an empty
// seed. nullopt, said on `err`, when it cannot be read or parsed.
template <class Parse>
auto ReadSeed(const fs::path& file, Parse parse, std::ostream& err) -> decltype(parse(std::string_view(), nullptr)) {
  std::string text, error;
  if (fs::exists(file) && !ReadFile(file, &text)) {
    err << "velora-device: cannot read " << file.string() << "\n";
    return std::nullopt;
  }
  auto seed = parse(text, &error);
  if (!seed) err << "velora-device: " << file.string() << ": " << error << "\n";
  return seed;
}

// Fills the empty device root; on failure removes what it wrote, so that no
// half-made device is left behind.
bool Populate(const fs::path& source, const fs::path& root, const std::vector<SeedKey>& seed, const PimSeed& contacts,
              const MessagesSeed& messages, const std::vector<CALLLOGENTRY>& calls,
              const Velora::Services::Melvane::LibraryDescription& music, std::string* error) {
  if (!ce::CreateDeviceRoot(root)) {
    *error = "cannot make the device root " + root.string();
    return false;
  }
  if (fs::exists(source / "fs") && !CopyTree(source / "fs", root / "fs", error)) return false;
  if (!(ApplyRegistrySeed(seed, error) && ApplyPimSeed(contacts, error) && ApplyMessagesSeed(messages, error) &&
        ApplyCallSeed(calls, error) && Velora::Services::Melvane::WriteLibrary(music, error))) {
    return false;
  }
  // Last, so that a device root with the mark holds all of the above.
  if (const int failed = ce::MarkDeviceRootInitialised(root); failed != 0) {
    *error = "cannot mark the device root initialised: " + std::generic_category().message(failed);
    return false;
  }
  return true;
}

int RunInit(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  fs::path source = VELORA_SAMPLE_DEVICE;
  if (args.size() == 2 && args[0] == "--from") {
    source = args[1];
  } else if (!args.empty()) {
    err << "velora-device: init takes only --from DIR\n" << UsageText();
    return kExitUsage;
  }
  const fs::path root = ce::DeviceRoot();
  std::error_code ec;
  if (fs::exists(root) && !fs::is_empty(root, ec)) {
    err << "velora-device: the device root " << root.string() << " is not empty\n";
    return kExitFailed;
  }
  if (!fs::is_directory(source)) {
    err << "velora-device: no sample device at " << source.string() << "\n";
    return kExitFailed;
  }
  const auto seed = ReadSeed(source / "registry.txt", ParseRegistrySeed, err);
  if (!seed) return kExitFailed;
  const auto contacts = ReadSeed(source / "pim.txt", ParsePimSeed, err);
  if (!contacts) return kExitFailed;
  const auto messages = ReadSeed(source / "messages.txt", ParseMessagesSeed, err);
  if (!messages) return kExitFailed;
  const auto calls = ReadSeed(source / "calls.txt", ParseCallSeed, err);
  if (!calls) return kExitFailed;
  const auto music = ReadSeed(source / "music.txt", Velora::Services::Melvane::ParseLibraryDescription, err);
  if (!music) return kExitFailed;
  std::string error;
  const bool rootExisted = fs::exists(root);
  if (!Populate(source, root, *seed, *contacts, *messages, *calls, *music, &error)) {
    if (rootExisted) {
      for (const auto& entry : fs::directory_iterator(root, ec)) fs::remove_all(entry.path(), ec);
    } else {
      fs::remove_all(root, ec);
    }
    err << "velora-device: " << error << "\n";
    return kExitFailed;
  }
  out << "device initialised at " << root.string() << "\n";
  return kExitOk;
}

}  // namespace

const Command kInitCommand{"init", "init [--from DIR]\tcopy a sample device into an empty device root\n", RunInit};

}  // namespace velora::device
