/*
 * Resolves the album's companion programs from HKLM values, falling back to built-in paths and
 * window classes, and derives the album program's registry key from its resolved path.
 */
#include "services/media/camera_album/album_programs.h"

#include "platform/ce/errors.h"
#include "platform/ce/registry/registry.h"

namespace Velora::Services::CameraAlbum {
namespace {

constexpr char16_t kProgramsKey[] = u"Software\\Velora\\Device\\Programs";
constexpr UINT kCapacity = 260;

std::u16string Configured(const std::u16string& name, const char16_t* fallback) {
  char16_t value[kCapacity] = {};
  // An empty stored value counts as missing and also gives the fallback.
  if (FAILED(RegistryGetString(HKEY_LOCAL_MACHINE, kProgramsKey, name.c_str(), value, kCapacity)) || value[0] == 0) {
    return fallback;
  }
  return value;
}

CompanionProgram Program(const std::u16string& name, const char16_t* path, const char16_t* windowClass) {
  return {Configured(name, path), Configured(name + u"WindowClass", windowClass)};
}

}  // namespace

CompanionProgram AlbumProgram() {
  return Program(u"CameraAlbum", u"\\Windows\\velora-camera-album.exe", u"VeloraCameraAlbum");
}

CompanionProgram MediaIndexerProgram() {
  return Program(u"MediaIndexer", u"\\Windows\\velora-media-indexer.exe", u"VeloraMediaIndexer");
}

std::u16string AlbumProgramKey() {
  std::u16string name = AlbumProgram().path;
  // Keeps what follows the last backslash or slash, then drops everything from the last dot, so
  // "\Windows\velora-camera-album.exe" gives "Software\Zeq\velora-camera-album".
  name = name.substr(name.find_last_of(u"\\/") == std::u16string::npos ? 0 : name.find_last_of(u"\\/") + 1);
  if (const size_t dot = name.rfind(u'.'); dot != std::u16string::npos) name.resize(dot);
  return u"Software\\Zeq\\" + name;
}

}  // namespace Velora::Services::CameraAlbum
