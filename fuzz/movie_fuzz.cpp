// A movie file and its manifest, as the engine reads them from the device:
// the bytes as a whole movie file, as the content of one whose trailer is
// right (so that the entries are read, not just the digest refused), and as
// a manifest's JSON text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/nuvex/movie_manifest.h"
#include "platform/nuvex/movie_package.h"
#include "platform/nuvex/movie_trailer.h"

namespace {

void ReadManifest(std::string_view json) {
  std::string error;
  const auto manifest = nuvex::ParseMovieManifest(json, error);
  if (manifest) manifest->Scripts();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  nuvex::DecodeMoviePackage(bytes);
  ReadManifest(bytes);

  std::string sealed(bytes);
  const auto trailer = nuvex::BuildMovieTrailer(sealed);
  sealed.append(reinterpret_cast<const char*>(trailer.data()), trailer.size());
  const auto entries = nuvex::DecodeMoviePackage(sealed);
  if (!entries) return 0;
  // A file that decodes is the one encoding of its entries.
  if (nuvex::EncodeMoviePackage(*entries) != sealed) std::abort();
  for (const auto& entry : *entries) {
    if (entry.name == nuvex::kMovieManifestName) ReadManifest(entry.data);
  }
  return 0;
}
