// Writes a scaled copy of a picture to a new file in a chosen format, on a
// thread of its own; OnComplete reports 1 or 0 on the UI thread. The copy
// replaces the destination only once it is complete.
#pragma once

#include "services/common/async/async_task.h"
#include "services/media/io/encoder_type.h"

struct swig_type_info;

namespace Velora::IO {

class AsyncImageFactoryLoader : public AsyncTask {
 public:
  // The largest side a copy may be asked for.
  static constexpr int32_t kMaxSide = 16383;

  // False while the task's thread runs or when either path is empty or
  // leaves the device's file system; else Start's answer. A size of 0 or
  // less, a side over kMaxSide or more pixels than a bitmap may hold is
  // accepted here and completes with 0, writing nothing. UI thread.
  bool ResizeImage(const Velora::string& source, const Velora::string& destination, EncoderType::Value encoder,
                   int32_t width, int32_t height, bool keepAspect, bool allowEnlarge);

  // The JPEG quality, 0 to 100; other formats ignore it. Default 100.
  int32_t GetQuality() const { return m_quality; }
  void SetQuality(int32_t quality) { m_quality = quality; }

  // Filled by the script module.
  static swig_type_info* s_pvSwigType;
  zentrix::SwigScriptObject GetScriptObject() override { return {s_pvSwigType, this, false}; }

 protected:
  int Run() override;

 private:
  // Written by ResizeImage while no thread runs, read by the thread.
  Velora::string m_source;
  Velora::string m_destination;
  int32_t m_width = 0;
  int32_t m_height = 0;
  int32_t m_quality = 100;
  bool m_keepAspect = false;
  bool m_allowEnlarge = false;
  EncoderType::Value m_encoder = EncoderType::JPEG;
  // The quality of the running copy, fixed at its start.
  int32_t m_runQuality = 100;
};

}  // namespace Velora::IO
