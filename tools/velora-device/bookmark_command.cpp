// `bookmark add NAME URL`: a bookmark added in the phone's browser, at the
// end of its bookmark file as the browser writes it.
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>

#include "platform/ce/files/paths.h"
#include "platform/ce/files/private_folder.h"
#include "platform/ce/files/replace_file.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/commands.h"

namespace velora::device {
namespace {

constexpr char16_t kBookmarkFile[] = u"\\Application Data\\Browser\\bookmarks.adr";
constexpr char kNewFile[] = "Opera Hotlist version 2.0\nOptions: encoding = utf8, version=3\n\n";

// One above the highest ID in the file.
long NextId(const std::string& text) {
  long highest = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line.compare(at, 3, "ID=") != 0) continue;
    try {
      highest = std::max(highest, std::stol(line.substr(at + 3)));
    } catch (const std::exception&) {
      // Not a number: no ID of ours to count.
    }
  }
  return highest + 1;
}

int RunBookmark(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 3 || args[0] != "add") {
    err << "velora-device: bookmark add takes a name and a URL\n" << UsageText();
    return kExitUsage;
  }
  const std::string& name = args[1];
  const std::string& url = args[2];
  if (std::ranges::any_of(name + url, [](char c) { return c == '\n' || c == '\r'; })) {
    err << "velora-device: bookmark: a name or URL is one line\n";
    return kExitUsage;
  }
  const std::optional<std::filesystem::path> file = ce::MapPath(kBookmarkFile);
  if (!file) return Fail(err, "bookmark: no bookmark file on this device");
  // Its folder and the one that holds it, each made private where missing.
  const std::filesystem::path folder = file->parent_path();
  for (const std::filesystem::path& made : {folder.parent_path(), folder}) {
    if (!ce::MakePrivateFolder(made)) {
      return Fail(err, "bookmark: cannot write the bookmark file" + ErrnoReason(errno));
    }
  }
  // What the file holds is kept whole: one that cannot be read is not
  // written over.
  int error = 0;
  const auto existing = ce::ReadWholeFile(*file, std::numeric_limits<size_t>::max(), &error);
  if (!existing && error != ENOENT) return Fail(err, "bookmark: cannot read the bookmark file" + ErrnoReason(error));
  std::string text = existing ? std::string(existing->begin(), existing->end()) : std::string();
  const long id = NextId(text);
  std::ostringstream record;
  record << "#URL\n\tID=" << id << "\n\tNAME=" << name << "\n\tCREATED=" << std::time(nullptr) << "\n\tURL=" << url
         << "\n\n";
  text = (text.empty() ? kNewFile : text) + record.str();
  // Written whole beside it and put in its place: a full disk leaves the
  // file as it was, never half a bookmark.
  if (const int failed = ce::ReplaceFileContents(*file, {reinterpret_cast<const uint8_t*>(text.data()), text.size()})) {
    return Fail(err, "bookmark: cannot write the bookmark file" + ErrnoReason(failed));
  }
  out << id << "\n";
  return kExitOk;
}

}  // namespace

const Command kBookmarkCommand{
    "bookmark", "bookmark add NAME URL\ta bookmark added in the browser; prints its ID\n", RunBookmark};

}  // namespace velora::device
