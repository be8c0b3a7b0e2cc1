/*
 * Static helpers for the music screen's scripts that share no state, so any call can stand alone.
 * File checks and deletion first map the script's path to a host path with ce::MapPath and touch
 * the disk only when that mapping succeeds. Their filesystem calls use error_code overloads, so
 * none of them throws.
 */
#include "services/media/music_helper.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ce/debug_output.h"
#include "platform/ce/files/paths.h"
#include "platform/ce/time/clock.h"
#include "platform/nuvex/text_measure.h"

namespace Velora::Services::Melvane {
namespace {

constexpr size_t kRetailLineCapacity = 256;  // terminator included
constexpr std::u16string_view kRetailPrefix = u"[MG] ";
constexpr std::u16string_view kLineEnd = u"\r\n";

}  // namespace

int MusicHelper::Random(int n) {
  // A negative n still gives 0 to |n|-1, because rand() is never negative and % takes the sign of
  // the dividend.
  if (n == 0) {
    NKDbgPrintfW(u"[MusicHelper::Random] no number below 0\r\n");
    return 0;
  }
  std::srand(GetTickCount());
  return std::rand() % n;
}

Velora::string MusicHelper::FormatTime(int seconds) {
  Velora::string text;
  // For 125 seconds this gives "2:05".
  text.format(u"%d:%02d", seconds / 60, seconds % 60);
  return text;
}

bool MusicHelper::FileExists(const Velora::string& path) {
  const auto host = ce::MapPath(path.view());
  std::error_code error;
  return host && std::filesystem::exists(*host, error);
}

int MusicHelper::IntDevide(int a, int b) {
  if (b == 0) {
    NKDbgPrintfW(u"[MusicHelper::IntDevide] %d divided by 0\r\n", a);
    return 0;
  }
  // The one quotient that does not fit gives what the phone's division gives.
  if (a == INT32_MIN && b == -1) return a;
  return a / b;
}

int MusicHelper::LogicAnd(int a, int b) { return a & b; }

void MusicHelper::RetailMsg(const Velora::string& text) {
  // With the 256 capacity, 256 - 1 - 5 - 2 leaves 248 characters of text. Longer text is cut
  // there, while the prefix and line end are always kept.
  const size_t room = kRetailLineCapacity - 1 - kRetailPrefix.size() - kLineEnd.size();
  std::u16string line(kRetailPrefix);
  line += text.view().substr(0, room);
  line += kLineEnd;
  ce::WriteDebugText(line);
}

void MusicHelper::DeleteFile(const Velora::string& path) {
  const auto host = ce::MapPath(path.view());
  std::error_code error;
  // symlink_status does not follow links, so a link is left alone just like a folder. A status
  // error also reads as "not a regular file", so nothing is removed.
  if (!host || !std::filesystem::is_regular_file(std::filesystem::symlink_status(*host, error))) return;
  std::filesystem::remove(*host, error);
}

int MusicHelper::GetStringWidth(nuvex::GLESText* textNode, const Velora::string& text) {
  if (textNode == nullptr) return 0;
  return nuvex::MeasureText(textNode->GetFont(), text.view()).width;
}

}  // namespace Velora::Services::Melvane
