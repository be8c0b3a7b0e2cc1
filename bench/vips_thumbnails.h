// The libvips baseline of the image benchmarks: vips_thumbnail of each file
// into a width × height box (a centre crop filling it, when asked), written
// out to memory.
#pragma once

#include <string>
#include <vector>

namespace velora::bench {

// Empty on success, else libvips' message.
std::string VipsThumbnails(const std::vector<std::string>& files, int width, int height, bool centreCrop);

}  // namespace velora::bench
