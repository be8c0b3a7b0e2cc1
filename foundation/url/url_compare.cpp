// Relating two locations, as navigation does to decide whether a page is
// the current one, a sibling of it or below it.
#include "foundation/url/url.h"

namespace zentrix {

int URL::Compare(URL a, URL b) {
  a.EnsureParsed();
  b.EnsureParsed();
  Velora::string directoryA, directoryB;
  int32_t fromA = 0, fromB = 0;
  do {
    directoryA = a.PopFrontDirectoryFrom(fromA);
    directoryB = b.PopFrontDirectoryFrom(fromB);
  } while (directoryA.length() != 0 && directoryB.length() != 0 && directoryA == directoryB);
  a.KeepPathFrom(fromA);
  b.KeepPathFrom(fromB);

  const bool endA = directoryA.length() == 0, endB = directoryB.length() == 0;
  if (endA && endB) {
    if (a.m_kind != b.m_kind) return a.m_kind == kEmpty ? 4 : 3;
    Velora::string nameA, nameB;
    const bool hasA = a.GetFileName(nameA), hasB = b.GetFileName(nameB);
    return hasA == hasB && nameA == nameB ? 1 : 2;
  }
  if (endA) return 4;
  if (endB) return 3;
  const bool lastA = a.PopFrontDirectory().length() == 0;
  const bool lastB = b.PopFrontDirectory().length() == 0;
  return lastA && lastB ? 2 : 0;
}

bool URL::Equals(const URL& other) {
  if (Compare(*this, other) != 1) return false;
  URL parsedOther(other);
  EnsureParsed();
  parsedOther.EnsureParsed();
  return m_query == parsedOther.m_query;
}

}  // namespace zentrix
