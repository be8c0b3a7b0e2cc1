/*
 * Builds the services' Exception from a failed call's HRESULT, also written as a hex message, or
 * from a text with no result.
 */
#include "foundation/base/exception.h"

#include <utility>

namespace Velora {

Exception::Exception(HRESULT hr, string function, int32_t line)
    : m_result(hr), m_function(std::move(function)), m_line(line) {
  m_message.format(u"0x%x", hr);
}

Exception::Exception(string message, string function, int32_t line)
    : m_message(std::move(message)), m_function(std::move(function)), m_line(line) {}

}  // namespace Velora
