/*
 * Gives the imaging kit allocate and release hooks backed by global operator new and delete.
 */
#include "services/media/camera_album/kit_allocation.h"

#include <cstring>
#include <new>

#include "services/media/camera_album/album_log.h"

namespace Velora::Services::CameraAlbum {
namespace {

void* Allocate(uint32_t size) {
  // Example: size 10 gives 8 + 4 = 12 bytes, with the word at offset 8 zeroed.
  const size_t words = size / 4 * 4;
  try {
    auto* block = static_cast<uint8_t*>(::operator new(words + 4));
    std::memset(block + words, 0, 4);
    return block;
  } catch (const std::bad_alloc&) {
    AlbumLog(u"ERROR %d %s %d", size, u"caps\\Session", 703);
    return nullptr;
  }
}

void Release(void* block) {
  if (block) ::operator delete(block);
}

}  // namespace

imaging_kit::AllocationHooks ProgramAllocationHooks() { return {&Allocate, &Release}; }

}  // namespace Velora::Services::CameraAlbum
