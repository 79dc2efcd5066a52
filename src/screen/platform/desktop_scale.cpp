/*
 * Turns a desktop's dots an inch into a scale, and lowers a wanted scale by quarter steps until
 * the scaled frame plus decorations fits the work area. The text form parses with from_chars and
 * falls back to 1. fit_scale tests each candidate through fits, which rounds with scaled_extent.
 */
#include "screen/platform/desktop_scale.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace jackpot {

namespace {

constexpr double dpi_at_scale_one = 96.0;
constexpr double largest_scale = 8.0;
constexpr double step = 0.25;

bool fits(Extent frame, double scale, Extent decorations, Extent work_area) {
    const Extent window = scaled_extent(frame, scale);
    return window.width + decorations.width <= work_area.width &&
           window.height + decorations.height <= work_area.height;
}

}  // namespace

double scale_for_dpi(double dpi) {
    // For example, 144 dpi gives 1.5, 72 dpi gives 1 rather than 0.75, and 800 dpi, beyond 768,
    // gives 1.
    if (!std::isfinite(dpi) || dpi <= 0 || dpi > largest_scale * dpi_at_scale_one) return 1.0;
    return std::max(1.0, dpi / dpi_at_scale_one);
}

double scale_for_dpi(std::string_view dpi) {
    double value = 0;
    const auto [rest, error] = std::from_chars(dpi.data(), dpi.data() + dpi.size(), value);
    if (error != std::errc() || rest == dpi.data()) return 1.0;
    return scale_for_dpi(value);
}

Extent scaled_extent(Extent frame, double scale) {
    return Extent{static_cast<int>(std::lround(frame.width * scale)),
                  static_cast<int>(std::lround(frame.height * scale))};
}

double fit_scale(double wanted, Extent frame, Extent decorations, Extent work_area) {
    if (!(wanted > 1.0)) return 1.0;
    if (work_area.width <= 0 || work_area.height <= 0) return wanted;
    if (fits(frame, wanted, decorations, work_area)) return wanted;
    // The steps below wanted, largest first.
    double scale = std::ceil(wanted / step) * step - step;
    for (; scale > 1.0; scale -= step) {
        if (fits(frame, scale, decorations, work_area)) return scale;
    }
    return 1.0;
}

}  // namespace jackpot
