// A weather server's reply, whatever its bytes: the reader either makes a
// forecast or throws one of its two exceptions, with a log channel that takes
// every line so that each line is built too.
#include <cstddef>
#include <cstdint>
#include <string>

#include <rapidxml/rapidxml.hpp>

#include "foundation/base/text_exception.h"
#include "foundation/log/log.h"
#include "foundation/log/log_level.h"
#include "services/weather/forecast_xml.h"

namespace {

class DiscardingSink : public Velora::Log::ILogSink {
 public:
  void Write(boost::posix_time::ptime, int32_t, Velora::string, Velora::string) override {}
};

// A channel with a sink at every level.
struct Channel {
  Channel() { manager.AddSink(&sink, Velora::Log::Level::kTrace, Velora::string()); }
  ~Channel() { manager.RemoveSink(&sink); }

  DiscardingSink sink;
  Velora::Log::LogManager manager;
  const Velora::Log::ScopedLogPtr log = manager.GetScopedLog(u"WeatherDownloadThread");
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Channel channel;
  // The download hands the reader its bytes with a zero byte added.
  const std::string reply(reinterpret_cast<const char*>(data), size);
  try {
    Velora::Services::Weather::ParseForecast(reply.c_str(), channel.log);
  } catch (const Velora::TextException&) {
  } catch (const rapidxml::parse_error&) {
  }
  return 0;
}
