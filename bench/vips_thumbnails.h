// The libvips baseline of the image benchmarks: vips_thumbnail of each file
// into a width × height box (a centre crop filling it, when asked), written
// out to memory.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace velora::bench {

// Each round thumbnails every file; a libvips failure ends the benchmark
// with its message.
void MeasureVipsThumbnails(benchmark::State& state, const std::vector<std::string>& files, int width, int height,
                           bool centreCrop);

}  // namespace velora::bench
