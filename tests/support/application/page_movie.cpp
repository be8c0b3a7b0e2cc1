/*
 * Builds and drives the page fixture. A movie source with one Lua character per name in
 * kCharacters is packed beside the program as pages.nuvex, and the shell is started with a
 * Navigation element whose pages point at those characters. Each character's script appends to the
 * movie's global "seen" through note, which main.lua defines, so Seen reads back what the current
 * request's component has run. The other helpers read the navigation's current request, URL and
 * history, and SetHidden writes a page's permanent store value.
 */
#include "tests/support/application/page_movie.h"

#include <filesystem>
#include <fstream>
#include <map>

#include "services/common/store/store.h"
#include "tests/support/application/config_files.h"
#include "tools/velora-movie/pack.h"

namespace velora::testing {
namespace {

// Each name becomes both a script file, <name>.lua, and an entry of the Pages library; the
// Component attributes in the elements below name these characters.
const char* const kCharacters[] = {"Home", "Calls", "Secret", "Albums", "Artists", "Songs", "Lonely", "Ask", "Pick"};

// The chunk receives its clip as `...`. When it runs it notes "<name> made " followed by the Lua
// type name of _request, and OnReady later notes "<name> ready".
std::string CharacterScript(const std::string& name) {
  return "local clip = ...\n"
         "note(\"" +
         name +
         " made \" .. type(_request))\n"
         "function clip:OnReady() note(\"" +
         name + " ready\") end\n";
}

std::map<std::string, std::string> PagesMovie() {
  std::map<std::string, std::string> files;
  std::string characters;
  for (const char* name : kCharacters) {
    const std::string script = std::string(name) + ".lua";
    files[script] = CharacterScript(name);
    // The entries are joined with ", " so the characters array stays valid JSON; only the first
    // entry has no separator before it.
    if (!characters.empty()) characters += ", ";
    characters += R"({"name": ")" + std::string(name) + R"(", "script": ")" + script + R"("})";
  }
  // One library, "Pages", holds every character. The en-us locale is empty here, unlike the probe
  // movie's.
  files["manifest.json"] = R"({
  "name": "Pages",
  "main": "main.lua",
  "libraries": [{"name": "Pages", "characters": [)" +
                           characters + R"(]}],
  "locales": {"en-us": {}}
})";
  // note is global so every character script can call it; each call appends its text and ";", so
  // two notes leave "A;B;".
  files["main.lua"] = "seen = \"\"\nfunction note(text) seen = seen .. text .. \";\" end\n";
  return files;
}

// PageElement("Home", 1, "Title=\"[[Title]]\"") gives a Page named Home.page, Order 1 and
// PackageName Home, holding a ComponentReference "page" to pages.nuvex with Component Home. A
// query can be passed in through reference.
std::string PageElement(const std::string& name, int order, const std::string& attributes,
                        const std::string& reference = "pages.nuvex") {
  return "<Page Name=\"" + name + ".page\" Order=\"" + std::to_string(order) + "\" PackageName=\"" + name + "\" " +
         attributes + "><ComponentReference Name=\"page\" NuvexPath=\"" + reference + "\" Component=\"" + name +
         "\"/></Page>";
}

std::string NavigationElement() {
  // "&amp;" is the XML escape, so the parsed path reads pages.nuvex?tab=recent&filter=all. Music
  // and Empty are nested inside Top, after Secret.
  return "<Navigation><PageGroup Name=\"Top\">" + PageElement("Home", 1, "Title=\"[[Title]]\"") +
         PageElement("Calls", 2, "Default=\"true\" Title=\"Calls\"", "pages.nuvex?tab=recent&amp;filter=all") +
         PageElement("Secret", 3, "Title=\"Secret\"") + "<PageGroup Name=\"Music\">" +
         PageElement("Albums", 1, "Title=\"Albums\"") +
         PageElement("Artists", 2, "Default=\"true\" Title=\"Artists\"") +
         PageElement("Songs", 3, "Default=\"true\" Title=\"Songs\"") + "</PageGroup><PageGroup Name=\"Empty\">" +
         PageElement("Lonely", 1, "Title=\"Lonely\"") + "</PageGroup></PageGroup></Navigation>";
}

std::string DialogManagerElement() {
  return R"(<DialogManager><DialogGroup Name="Root">
  <Dialog Name="ask.dialog" PackageName="Ask">
    <ComponentReference Name="dialogItem" NuvexPath="pages.nuvex?mode=compact&amp;size=small" Component="Ask"/>
  </Dialog>
  <Dialog Name="bare.dialog" PackageName="Bare">
    <ComponentReference Name="frame" NuvexPath="pages.nuvex" Component="Ask"/>
  </Dialog>
  <DialogGroup Name="Phone"><DialogGroup Name="Calls">
    <Dialog Name="end.call.dialog" PackageName="EndCall">
      <ComponentReference Name="dialogItem" NuvexPath="pages.nuvex" Component="Pick"/>
    </Dialog>
  </DialogGroup></DialogGroup>
  <SimpleDialog Name="menu.dialog" PackageName="Menu">
    <ComponentReference Name="dialogItem" NuvexPath="pages.nuvex" Component="Pick"/>
    <DialogItem Name="root" Title="[[Title]]"><DialogItem Name="a" Title="A"/><DialogItem Name="b" Title="B"/></DialogItem>
  </SimpleDialog>
</DialogGroup></DialogManager>)";
}

}  // namespace

// The movie must be on disk before Start writes velora.xml and launches, because the pages refer
// to pages.nuvex.
void PagesTest::StartWithPages(const std::string& dialogManager) {
  BuildPagesMovie();
  Start(NavigationElement() + dialogManager);
}

void PagesTest::StartOnHomeWithDialogs() {
  StartWithPages(DialogManagerElement());
  // ASSERT_TRUE returns from this helper on failure, so Frames is then skipped.
  ASSERT_TRUE(Nav().Navigate(zentrix::URL(u"Velora://Home.page")));
  Frames(4);
}

void PagesTest::BuildPagesMovie() {
  // Sources go under fs/Sources/pages and the packed result beside velora.xml, mirroring
  // BuildProbeMovie.
  const auto source = device_.path() / "fs" / "Sources" / "pages";
  std::filesystem::create_directories(source);
  for (const auto& [relative, content] : PagesMovie()) std::ofstream(source / relative, std::ios::binary) << content;
  std::string error;
  const auto packed = velora::movie::PackMovieDirectory(source, error);
  // The ASSERT returns only from this method, so StartWithPages still calls Start after recording
  // the failure.
  ASSERT_TRUE(packed) << error;
  const auto program = device_.path() / "fs" / "Program Files" / "Velora";
  std::filesystem::create_directories(program);
  std::ofstream(program / "pages.nuvex", std::ios::binary) << *packed;
}

void PagesTest::Frames(int count) {
  for (int frame = 0; frame < count; ++frame) App().Tick(true);
}

// Every missing link in the chain (no request, no component, no clip) gives "". A nil "seen" also
// gives "", and the pop keeps the Lua stack balanced.
std::string PagesTest::Seen() {
  const Velora::Request* request = Nav().GetCurrentRequest();
  if (request == nullptr || request->GetComponent() == nullptr) return "";
  const nuvex::ComponentClip* clip = request->GetComponent()->GetComponentClip();
  if (clip == nullptr) return "";
  lua_State* L = clip->GetLuaState();
  lua_getglobal(L, "seen");
  std::string text = lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "";
  lua_pop(L, 1);
  return text;
}

std::string PagesTest::CurrentCharacter() {
  const Velora::Request* request = Nav().GetCurrentRequest();
  if (request == nullptr || request->GetComponent() == nullptr) return "";
  const nuvex::ComponentClip* clip = request->GetComponent()->GetComponentClip();
  // The character name goes through Velora::string so it reaches UTF-8 the same way the other
  // helpers' strings do.
  return clip != nullptr ? Utf8(Velora::string(clip->GetCharacterName().c_str())) : "";
}

std::string PagesTest::CurrentURL() { return Utf8(Nav().GetCurrentURL()); }

std::vector<std::string> PagesTest::History() {
  std::vector<std::string> history;
  for (const zentrix::URL& url : Nav().GetHistory()) history.push_back(Utf8(url));
  return history;
}

void PagesTest::SetHidden(const std::u16string& pageName, bool hidden) {
  const std::u16string name = u"Velora://" + pageName + u".hidden";
  ASSERT_TRUE(App().GetStore()->SetIntValue(
      Velora::Services::Lifetime_Permanent, Velora::string(name.c_str()), hidden ? 1 : 0));
  // The page map is keyed by the bare name passed in; at() throws std::out_of_range for a name
  // that is not in the top group.
  Nav().GetPageGroup()->GetPages().at(Velora::string(pageName.c_str()))->RefreshVisibility();
}

}  // namespace velora::testing
