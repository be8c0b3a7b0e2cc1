// A MIME handler that writes down every call it gets, for tests to compare:
// "H(type|subtype)" for a header block, "P(type|subtype)" for a leaf part's
// start, "D:" and the part's bytes (however many calls bring them), "E" for
// its end; line ends written as \r and \n. It keeps a copy of every header
// it was shown.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "services/messaging/mime/mime_handler.h"
#include "services/messaging/mime/mime_part_parser.h"

namespace velora::testing {

class MimeRecorder : public Velora::database::IMimeHandler {
 public:
  void OnHeader(Velora::database::MimeHeader& header) override {
    Add("H(" + header.type + "|" + header.subtype + ")");
    headers.push_back(header);
    headerDepths.push_back(header.Depth());
  }
  void OnPartHeader(Velora::database::MimeHeader& header) override {
    Add("P(" + header.type + "|" + header.subtype + ")");
  }
  void OnPartData(Velora::database::MimeHeader&, const uint8_t* bytes, uint32_t count) override {
    if (!inData_) Add("D:");
    inData_ = true;
    calls += Escaped({reinterpret_cast<const char*>(bytes), count});
  }
  void OnPartEnd(Velora::database::MimeHeader&) override { Add("E"); }

  std::string calls;
  std::vector<Velora::database::MimeHeader> headers;
  std::vector<int> headerDepths;

 private:
  void Add(const std::string& call) {
    inData_ = false;
    if (!calls.empty()) calls += ' ';
    calls += call;
  }
  static std::string Escaped(std::string_view bytes) {
    std::string text;
    for (const char c : bytes) text += c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
    return text;
  }
  bool inData_ = false;
};

// Feeds a whole source to a top-level part parser in one run, as the
// message-body reader does.
inline void FeedMime(Velora::database::IMimeHandler& handler, Velora::database::MimeHeader& top,
                     std::string_view source) {
  Velora::database::MimePartParser parser(&handler, &top);
  parser.OnBytes(reinterpret_cast<const uint8_t*>(source.data()), source.size());
  parser.OnEnd();
}

// The same a byte at a time; answers how many bytes the parser refused.
inline size_t FeedMimeByteByByte(Velora::database::IMimeHandler& handler, Velora::database::MimeHeader& top,
                                 std::string_view source) {
  Velora::database::MimePartParser parser(&handler, &top);
  size_t refused = 0;
  for (const char c : source) refused += parser.OnChar(static_cast<uint8_t>(c)) < 0 ? 1 : 0;
  parser.OnEnd();
  return refused;
}

}  // namespace velora::testing
