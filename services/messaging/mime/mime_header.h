// The header block of one MIME part, as the header parser builds it. Every
// string is the message's own 8-bit bytes.
#pragma once

#include <map>
#include <string>

namespace Velora::database {

struct MimeHeaderField {
  std::string name;                           // lower-cased
  std::string value;                          // after the colon; for "content-type" only the text before the first ';'
  std::map<std::string, std::string> params;  // "content-type" only; names keep their case
};

struct MimeHeader {
  std::string type;     // the content type's main type as written; empty without "content-type"
  std::string subtype;  // the content type's subtype as written
  std::map<std::string, MimeHeaderField> headers;  // keyed by the lower-cased name
  MimeHeader* parent = nullptr;                    // the enclosing multipart's header; null at the top

  // Stores a complete header line; a repeated name replaces the earlier one.
  // "content-type" is split into its value and parameters.
  void Commit(const std::string& name, const std::string& value);
  // The block is complete: type and subtype come from "content-type".
  void Complete();
  // How many multipart headers enclose this one.
  int Depth() const;
};

}  // namespace Velora::database
