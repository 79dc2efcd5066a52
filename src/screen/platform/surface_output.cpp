// The frame through the SDL window's surface: each band of changed rows is
// scaled into a surface of the display's 32-bit pixels at the window's size
// and blitted to the window's surface, which SDL hands to the display as plain
// pixels (no OpenGL: a text screen shown in bands needs none, and the GL
// libraries would add much to the process's memory).
#include <SDL.h>

#include <algorithm>

#include "screen/platform/desktop_scale.h"
#include "screen/platform/frame_output.h"
#include "screen/platform/pixel_scaling.h"

namespace jackpot {

namespace {

class SurfaceOutput final : public FrameOutput {
public:
    SurfaceOutput(SDL_Window* window, SDL_Surface* scaled, int width, int height)
        : window_(window), scaled_(scaled), height_(height), scaler_(width, height, scaled->w, scaled->h) {}
    ~SurfaceOutput() override { SDL_FreeSurface(scaled_); }
    SurfaceOutput(const SurfaceOutput&) = delete;
    SurfaceOutput& operator=(const SurfaceOutput&) = delete;

    void set_palette(const Palette& palette) override {
        for (std::size_t i = 0; i < colours_.size(); ++i) {
            const Rgb& c = palette[i];
            colours_[i] = std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue;
        }
    }

    void show_rows(const std::uint8_t* frame, int first_row, int last_row) override {
        SDL_Surface* target = SDL_GetWindowSurface(window_);
        if (target == nullptr) return;
        first_row = std::max(first_row, 0);
        last_row = std::min(last_row, height_ - 1);
        if (last_row < first_row) return;
        scaler_.draw_rows(frame, first_row, last_row, colours_, static_cast<DevicePixel*>(scaled_->pixels),
                          scaled_->pitch / static_cast<int>(sizeof(DevicePixel)));
        const int first = scaler_.first_out_row(first_row);
        SDL_Rect band{0, first, scaled_->w, scaler_.last_out_row(last_row) - first + 1};
        SDL_Rect target_band = band;
        SDL_BlitSurface(scaled_, &band, target, &target_band);
        SDL_UpdateWindowSurfaceRects(window_, &band, 1);
    }

private:
    SDL_Window* window_;
    SDL_Surface* scaled_;  // the frame at the window's size, 0x00rrggbb pixels
    int height_;
    PixelScaler scaler_;
    std::array<DevicePixel, 256> colours_{};
};

}  // namespace

std::unique_ptr<FrameOutput> make_surface_output(SDL_Window* window, int width, int height, double scale,
                                                 std::string& error) {
    if (SDL_GetWindowSurface(window) == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    const Extent size = scaled_extent(Extent{width, height}, scale);
    SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, SDL_PIXELFORMAT_RGB888);
    if (scaled == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    return std::make_unique<SurfaceOutput>(window, scaled, width, height);
}

}  // namespace jackpot
