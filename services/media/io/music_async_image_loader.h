// Loads a picture into an engine image on a thread of its own, at the
// task's priority: one load at a time, completed through OnComplete on the
// UI thread with 1 or 0; Cancel stops it unreported.
#pragma once

#include "services/common/async/async_task.h"
#include "services/media/io/texture_slot.h"

struct swig_type_info;

namespace Velora::IO {

class MusicAsyncImageLoader : public AsyncTask {
 public:
  // False while the loader's thread runs, for an empty path or one that
  // leaves the device's file system; else Start's answer. UI thread.
  bool BeginLoadFile(const Velora::string& path, bool rescale = false, bool resize = false);

  nuvex::Image* GetImage() { return m_texture.GetImage(); }
  nuvex::RectF GetTextureCoords() const { return m_texture.GetTextureCoords(); }
  bool GetUseImagingFactory() const { return m_texture.GetUseImagingFactory(); }
  void SetUseImagingFactory(bool use) { m_texture.SetUseImagingFactory(use); }

  // Filled by the script module.
  static swig_type_info* s_pvSwigType;
  zentrix::SwigScriptObject GetScriptObject() override { return {s_pvSwigType, this, false}; }

 protected:
  int Run() override;
  void Deliver(int result) override;

 private:
  TextureSlot m_texture;
  // Written by the loader's thread, taken in by Deliver after it ended.
  TextureLoad m_load;
};

}  // namespace Velora::IO
