#include "tools/velora-movie/commands.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <span>

#include "platform/ce/files/replace_file.h"
#include "platform/ce/files/resolves_inside.h"
#include "tools/velora-movie/pack.h"

namespace velora::movie {
namespace {

// As a compiler's output: readable by all but what the umask withholds, so
// that another user can copy the build's movies into a device of their own.
mode_t OutputMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

int RunPack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 2) {
    err << "velora-movie: pack needs a movie folder and an output file\n" << kUsage;
    return kExitUsage;
  }
  const std::string& folder = args[0];
  const std::string& output = args[1];
  // Packing onto a file of the folder (its own manifest.json, say) would
  // replace the source with the movie made of it.
  std::error_code ec;
  if (ce::ResolvesInside(std::filesystem::absolute(output, ec).parent_path(), folder)) {
    err << "velora-movie: " << output << " is inside the movie folder " << folder << "\n";
    return kExitFailed;
  }
  std::string error;
  const auto packed = PackMovieDirectory(folder, error);
  if (!packed) {
    err << "velora-movie: " << error << "\n";
    return kExitFailed;
  }
  // Written beside the output and renamed over it once complete, so that a
  // full disk leaves the previous movie as it was.
  const int failure = ce::ReplaceFileContents(
      output, std::span(reinterpret_cast<const uint8_t*>(packed->data()), packed->size()), OutputMode());
  if (failure != 0) {
    err << "velora-movie: cannot write " << output << ": " << std::strerror(failure) << "\n";
    return kExitFailed;
  }
  out << "packed " << output << " (" << packed->size() << " bytes)\n";
  return kExitOk;
}

}  // namespace

const char kUsage[] =
    "usage: velora-movie COMMAND ...\n"
    "  pack DIR OUT   pack the movie folder DIR (manifest.json and its Lua files) into the movie file OUT\n";

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << kUsage;
    return kExitUsage;
  }
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "pack") return RunPack(rest, out, err);
  if (args[0] == "help" || args[0] == "--help") {
    out << kUsage;
    return kExitOk;
  }
  err << "velora-movie: unknown command " << args[0] << "\n" << kUsage;
  return kExitUsage;
}

}  // namespace velora::movie
