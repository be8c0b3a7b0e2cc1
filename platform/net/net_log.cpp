/*
 * Appends one tab-separated line per connect attempt to net.log in the device root and reads the
 * whole log back through the line-file helpers.
 */
#include "platform/net/net_log.h"

#include "platform/ce/files/device_root.h"
#include "platform/ce/files/line_file.h"

namespace net {
namespace {

std::filesystem::path NetLogPath() { return ce::DeviceRoot() / "net.log"; }

}  // namespace

bool AppendNetLogLine(std::string_view destination, uint32_t flags, std::string_view outcome) {
  // Flags are written in decimal, so 0x00800000 becomes 8388608.
  return ce::AppendLineToFile(NetLogPath(),
                              std::string(destination) + "\t" + std::to_string(flags) + "\t" + std::string(outcome));
}

std::optional<std::vector<std::string>> ReadNetLog() { return ce::ReadFileLines(NetLogPath()); }

}  // namespace net
