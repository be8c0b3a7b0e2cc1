// The MIME parser with a handler that only counts the decoded bytes, against
// GMime parsing the same message and decoding every leaf part, on one
// generated 5 MB multipart message (base64 and quoted-printable leaves,
// nested multiparts). Ours must be no slower.
#include <benchmark/benchmark.h>
#include <gmime/gmime.h>

#include <string>

#include "bench/ratio_reporter.h"
#include "services/messaging/mime/mime_handler.h"
#include "services/messaging/mime/mime_part_parser.h"

namespace {

using Velora::database::MimeHeader;

// Writes `bytes` characters with a CRLF after every 76 of them and one more at the end. Each
// character is picked by (i * 7 + seed) % 64, and since 7 and 64 share no factor, every 64
// characters in a row use the whole alphabet. For example, 40,000 characters make 526 full lines
// and a final line of 24, and decode to 30,000 bytes.
std::string Base64Lines(size_t bytes, char seed) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  size_t column = 0;
  for (size_t i = 0; i < bytes; ++i) {
    text += kAlphabet[(i * 7 + static_cast<size_t>(seed)) % 64];
    if (++column == 76) {
      text += "\r\n";
      column = 0;
    }
  }
  return text + "\r\n";
}

// Every 13th position is the escape "=E9", which decodes to one byte, and the others are single
// letters, so the decoded length is exactly `bytes`. The soft break "=\r\n" comes once a line
// reaches 72 columns, and it decodes to nothing.
std::string QuotedPrintableLines(size_t bytes) {
  std::string text;
  size_t column = 0;
  for (size_t i = 0; i < bytes; ++i) {
    if (i % 13 == 0) {
      text += "=E9";
      column += 3;
    } else {
      text += static_cast<char>('a' + i % 26);
      ++column;
    }
    if (column >= 72) {
      text += "=\r\n";
      column = 0;
    }
  }
  return text + "\r\n";
}

// About 5 MB: an outer mixed multipart of text and attachments, each third
// part an alternative multipart of its own.
std::string Message() {
  std::string message =
      "From: a@example.org\r\nTo: b@example.org\r\nSubject: bench\r\nMIME-Version: 1.0\r\n"
      "Content-Type: multipart/mixed; boundary=\"outer\"\r\n\r\nThis is a multipart message.\r\n";
  // The size is checked before each part, so the message ends up past 5 MiB by at most one part.
  // Parts cycle through three kinds: 0 is a base64 attachment, 1 is quoted-printable text, and 2
  // is a nested alternative.
  for (int part = 0; message.size() < 5 * 1024 * 1024; ++part) {
    message += "--outer\r\n";
    // Every nested multipart reuses the boundary "inner" and closes it before the next "--outer".
    if (part % 3 == 2) {
      message +=
          "Content-Type: multipart/alternative; boundary=\"inner\"\r\n\r\n--inner\r\n"
          "Content-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" +
          QuotedPrintableLines(20000) +
          "--inner\r\nContent-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
          Base64Lines(40000, static_cast<char>(part)) + "--inner--\r\n";
    } else if (part % 3 == 1) {
      message += "Content-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" +
                 QuotedPrintableLines(60000);
    } else {
      message += "Content-Type: application/octet-stream; name=\"a.bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
                 Base64Lines(120000, static_cast<char>(part));
    }
  }
  return message + "--outer--\r\n";
}

// The message is built once, on the first call.
const std::string& TheMessage() {
  static const std::string message = Message();
  return message;
}

// Only OnPartData adds anything, so `bytes` is the total of decoded leaf data.
class CountingHandler final : public Velora::database::IMimeHandler {
 public:
  void OnHeader(MimeHeader&) override {}
  void OnPartHeader(MimeHeader&) override {}
  void OnPartData(MimeHeader&, const uint8_t*, uint32_t count) override { bytes += count; }
  void OnPartEnd(MimeHeader&) override {}
  size_t bytes = 0;
};

void VeloraParser(benchmark::State& state) {
  const std::string& message = TheMessage();
  size_t decoded = 0;
  // The handler, header and parser are made fresh in each iteration, so the counts never carry
  // over between runs.
  for (auto _ : state) {
    CountingHandler handler;
    MimeHeader top;
    Velora::database::MimePartParser parser(&handler, &top);
    // The whole message goes in as one buffer, and OnEnd then ends the input.
    parser.OnBytes(reinterpret_cast<const uint8_t*>(message.data()), message.size());
    parser.OnEnd();
    decoded = handler.bytes;
    benchmark::DoNotOptimize(decoded);
  }
  state.counters["decoded"] = static_cast<double>(decoded);
  // Throughput is measured on the encoded input size, not on the decoded bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * message.size()));
}

// This runs for each object in the message, and only leaf parts are decoded: the content wrapper
// writes its decoded bytes into a null stream, whose length is added to the total.
void DecodeLeaf(GMimeObject*, GMimeObject* part, gpointer data) {
  if (!GMIME_IS_PART(part)) return;
  GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(part));
  if (content == nullptr) return;
  GMimeStream* sink = g_mime_stream_null_new();
  g_mime_data_wrapper_write_to_stream(content, sink);
  *static_cast<size_t*>(data) += static_cast<size_t>(g_mime_stream_length(sink));
  g_object_unref(sink);
}

void GMimeParse(benchmark::State& state) {
  const std::string& message = TheMessage();
  size_t decoded = 0;
  for (auto _ : state) {
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(message.data(), message.size());
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage* parsed = g_mime_parser_construct_message(parser, nullptr);
    // The total is reset so that it holds this iteration's leaves only.
    decoded = 0;
    g_mime_message_foreach(parsed, DecodeLeaf, &decoded);
    benchmark::DoNotOptimize(decoded);
    g_object_unref(parsed);
    g_object_unref(parser);
    g_object_unref(stream);
  }
  state.counters["decoded"] = static_cast<double>(decoded);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * message.size()));
}

BENCHMARK(VeloraParser)->Unit(benchmark::kMillisecond);
BENCHMARK(GMimeParse)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // GMime must be initialised before any parser exists and shut down only after every run.
  g_mime_init();
  // The message is built here, before any measurement, so that no timing includes building it.
  TheMessage();
  const int result =
      velora::bench::RunWithRatios(argc, argv, {{"MIME parse and decode, 5 MB", "VeloraParser", "GMimeParse", 1.0}});
  g_mime_shutdown();
  return result;
}
