#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "platform/ce/files/device_root.h"
#include "platform/ce/files/private_folder.h"
#include "services/media/library/library_writer.h"
#include "tools/velora-device/call_seed.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/commands.h"
#include "tools/velora-device/device_root_claim.h"
#include "tools/velora-device/held_stop_signals.h"
#include "tools/velora-device/messages_seed.h"
#include "tools/velora-device/pim_seed.h"
#include "tools/velora-device/registry_seed.h"

namespace velora::device {
namespace {

namespace fs = std::filesystem;

// Placeholders that keep empty folders in the source tree are not part of the phone.
constexpr char kFolderPlaceholder[] = ".gitkeep";

// Copies the file `from` into a new private file `to`; the errno of the call
// that failed, 0 when copied. Each failure keeps its own errno (the standard
// library's copy says EIO for any failed write, a full disk's included).
int CopyIntoNewFile(const fs::path& from, const fs::path& to) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  int error = out < 0 ? errno : 0;
  // The mode whatever the umask.
  if (error == 0 && fchmod(out, 0600) != 0) error = errno;
  char buffer[64 * 1024];
  while (error == 0) {
    const ssize_t got = read(in, buffer, sizeof buffer);
    if (got < 0) {
      if (errno != EINTR) error = errno;
      continue;
    }
    if (got == 0) break;
    for (ssize_t put = 0; error == 0 && put < got;) {
      const ssize_t wrote = write(out, buffer + put, static_cast<size_t>(got - put));
      if (wrote >= 0) {
        put += wrote;
      } else if (errno != EINTR) {
        error = errno;
      }
    }
  }
  if (out >= 0 && close(out) != 0 && error == 0) error = errno;
  close(in);
  return error;
}

// Into the private root: folders 0700, files 0600, whatever the sample's
// modes (a build's outputs are readable by all).
bool CopyTree(const fs::path& from, const fs::path& to, std::string* error) {
  std::error_code ec;
  fs::path failed = from;
  for (fs::recursive_directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path target = to / it->path().lexically_relative(from);
    failed = it->path();
    if (it->is_directory(ec)) {
      if (!ce::MakePrivateFolder(target)) ec = std::error_code(errno, std::generic_category());
    } else if (!ec && it->path().filename() != kFolderPlaceholder) {
      if (const int copyError = CopyIntoNewFile(it->path(), target); copyError != 0) {
        ec = std::error_code(copyError, std::generic_category());
      }
    }
    if (ec) break;
  }
  if (ec) *error = "cannot copy " + failed.string() + ErrnoReason(ec.value());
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

// A stop signal came since the last look: said on `error` as what ended
// the init.
bool StoppedBySignal(HeldStopSignals& signals, const fs::path& root, std::string* error) {
  const char* signal = signals.Came();
  if (signal != nullptr) {
    *error = "init stopped by " + std::string(signal) + " before the device at " + root.string() +
             " was whole; what it made is taken away";
  }
  return signal != nullptr;
}

// Fills the device root, which this init has taken, step by step; a stop
// signal that came meanwhile ends it between two steps.
bool Populate(const fs::path& source, const fs::path& root, const std::vector<SeedKey>& seed, const PimSeed& contacts,
              const MessagesSeed& messages, const std::vector<CALLLOGENTRY>& calls,
              const Velora::Services::Melvane::LibraryDescription& music, HeldStopSignals& signals,
              std::string* error) {
  const std::function<bool()> steps[] = {
      [&] {
        for (const fs::path& folder : {ce::FileSystemRoot(), ce::RunDirectory()}) {
          if (!ce::MakePrivateFolder(folder)) {
            *error = "cannot make the folder " + folder.string() + ErrnoReason(errno);
            return false;
          }
        }
        return true;
      },
      [&] { return !fs::exists(source / "fs") || CopyTree(source / "fs", root / "fs", error); },
      [&] { return ApplyRegistrySeed(seed, error); },
      [&] { return ApplyPimSeed(contacts, error); },
      [&] { return ApplyMessagesSeed(messages, error); },
      [&] { return ApplyCallSeed(calls, error); },
      [&] { return Velora::Services::Melvane::WriteLibrary(music, error); },
  };
  for (const auto& step : steps) {
    if (StoppedBySignal(signals, root, error) || !step()) return false;
  }
  return !StoppedBySignal(signals, root, error);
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
  // Held while the root is this init's: let go after what it made is given
  // back.
  HeldStopSignals signals;
  DeviceRootClaim claim(root);
  if (!claim.Take(&error) || !Populate(source, root, *seed, *contacts, *messages, *calls, *music, signals, &error) ||
      !claim.Keep(&error)) {
    err << "velora-device: " << error << "\n";
    return kExitFailed;
  }
  out << "device initialised at " << root.string() << "\n";
  return kExitOk;
}

}  // namespace

const Command kInitCommand{"init", "init [--from DIR]\tcopy a sample device into an empty device root\n", RunInit};

}  // namespace velora::device
