/*
 * Turns the page configuration file into launcher items in two stages. ReadRecords maps the device
 * path to a host file, parses it and collects one PreviewRecord per Page of the first PageGroup
 * through ReadPreviewComponent. Read then loads each distinct preview movie once through
 * PreviewMovies and builds one VeloraItem per record, with a localised title, the page, the
 * component and the movie's library name. Any failure returns through Failed, and the caller's
 * list is assigned only after both stages succeed.
 */
#include "services/launcher/velora_builder.h"

#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "foundation/xml/xml_document.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/files/paths.h"
#include "platform/nuvex/debug.h"
#include "platform/nuvex/library_manager.h"
#include "services/launcher/preview_movies.h"

namespace Zeq::Services::Launcher {
namespace {

// Joined with m_fileName it gives the device path \Windows\Velora.xml, which ce::MapPath turns
// into a host path.
constexpr char16_t kFolder[] = u"\\Windows\\";

// One entry per distinct movie path; library is the name of the library found for the movie's own
// path, or empty when there is none.
struct LoadedPreview {
  std::shared_ptr<nuvex::Movie> movie;
  Velora::string library;
};

// Nullopt when the path has no host mapping or the file cannot be opened; an empty file gives an
// empty vector, not nullopt.
std::optional<std::vector<uint8_t>> FileBytes(const Velora::string& path) {
  const auto host = ce::MapPath(path.view());
  if (!host) return std::nullopt;
  std::ifstream in(*host, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Appends pages in document order, and a group with no pages succeeds with no records, which gives
// an empty list. On failure the records already appended stay in the vector, but Read drops it.
bool ReadRecords(const Velora::string& path, std::vector<PreviewRecord>& records) {
  if (!CheckFileExist(path)) return false;
  const auto bytes = FileBytes(path);
  if (!bytes) return false;
  const zentrix::XmlNode root = zentrix::XmlDocument::Parse(*bytes);
  const zentrix::XmlNode group = root.GetChild(u"Navigation").GetChild(u"PageGroup");
  if (!root.IsValid() || !group.IsValid()) return false;
  for (zentrix::XmlNode page = group.GetChild(u"Page"); page.IsValid(); page = page.GetNextSibling(u"Page")) {
    PreviewRecord record;
    page.GetAttribute(u"Name", record.page);
    if (!VeloraXMLParser::ReadPreviewComponent(page, record)) {
      NKDbgPrintfW(u"VeloraXMLParser::ReadPreviewComponent failed");
      return false;
    }
    records.push_back(std::move(record));
  }
  return true;
}

// A title of the form "[[KEY]]" is looked up in the preview's locale; a
// title too short to hold both pairs of brackets looks up the empty key.
Velora::string LocalisedTitle(const Velora::string& title, const nuvex::Movie& movie) {
  const std::u16string_view text = title.view();
  if (!text.starts_with(u"[[")) return title;
  // The last two units are dropped whatever they are: "[[HOME]]" is 8 units, so this takes
  // substr(2, 4), the key "HOME".
  const std::u16string_view key = text.size() >= 4 ? text.substr(2, text.size() - 4) : std::u16string_view{};
  return Velora::string(movie.GetLocale().GetString(key).c_str());
}

// Always false, so a caller can return its result directly after the debug report.
bool Failed() {
  nuvex::Debug::AssertFailure(u"false", u"services\\launcher\\VeloraBuilder", 33);
  NKDbgPrintfW(u"VeloraReader:operator(): xmlDoc.Parse failed");
  return false;
}

}  // namespace

// The title is read even when no preview is found, and only the first "icon_selected" reference
// counts.
bool VeloraXMLParser::ReadPreviewComponent(const zentrix::XmlNode& page, PreviewRecord& record) {
  page.GetAttribute(u"Title", record.title);
  for (zentrix::XmlNode reference = page.GetChild(u"ComponentReference"); reference.IsValid();
       reference = reference.GetNextSibling(u"ComponentReference")) {
    Velora::string name;
    if (!reference.GetAttribute(u"Name", name) || name != u"icon_selected") continue;
    reference.GetAttribute(u"NuvexPath", record.moviePath);
    reference.GetAttribute(u"Component", record.component);
    return true;
  }
  return false;
}

// A path with no host mapping counts as missing, the same as a file that cannot be opened.
bool CheckFileExist(const Velora::string& path) {
  const auto host = ce::MapPath(path.view());
  if (host && std::ifstream(*host, std::ios::binary)) return true;
  NKDbgPrintfW(u"CheckFileExist(VeloraDeserializer): can not find %s", path.c_str());
  return false;
}

// A movie that fails to load stops the read before any item is built.
bool VeloraBuilder::Read(std::vector<std::shared_ptr<VeloraItem>>& items) const {
  std::vector<PreviewRecord> records;
  if (!ReadRecords(Velora::string(kFolder) + m_fileName, records)) return Failed();
  std::map<std::u16string, LoadedPreview> previews;
  for (const PreviewRecord& record : records) {
    const std::u16string path(record.moviePath.view());
    // Pages that share a movie path reuse its first load and library name.
    if (previews.contains(path)) continue;
    auto movie = PreviewMovies::Instance().Get(path);
    if (!movie) return Failed();
    const nuvex::Library* library = movie->GetLibraryManager().GetLibrary(movie->GetPath());
    previews.emplace(path, LoadedPreview{movie, library != nullptr ? Velora::string(library->GetName().c_str()) : u""});
  }
  std::vector<std::shared_ptr<VeloraItem>> read;
  for (const PreviewRecord& record : records) {
    // at() finds every path here because the first pass inserted each one or returned.
    const LoadedPreview& preview = previews.at(std::u16string(record.moviePath.view()));
    auto item = std::make_shared<VeloraItem>();
    item->SetName(LocalisedTitle(record.title, *preview.movie));
    item->SetPage(record.page);
    item->SetComponent(record.component);
    item->SetLibrary(preview.library);
    // The index is the page's position in the file, so the third page gets 2.
    item->SetIndex(static_cast<int32_t>(read.size()));
    read.push_back(std::move(item));
  }
  items = std::move(read);
  return true;
}

}  // namespace Zeq::Services::Launcher
