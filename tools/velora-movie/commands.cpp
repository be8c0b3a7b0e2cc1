#include "tools/velora-movie/commands.h"

#include <fstream>

#include "tools/velora-movie/pack.h"

namespace velora::movie {
namespace {

int RunPack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 2) {
    err << "velora-movie: pack needs a movie folder and an output file\n" << kUsage;
    return kExitUsage;
  }
  std::string error;
  const auto packed = PackMovieDirectory(args[0], error);
  if (!packed) {
    err << "velora-movie: " << error << "\n";
    return kExitFailed;
  }
  std::ofstream file(args[1], std::ios::binary | std::ios::trunc);
  file.write(packed->data(), static_cast<std::streamsize>(packed->size()));
  file.close();
  if (!file) {
    err << "velora-movie: cannot write " << args[1] << "\n";
    return kExitFailed;
  }
  out << "packed " << args[1] << " (" << packed->size() << " bytes)\n";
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
