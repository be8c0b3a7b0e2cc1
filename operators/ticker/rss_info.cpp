/*
 * Defines the static type slot that the script module fills when it declares RSSInfo.
 */
#include "operators/ticker/rss_info.h"

namespace Zeq::Services::RSSReader {

swig_type_info* RSSInfo::s_pvSwigType = nullptr;

}  // namespace Zeq::Services::RSSReader
