// Header lines of HTTP messages: the request's, as a program adds them, and
// the response's, as the transport answers queries about them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

using HeaderLines = std::vector<std::pair<std::string, std::string>>;

// Adds each "Name: value" line of `text` (lines end in "\r\n" or "\n"; the
// last may end without); with `replace` a line of the same name, ignoring
// ASCII case, is replaced in place. False when a line has no name.
bool AddHeaderLines(HeaderLines& headers, std::string_view text, bool replace);

// One line of a response as the server sent it ("Name: value\r\n"): the
// name and the value without surrounding blanks; none for a line that is
// not a header (a status line, the blank line).
std::optional<std::pair<std::string, std::string>> ParseHeaderLine(std::string_view line);

// Drops the lines that describe a request's body (its type, length,
// encodings, language and location), for a request that goes on without one.
void RemoveBodyHeaders(HeaderLines& headers);

// The first value of the name, ignoring ASCII case.
std::optional<std::string> FindHeader(const HeaderLines& headers, std::string_view name);

// A query of a response's headers (the kQuery numbers of http_transport.h)
// as the transport answers it: 0 with the value (the status code as text),
// kErrorHeaderNotFound, or kErrorInsufficientBuffer with `bufferBytes`
// raised to the bytes the value needs as UTF-16 with its terminator.
uint32_t AnswerHeaderQuery(long statusCode, const HeaderLines& response, uint32_t query, uint32_t* bufferBytes,
                           std::u16string* value);

}  // namespace net
