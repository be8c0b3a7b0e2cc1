/*
 * Loads libjpeg at run time and fills a table with the functions the JPEG codec calls, each looked
 * up by its exported name. The codec reaches the table only through ProcessJpeg, which holds one
 * table for the process through ce::LoadOnce.
 */
#include "platform/imaging/jpeg_functions.h"

#include "platform/ce/run_time_library.h"

namespace imaging {

std::unique_ptr<const JpegFunctions> LoadJpegFunctions(const std::string& library) {
  ce::RunTimeLibrary opened(u"Imaging", library);
  auto f = std::make_unique<JpegFunctions>();
  opened.Find("jpeg_std_error", f->stdError);
  opened.Find("jpeg_CreateDecompress", f->createDecompress);
  opened.Find("jpeg_CreateCompress", f->createCompress);
  opened.Find("jpeg_destroy_decompress", f->destroyDecompress);
  opened.Find("jpeg_destroy_compress", f->destroyCompress);
  opened.Find("jpeg_mem_src", f->memSrc);
  opened.Find("jpeg_mem_dest", f->memDest);
  opened.Find("jpeg_read_header", f->readHeader);
  opened.Find("jpeg_start_decompress", f->startDecompress);
  opened.Find("jpeg_read_scanlines", f->readScanlines);
  opened.Find("jpeg_finish_decompress", f->finishDecompress);
  opened.Find("jpeg_set_defaults", f->setDefaults);
  opened.Find("jpeg_set_quality", f->setQuality);
  opened.Find("jpeg_start_compress", f->startCompress);
  opened.Find("jpeg_write_scanlines", f->writeScanlines);
  opened.Find("jpeg_finish_compress", f->finishCompress);
  // Lookups are not checked one by one; Keep answers false when the library could not be opened or
  // lacks a function, and the table is then dropped.
  if (!opened.Keep()) return nullptr;
  return f;
}

const JpegFunctions* ProcessJpeg() { return ce::LoadOnce<JpegFunctions, &LoadJpegFunctions, kJpegLibrary>(); }

}  // namespace imaging
