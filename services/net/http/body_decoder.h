// Turns a gzip or deflate response body back into its bytes as it arrives.
// A zlib or gzip header is recognised by itself; a raw deflate stream (what
// some servers send for "deflate") is read after one repair, which gives it
// the zlib header it lacks, unless the decoder was made without repairs.
// Output comes in pieces of at most 10000 bytes.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace Velora::Services::HTTP {

class BodyDecoder {
 public:
  enum class Result {
    More,    // give it the next bytes
    End,     // the compressed stream is over; whatever follows is not the body
    Failed,  // undecodable, or the sink refused a piece
  };
  // Takes one piece of output; false when it could not keep it.
  using Sink = std::function<bool(const char* bytes, size_t size)>;

  explicit BodyDecoder(bool repairsRawDeflate = true) : repairsRawDeflate_(repairsRawDeflate) {}
  ~BodyDecoder();
  BodyDecoder(const BodyDecoder&) = delete;
  BodyDecoder& operator=(const BodyDecoder&) = delete;

  // Throws std::runtime_error "Could not initialize zlib stream." when zlib
  // cannot start.
  void Start();
  bool Started() const { return started_; }
  Result Feed(const uint8_t* bytes, size_t size, const Sink& sink);
  // At the end of the body: hands out what zlib still holds, then frees it.
  Result Finish(const Sink& sink);
  // Frees zlib's state without output (a failed or cancelled request).
  void Stop();
  // Whether the raw-deflate repair has been used on this body.
  bool Repaired() const { return repaired_; }

 private:
  // Inflates what is in the stream's input until it is used up and zlib
  // holds no more output.
  int Inflate(const Sink& sink, bool* sinkFailed);
  bool Repair();

  const bool repairsRawDeflate_;
  z_stream stream_{};
  bool started_ = false;
  bool repaired_ = false;
};

}  // namespace Velora::Services::HTTP
