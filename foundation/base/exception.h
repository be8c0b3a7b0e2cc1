// The exception of the services: a failed platform call (its HRESULT) or a
// broken precondition (a text), with the raising function and line. what()
// is the standard exception's own, not the message.
#pragma once

#include <optional>

#include "foundation/base/text_exception.h"
#include "foundation/strings/bstring.h"
#include "platform/ce/types.h"

namespace Velora {

class Exception : public TextException {
 public:
  // The message is the HRESULT written as "0x%x".
  Exception(HRESULT hr, string function, int32_t line);
  Exception(string message, string function, int32_t line);

  const string& GetMessage() const { return m_message; }
  // The failed call's HRESULT; none for a broken precondition.
  std::optional<HRESULT> GetResult() const { return m_result; }
  const string& GetFunction() const { return m_function; }
  int32_t GetLine() const { return m_line; }

 private:
  string m_message;
  std::optional<HRESULT> m_result;
  string m_function;
  int32_t m_line;
};

}  // namespace Velora
