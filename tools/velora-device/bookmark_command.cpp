// `bookmark add NAME URL`: a bookmark added in the phone's browser, appended
// to its bookmark file as the browser writes it.
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/ce/files/paths.h"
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
  if (!file) {
    err << "velora-device: bookmark: no bookmark file on this device\n";
    return kExitFailed;
  }
  std::error_code error;
  std::filesystem::create_directories(file->parent_path(), error);
  std::string text;
  if (std::ifstream existing(*file, std::ios::binary); existing) {
    text.assign(std::istreambuf_iterator<char>(existing), std::istreambuf_iterator<char>());
  }
  const long id = NextId(text);
  std::ofstream append(*file, std::ios::binary | std::ios::app);
  if (text.empty()) append << kNewFile;
  append << "#URL\n\tID=" << id << "\n\tNAME=" << name << "\n\tCREATED=" << std::time(nullptr) << "\n\tURL=" << url
         << "\n\n";
  append.flush();
  if (!append) {
    err << "velora-device: bookmark: cannot write the bookmark file\n";
    return kExitFailed;
  }
  out << id << "\n";
  return kExitOk;
}

}  // namespace

const Command kBookmarkCommand{
    "bookmark", "bookmark add NAME URL\ta bookmark added in the browser; prints its ID\n", RunBookmark};

}  // namespace velora::device
