/*
 * Measures a string's wrapped size in a text element's font and layout width.
 */
#include "operators/widgets/kvl_helper.h"

#include "platform/nuvex/text_measure.h"

namespace Velora::Services::KvL {
namespace {

nuvex::TextExtent Measure(const nuvex::GLESText* text, const Velora::string& s) {
  // The empty TextExtent gives 0 for both width and height.
  if (text == nullptr || s.length() == 0) return {};
  return nuvex::MeasureWrappedText(text->GetFont(), s.view(), text->GetLayoutWidth());
}

}  // namespace

int32_t KVLHelper::GetStringWidth(nuvex::GLESText* text, const Velora::string& s) { return Measure(text, s).width; }

int32_t KVLHelper::GetStringHeight(nuvex::GLESText* text, const Velora::string& s) { return Measure(text, s).height; }

}  // namespace Velora::Services::KvL
