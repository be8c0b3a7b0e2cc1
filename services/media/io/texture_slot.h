// What an image loader keeps between loads: the request of the current
// load and the image and texture coordinates scripts see. The request is
// written on the UI thread only while no load of the loader runs; the image
// and coordinates change only on the UI thread, when a finished load is
// taken in just before OnComplete.
#pragma once

#include "services/media/io/texture_load.h"

namespace Velora::IO {

class TextureSlot {
 public:
  // Stores the next load's request with the decoder choice of this moment;
  // rescale is dropped when resize is asked for too.
  void SetRequest(const Velora::string& path, bool rescale, bool resize) {
    m_request.path = path;
    m_request.rescale = rescale && !resize;
    m_request.resize = resize;
    m_request.useImagingFactory = m_useImagingFactory;
  }
  const TextureRequest& Request() const { return m_request; }

  // Takes a finished load in. UI thread.
  void Take(TextureLoad& load) {
    m_image = std::move(load.image);
    m_textureCoords = load.coords;
  }

  nuvex::Image* GetImage() { return &m_image; }
  nuvex::RectF GetTextureCoords() const { return m_textureCoords; }
  // Applies from the next load on; a running load keeps its request's.
  bool GetUseImagingFactory() const { return m_useImagingFactory; }
  void SetUseImagingFactory(bool use) { m_useImagingFactory = use; }

 private:
  TextureRequest m_request;
  bool m_useImagingFactory = false;
  nuvex::Image m_image;
  nuvex::RectF m_textureCoords;
};

}  // namespace Velora::IO
