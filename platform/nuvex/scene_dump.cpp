/*
 * Builds the text DumpScene returns: a header with the movie's path, locale, frame count and
 * viewport, then a depth-first walk of the root's children. DumpAsset picks a line format by the
 * asset's dynamic type and recurses into children. Lists and text elements are the exception:
 * their lines end their branch.
 */
#include "platform/nuvex/scene_dump.h"

#include <cstdio>

#include "platform/ce/text.h"
#include "platform/nuvex/component.h"
#include "platform/nuvex/gles_text.h"
#include "platform/nuvex/list_control.h"
#include "platform/nuvex/list_item.h"
#include "platform/nuvex/movie.h"

namespace nuvex {
namespace {

// Prints five decimals, then strips trailing zeros and a bare point. 2457600 gives "37.50000" and
// then "37.5"; 6553600 gives "100.00000", then "100." and "100". "%.5f" always yields a '.', so
// find_last_not_of never returns npos.
std::string Fixed16(int32_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.5f", value / 65536.0);
  std::string result(text);
  result.erase(result.find_last_not_of('0') + 1);
  if (result.back() == '.') result.pop_back();
  return result;
}

const char* YesNo(bool value) { return value ? "yes" : "no"; }

std::string ClipName(const Component& component) {
  const ComponentClip* clip = component.GetComponentClip();
  return clip == nullptr ? "-"
                         : ce::Utf16ToUtf8(clip->GetLibraryName()) + "/" + ce::Utf16ToUtf8(clip->GetCharacterName());
}

// A list shows its realized rows by index instead of its children.
void DumpList(const ListControl& list, int depth, std::string& out) {
  out += "list first=" + std::to_string(list.GetFirst()) + " rows=" + std::to_string(list.GetRows()) +
         " selected=" + std::to_string(list.GetSelectedIndex()) + "\n";
  // Each row is indented one level below the list's own line. A null item, or one whose asset is
  // not a Component, prints "-" for its clip.
  const auto row = [&](const char* kind, int64_t index, IListItem* item) {
    out.append(2 * static_cast<size_t>(depth + 1), ' ');
    const auto* component = item == nullptr ? nullptr : dynamic_cast<const Component*>(&item->GetAsset());
    out += std::string(kind) + " " + std::to_string(index) + " " + (component == nullptr ? "-" : ClipName(*component)) +
           "\n";
  };
  for (const auto& [index, item] : list.RealizedRows()) row("item", index, item);
  // Realized rows are printed first, then the sequential rows, each marked "header" or "item" by
  // its entry's flag.
  for (const auto& entry : list.SequentialRows()) row(entry.header ? "header" : "item", entry.index, entry.row);
}

void DumpText(const GLESText& text, std::string& out) {
  const TextFont& font = text.GetFont();
  out += "text font=" + ce::Utf16ToUtf8(font.name) + " size=" + std::to_string(font.size) +
         " bold=" + YesNo(font.bold) + " italic=" + YesNo(font.italic) + " underline=" + YesNo(font.underline) +
         " strikeout=" + YesNo(font.strikeout) + " width=" + std::to_string(text.GetLayoutWidth()) + "\n";
}

void DumpAsset(const Asset& asset, int depth, std::string& out) {
  out.append(2 * static_cast<size_t>(depth), ' ');
  // The list and text casts are tried before the component cast, so an asset matching more than
  // one takes the first. Anything matching none is printed as a dock with its name.
  if (const auto* list = dynamic_cast<const ListControl*>(&asset)) {
    DumpList(*list, depth, out);
    return;
  }
  if (const auto* text = dynamic_cast<const GLESText*>(&asset)) {
    DumpText(*text, out);
    return;
  }
  if (const auto* component = dynamic_cast<const Component*>(&asset)) {
    out += "component " + ClipName(*component);
    out += std::string(" visible=") + YesNo(component->IsVisible());
    out += " opacity=" + Fixed16(component->GetOpacity());
    out += std::string(" smart=") + YesNo(component->IsSmartComponent());
  } else {
    out += "dock " + ce::Utf16ToUtf8(asset.GetName());
  }
  out += "\n";
  for (const Asset* child : asset.GetChildren()) DumpAsset(*child, depth + 1, out);
}

}  // namespace

std::string DumpScene(const Movie& movie) {
  const Viewport& viewport = movie.GetViewport();
  std::string out = "movie " + ce::Utf16ToUtf8(movie.GetPath()) + "\n";
  out += "locale " + ce::Utf16ToUtf8(movie.GetLocale().GetName()) + "\n";
  out += "frames " + std::to_string(movie.GetFrameCount()) + "\n";
  out += "viewport " + std::to_string(viewport.x) + " " + std::to_string(viewport.y) + " " +
         std::to_string(viewport.width) + " " + std::to_string(viewport.height) + "\n";
  for (const Asset* child : movie.GetRoot().GetChildren()) DumpAsset(*child, 0, out);
  return out;
}

}  // namespace nuvex
