// Small helpers of the music screen's scripts: random numbers, time texts,
// files of the phone, integer arithmetic on script numbers, debug lines and
// the width of a text. Numbers are the integer parts of the scripts' numbers.
#pragma once

#include "foundation/strings/bstring.h"

namespace nuvex {
class GLESText;
}

namespace Velora::Services::Melvane {

class MusicHelper {
 public:
  // rand() % n, seeded from the tick count at every call; 0 (and a debug
  // line) for n = 0.
  static int Random(int n);
  // "M:SS"; division truncates toward zero.
  static Velora::string FormatTime(int seconds);
  static bool FileExists(const Velora::string& path);
  // a / b truncating toward zero; 0 (and a debug line) for b = 0.
  static int IntDevide(int a, int b);
  static int LogicAnd(int a, int b);
  // "[MG] text" as one debug line, the text taken as it is (a "%" in it is
  // no conversion), cut to fit a 256-character line.
  static void RetailMsg(const Velora::string& text);
  // Deletes a file of the phone's file system; a path that leaves it, or a
  // folder, is left alone. Failure is not reported.
  static void DeleteFile(const Velora::string& path);
  // The width in pixels of the text drawn in the font of an engine text
  // element, unwrapped (the widest of its lines); 0 without an element.
  static int GetStringWidth(nuvex::GLESText* textNode, const Velora::string& text);
};

}  // namespace Velora::Services::Melvane
