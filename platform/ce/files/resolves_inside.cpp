/*
 * Tells whether a path, once its links are followed, is the root or lies below it.
 */
#include "platform/ce/files/resolves_inside.h"

#include <algorithm>

namespace ce {

bool ResolvesInside(const std::filesystem::path& path, const std::filesystem::path& root) {
  std::error_code ec;
  const std::filesystem::path resolvedRoot = std::filesystem::canonical(root, ec);
  if (ec) return false;
  const std::filesystem::path resolved = std::filesystem::canonical(path, ec);
  if (ec) return false;
  // Canonical forms are compared component by component, so /a/bc is not inside /a/b.
  return std::mismatch(resolvedRoot.begin(), resolvedRoot.end(), resolved.begin(), resolved.end()).first ==
         resolvedRoot.end();
}

}  // namespace ce
