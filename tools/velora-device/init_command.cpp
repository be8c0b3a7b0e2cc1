#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ce/change_points.h"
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
#include "tools/velora-device/sample_file.h"

namespace velora::device {
namespace {

namespace fs = std::filesystem;

// Placeholders that keep empty folders in the source tree are not part of the phone.
constexpr char kFolderPlaceholder[] = ".gitkeep";

// Writes all of `chunk` to `fd`; the errno of the write that failed, 0
// when written.
int WriteAll(int fd, std::string_view chunk) {
  while (!chunk.empty()) {
    const ssize_t wrote = write(fd, chunk.data(), chunk.size());
    if (wrote >= 0) {
      chunk.remove_prefix(static_cast<size_t>(wrote));
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

// Copies the regular file `from` into a new private file `to`; why it was
// not copied, for the end of a line, or nothing. Each failure keeps its own
// errno (the standard library's copy says EIO for any failed write, a full
// disk's included).
std::string CopyIntoNewFile(const fs::path& from, const fs::path& to) {
  SampleFile in(from);
  if (!in.opened()) return in.Refusal("regular file or folder");
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  int error = out < 0 ? errno : 0;
  // The mode whatever the umask.
  if (error == 0 && fchmod(out, 0600) != 0) error = errno;
  if (error == 0) error = in.Read([out](std::string_view chunk) { return WriteAll(out, chunk); });
  if (out >= 0 && close(out) != 0 && error == 0) error = errno;
  return error == 0 ? std::string() : ErrnoReason(error);
}

// Into the private root: folders 0700, files 0600, whatever the sample's
// modes (a build's outputs are readable by all).
bool CopyTree(const fs::path& from, const fs::path& to, std::string* error) {
  std::error_code ec;
  fs::path failed = from;
  std::string why;
  for (fs::recursive_directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path target = to / it->path().lexically_relative(from);
    failed = it->path();
    if (it->is_directory(ec)) {
      if (!ce::MakePrivateFolder(target)) why = ErrnoReason(errno);
    } else if (!ec && it->path().filename() != kFolderPlaceholder) {
      why = CopyIntoNewFile(it->path(), target);
    }
    if (ec || !why.empty()) break;
  }
  if (ec) why = ErrnoReason(ec.value());
  if (!why.empty()) *error = "cannot copy " + failed.string() + why;
  return why.empty();
}

// The whole of a seed file of the sample into `text`, where there is one;
// why it cannot be read, for the end of a line, or nothing.
std::string ReadSeedFile(const fs::path& file, std::string* text) {
  if (!fs::exists(file)) return {};
  SampleFile in(file);
  if (!in.opened()) return in.Refusal("regular file");
  const int error = in.Read([text](std::string_view chunk) {
    text->append(chunk);
    return 0;
  });
  return error == 0 ? std::string() : ErrnoReason(error);
}

// A seed file of the sample read by its parser; a missing file is an empty
// seed. nullopt, said on `err`, when it cannot be read or parsed.
template <class Parse>
auto ReadSeed(const fs::path& file, Parse parse, std::ostream& err) -> decltype(parse(std::string_view(), nullptr)) {
  std::string text, error;
  if (const std::string why = ReadSeedFile(file, &text); !why.empty()) {
    err << "velora-device: cannot read " << file.string() << why << "\n";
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
      [&] {
        if (fs::exists(source / "fs") && !CopyTree(source / "fs", root / "fs", error)) return false;
        // Halfway: the phone's files are there, its stores are not yet.
        ce::ReachChangePoint("phone files copied");
        return true;
      },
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
  // Held from before the root is this init's to the end of the program.
  HeldStopSignals signals;
  DeviceRootClaim claim(root);
  if (!claim.Take(&error) || !Populate(source, root, *seed, *contacts, *messages, *calls, *music, signals, &error)) {
    return Fail(err, error);
  }
  // The last look for a stop signal is behind: the device is whole, still
  // marked unfinished, and a stop signal that comes from here on is never
  // acted on.
  ce::ReachChangePoint("device whole");
  if (!claim.Keep(&error)) return Fail(err, error);
  out << "device initialised at " << root.string() << "\n";
  return kExitOk;
}

}  // namespace

const Command kInitCommand{"init", "init [--from DIR]\tcopy a sample device into an empty device root\n", RunInit};

}  // namespace velora::device
