// The C interface of the Pellam edition's two operator libraries, as
// docs/companions.md describes it: texts are NUL-terminated UTF-16 that stay
// the library's, numbers are 32-bit, a bool answer is an int32_t (non-zero
// true).
#pragma once

#include <cstdint>

// Their file names in the device's "\Windows\" folder.
constexpr char16_t kPellamDownloadsLibrary[] = u"PellamDownloads.DLL";
constexpr char16_t kPellamPhotoLibrary[] = u"nbPellamPhotoAPI.DLL";

extern "C" {

// "PellamDownloads.DLL": the downloads catalogue, one object per handle.
using PellamDownloadsCreate = void* (*)();
using PellamDownloadsDestroy = void (*)(void* object);
using PellamDownloadsReset = void (*)(void* object);
using PellamDownloadsCount = int32_t (*)(void* object);
using PellamDownloadsNextCategory = int32_t (*)(void* object, const char16_t** icon, const char16_t** name,
                                                int32_t* id);
using PellamDownloadsCategoryCall = int32_t (*)(void* object, int32_t categoryId);
using PellamDownloadsNextThumbnail = int32_t (*)(void* object, int32_t categoryId, const char16_t** icon,
                                                 const char16_t** title, const char16_t** copyright, int32_t* isNew);
using PellamDownloadsAnswer = int32_t (*)(void* object);
using PellamDownloadsAction = void (*)(void* object);

// "nbPellamPhotoAPI.DLL": the upload state of a photo file.
using PellamPhotoUploadStatus = int32_t (*)(const char16_t* path, uint8_t* record);
constexpr int kPellamPhotoRecordSize = 516;
}
