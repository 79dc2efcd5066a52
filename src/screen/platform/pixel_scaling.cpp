#include "screen/platform/pixel_scaling.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace jackpot {

namespace {

constexpr double dpi_at_scale_one = 96.0;
constexpr int largest_scale = 8;

}  // namespace

std::array<std::uint8_t, 256> identity_colours() {
    std::array<std::uint8_t, 256> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<std::uint8_t>(i);
    return colours;
}

int scale_for_dpi(std::string_view dpi) {
    double value = 0;
    const auto [rest, error] = std::from_chars(dpi.data(), dpi.data() + dpi.size(), value);
    (void)rest;
    if (error != std::errc() || !std::isfinite(value)) return 1;
    return static_cast<int>(std::clamp(std::floor(value / dpi_at_scale_one), 1.0, double{largest_scale}));
}

}  // namespace jackpot
