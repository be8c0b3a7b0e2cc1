/*
 * Builds the table of libexif entry points from the named library and keeps one table for the
 * process, which the readers and the writer reach through ProcessExif.
 */
#include "platform/imaging_kit/exif_functions.h"

#include "platform/ce/run_time_library.h"

namespace imaging_kit {

std::unique_ptr<const ExifFunctions> LoadExifFunctions(const std::string& library) {
  ce::RunTimeLibrary opened(u"EXIF", library);
  auto f = std::make_unique<ExifFunctions>();
  opened.Find("exif_data_new", f->dataNew);
  opened.Find("exif_data_new_from_file", f->dataNewFromFile);
  opened.Find("exif_data_unref", f->dataUnref);
  opened.Find("exif_data_get_byte_order", f->dataGetByteOrder);
  opened.Find("exif_data_set_byte_order", f->dataSetByteOrder);
  opened.Find("exif_data_set_data_type", f->dataSetDataType);
  opened.Find("exif_data_save_data", f->dataSaveData);
  opened.Find("exif_content_get_entry", f->contentGetEntry);
  opened.Find("exif_content_add_entry", f->contentAddEntry);
  opened.Find("exif_entry_new", f->entryNew);
  opened.Find("exif_entry_initialize", f->entryInitialize);
  opened.Find("exif_entry_unref", f->entryUnref);
  opened.Find("exif_get_short", f->getShort);
  opened.Find("exif_set_short", f->setShort);
  // Every Find runs even after one fails; Keep settles whether the library stays open, and when it
  // answers false the partly filled table is dropped and null is returned.
  if (!opened.Keep()) return nullptr;
  return f;
}

const ExifFunctions* ProcessExif() { return ce::LoadOnce<ExifFunctions, &LoadExifFunctions, kExifLibrary>(); }

}  // namespace imaging_kit
