/*
 * Decodes a compressed response body piece by piece through zlib and hands the output to the
 * caller's sink. Start opens the zlib stream, Feed decodes each arriving piece, and Finish drains
 * what zlib still holds and then frees it; Stop frees it early. Feed and Finish both go through
 * the Inflate loop. When zlib reports a data error, Feed can call Repair once, which restarts the
 * stream behind a zlib header, and then feeds the same piece again.
 */
#include "services/net/http/body_decoder.h"

#include <array>
#include <stdexcept>

namespace Velora::Services::HTTP {
namespace {

// Size of the stack buffer Inflate fills on each pass, and so the largest piece a sink is ever
// given.
constexpr size_t kOutputPiece = 10000;
// 15 window bits, plus 32: a zlib or a gzip header is taken as it comes.
constexpr int kWindowBits = 47;

}  // namespace

BodyDecoder::~BodyDecoder() { Stop(); }

void BodyDecoder::Start() {
  // Frees any earlier zlib state before stream_ is overwritten, so calling Start twice does not
  // leak it.
  Stop();
  // A zeroed stream leaves zalloc, zfree and opaque null, so zlib uses its default allocator.
  stream_ = z_stream{};
  repaired_ = false;
  if (inflateInit2(&stream_, kWindowBits) != Z_OK) throw std::runtime_error("Could not initialize zlib stream.");
  started_ = true;
}

void BodyDecoder::Stop() {
  if (!started_) return;
  inflateEnd(&stream_);
  started_ = false;
}

int BodyDecoder::Inflate(const Sink& sink, bool* sinkFailed) {
  std::array<char, kOutputPiece> out;
  for (;;) {
    stream_.next_out = reinterpret_cast<Bytef*>(out.data());
    stream_.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream_, Z_SYNC_FLUSH);
    const size_t produced = out.size() - stream_.avail_out;
    // Z_BUF_ERROR only means no progress was possible. Any other error is passed up, so Feed can
    // decide whether a repair applies.
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) return result;
    if (produced > 0 && !sink(out.data(), produced)) {
      *sinkFailed = true;
      return result;
    }
    if (result == Z_STREAM_END) return result;
    // A full piece may leave more output inside zlib even with no input left.
    if (stream_.avail_out == 0) continue;
    // Example: a piece that inflates to 25000 bytes is handed out as 10000, 10000 (a full buffer
    // loops again) and then 5000; the input is used up by then, so the loop returns Z_OK.
    if (stream_.avail_in == 0 || result == Z_BUF_ERROR) return Z_OK;
  }
}

bool BodyDecoder::Repair() {
  // A second data error on the same body is final, as is any data error when repairs are off.
  if (repaired_ || !repairsRawDeflate_) return false;
  repaired_ = true;
  if (inflateReset(&stream_) != Z_OK) return false;
  // A zlib header: deflate, 32 KB window, no dictionary.
  static const Bytef kZlibHeader[] = {0x78, 0x01};
  stream_.next_in = const_cast<Bytef*>(kZlibHeader);
  stream_.avail_in = sizeof kZlibHeader;
  std::array<Bytef, 16> none;
  stream_.next_out = none.data();
  stream_.avail_out = static_cast<uInt>(none.size());
  // Only the two header bytes go in, so no output is expected; the 16-byte buffer just gives zlib
  // non-null room.
  const int result = inflate(&stream_, Z_NO_FLUSH);
  return result == Z_OK || result == Z_STREAM_END;
}

BodyDecoder::Result BodyDecoder::Feed(const uint8_t* bytes, size_t size, const Sink& sink) {
  if (!started_) return Result::Failed;
  for (;;) {
    // Each pass sets the input back to the start of the piece, so after a repair the whole piece
    // is read again behind the new header.
    stream_.next_in = const_cast<Bytef*>(bytes);
    stream_.avail_in = static_cast<uInt>(size);
    bool sinkFailed = false;
    const int result = Inflate(sink, &sinkFailed);
    if (sinkFailed) return Result::Failed;
    if (result == Z_STREAM_END) return Result::End;
    if (result == Z_OK) return Result::More;
    // The whole piece again, behind the header it lacked; once per body.
    if (result != Z_DATA_ERROR || !Repair()) return Result::Failed;
  }
}

BodyDecoder::Result BodyDecoder::Finish(const Sink& sink) {
  if (!started_) return Result::Failed;
  // With no input, Inflate only drains output that zlib is still holding.
  stream_.next_in = nullptr;
  stream_.avail_in = 0;
  bool sinkFailed = false;
  const int result = Inflate(sink, &sinkFailed);
  // zlib is freed whether or not decoding succeeded, so Started() is false after Finish.
  Stop();
  // Z_OK is accepted here too, so a body that stops without zlib's end marker still ends as End.
  if (sinkFailed || (result != Z_OK && result != Z_STREAM_END)) return Result::Failed;
  return Result::End;
}

}  // namespace Velora::Services::HTTP
