// The functions of libexif that the kit calls to read and write EXIF data,
// looked up in the library when the first picture's EXIF data is read or
// written: the shell shows its home page without any, and a start need not
// load it.
#pragma once

#include <libexif/exif-data.h>

#include <memory>
#include <string>

namespace imaging_kit {

// The library the kit loads for EXIF data.
inline constexpr char kExifLibrary[] = "libexif.so.12";

struct ExifFunctions {
  decltype(&exif_data_new) dataNew;
  decltype(&exif_data_new_from_file) dataNewFromFile;
  decltype(&exif_data_unref) dataUnref;
  decltype(&exif_data_get_byte_order) dataGetByteOrder;
  decltype(&exif_data_set_byte_order) dataSetByteOrder;
  decltype(&exif_data_set_data_type) dataSetDataType;
  decltype(&exif_data_save_data) dataSaveData;
  decltype(&exif_content_get_entry) contentGetEntry;
  decltype(&exif_content_add_entry) contentAddEntry;
  decltype(&exif_entry_new) entryNew;
  decltype(&exif_entry_initialize) entryInitialize;
  decltype(&exif_entry_unref) entryUnref;
  decltype(&exif_get_short) getShort;
  decltype(&exif_set_short) setShort;
};

// Releases EXIF data through the library that made it.
struct ExifDataRelease {
  const ExifFunctions* functions;
  void operator()(ExifData* data) const { functions->dataUnref(data); }
};

// Opens the library of that name and finds every function in it. When it
// cannot be opened or lacks one, one debug line names the library and the
// loader's reason, nothing stays loaded and the answer is null.
std::unique_ptr<const ExifFunctions> LoadExifFunctions(const std::string& library);

// The process's libexif, loaded by the first EXIF data read or written; null
// (with the debug line) while it cannot be loaded, and tried again next time.
const ExifFunctions* ProcessExif();

}  // namespace imaging_kit
