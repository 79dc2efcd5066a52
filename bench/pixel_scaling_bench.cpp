// The cost of showing the whole frame at a desktop's scale: every row of a
// 640 by 480 frame drawn into the display's pixels, as after a new scale or a
// full screen of new text. The frame is noise, so that nearly every device
// pixel on a border blends two or four colours: no frame costs more.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "screen/platform/pixel_scaling.h"

namespace jackpot {
namespace {

constexpr int frame_width = 640;
constexpr int frame_height = 480;

// state.range(0): the scale in hundredths.
void BM_FullFrameRedraw(benchmark::State& state) {
    const double scale = static_cast<double>(state.range(0)) / 100.0;
    const int across = static_cast<int>(std::lround(frame_width * scale));
    const int down = static_cast<int>(std::lround(frame_height * scale));
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(frame_width * frame_height));
    std::mt19937 noise(12345);
    for (std::uint8_t& pixel : frame) pixel = static_cast<std::uint8_t>(noise());
    std::array<DevicePixel, 256> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<DevicePixel>(noise()) & 0xffffffu;
    const PixelScaler scaler(frame_width, frame_height, across, down);
    std::vector<DevicePixel> out(static_cast<std::size_t>(across) * static_cast<std::size_t>(down));
    for (auto _ : state) {
        scaler.draw_rows(frame.data(), 0, frame_height - 1, colours, out.data(), across);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["device_pixels"] = static_cast<double>(across) * down;
}
BENCHMARK(BM_FullFrameRedraw)
    ->Arg(100)
    ->Arg(125)
    ->Arg(150)
    ->Arg(200)
    ->Arg(250)
    ->Arg(300)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace jackpot
