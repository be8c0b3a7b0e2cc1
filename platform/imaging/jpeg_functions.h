// The functions of libjpeg that the JPEG codec calls, looked up in the
// library when the first JPEG is read or written: the shell shows its home
// page without one, and a start need not load it.
#pragma once

// jpeglib.h leaves FILE and size_t to its includer.
#include <cstdio>

#include <jpeglib.h>

#include <memory>
#include <string>

namespace imaging {

// The library the JPEG codec loads.
inline constexpr char kJpegLibrary[] = "libjpeg.so.62";

struct JpegFunctions {
  decltype(&jpeg_std_error) stdError;
  // What the header's jpeg_create_decompress and jpeg_create_compress call,
  // with the header's version and the size of its struct.
  decltype(&jpeg_CreateDecompress) createDecompress;
  decltype(&jpeg_CreateCompress) createCompress;
  decltype(&jpeg_destroy_decompress) destroyDecompress;
  decltype(&jpeg_destroy_compress) destroyCompress;
  decltype(&jpeg_mem_src) memSrc;
  decltype(&jpeg_mem_dest) memDest;
  decltype(&jpeg_read_header) readHeader;
  decltype(&jpeg_start_decompress) startDecompress;
  decltype(&jpeg_read_scanlines) readScanlines;
  decltype(&jpeg_finish_decompress) finishDecompress;
  decltype(&jpeg_set_defaults) setDefaults;
  decltype(&jpeg_set_quality) setQuality;
  decltype(&jpeg_start_compress) startCompress;
  decltype(&jpeg_write_scanlines) writeScanlines;
  decltype(&jpeg_finish_compress) finishCompress;
};

// Opens the library of that name and finds every function in it. When it
// cannot be opened or lacks one, one debug line names the library and the
// loader's reason, nothing stays loaded and the answer is null.
std::unique_ptr<const JpegFunctions> LoadJpegFunctions(const std::string& library);

// The process's libjpeg, loaded by the first JPEG read or written; null
// (with the debug line) while it cannot be loaded, and tried again next time.
const JpegFunctions* ProcessJpeg();

}  // namespace imaging
