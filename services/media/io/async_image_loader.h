// Loads a picture into an engine image on the shared pool: one load at a
// time, completed through OnComplete on the UI thread with 1 or 0. Cancel
// does nothing to a pool load.
#pragma once

#include "services/common/async/pooled_task.h"
#include "services/media/io/texture_slot.h"

struct swig_type_info;

namespace Velora::IO {

class AsyncImageLoader : public PooledTask {
 public:
  // False while the loader's job is queued or loading, for an empty path or
  // one that leaves the device's file system. From inside OnComplete a new
  // load is accepted. UI thread.
  bool BeginLoadFile(const Velora::string& path, bool rescale = false, bool resize = false);

  // The loader's own image; the last finished load's picture.
  nuvex::Image* GetImage() { return m_texture.GetImage(); }
  // {0, 0, u, v}: the part of the image the picture covers.
  nuvex::RectF GetTextureCoords() const { return m_texture.GetTextureCoords(); }
  bool GetUseImagingFactory() const { return m_texture.GetUseImagingFactory(); }
  void SetUseImagingFactory(bool use) { m_texture.SetUseImagingFactory(use); }

  // Filled by the script module.
  static swig_type_info* s_pvSwigType;
  zentrix::SwigScriptObject GetScriptObject() override { return {s_pvSwigType, this, false}; }

 protected:
  // Not used: the loader never starts a thread of its own.
  int Run() override { return 1; }
  int RunInPool(std::function<void()>& deliver) override;

 private:
  TextureSlot m_texture;
};

}  // namespace Velora::IO
