// The frame through the SDL window's surface: each band of changed rows is
// scaled into an indexed surface of the window's size and blitted to the
// window's surface, which SDL converts to the display's format and hands to
// the display as plain pixels (no OpenGL: a text screen shown in bands needs
// none, and the GL libraries would cost the process tens of megabytes).
#include <SDL.h>

#include <algorithm>

#include "screen/platform/frame_output.h"
#include "screen/platform/pixel_scaling.h"

namespace jackpot {

namespace {

class SurfaceOutput final : public FrameOutput {
public:
    SurfaceOutput(SDL_Window* window, SDL_Surface* indexed, int width, int height, int scale)
        : window_(window), indexed_(indexed), width_(width), height_(height), scale_(scale) {}
    ~SurfaceOutput() override { SDL_FreeSurface(indexed_); }
    SurfaceOutput(const SurfaceOutput&) = delete;
    SurfaceOutput& operator=(const SurfaceOutput&) = delete;

    void set_palette(const Palette& palette) override {
        SDL_Color colours[256];
        for (int i = 0; i < 256; ++i) colours[i] = SDL_Color{palette[i].red, palette[i].green, palette[i].blue, 255};
        SDL_SetPaletteColors(indexed_->format->palette, colours, 0, 256);
    }

    void show_rows(const std::uint8_t* frame, int first_row, int last_row) override {
        SDL_Surface* target = SDL_GetWindowSurface(window_);
        if (target == nullptr) return;
        first_row = std::max(first_row, 0);
        last_row = std::min(last_row, height_ - 1);
        if (last_row < first_row) return;
        static const std::array<std::uint8_t, 256> indices = identity_colours();
        scale_rows(frame, width_, first_row, last_row, scale_, indices, static_cast<std::uint8_t*>(indexed_->pixels),
                   indexed_->pitch);
        SDL_Rect band{0, first_row * scale_, width_ * scale_, (last_row - first_row + 1) * scale_};
        SDL_Rect target_band = band;
        SDL_BlitSurface(indexed_, &band, target, &target_band);
        SDL_UpdateWindowSurfaceRects(window_, &band, 1);
    }

private:
    SDL_Window* window_;
    SDL_Surface* indexed_;  // the frame as SDL sees it, 8 bits per pixel, at the scale
    int width_;
    int height_;
    int scale_;
};

}  // namespace

std::unique_ptr<FrameOutput> make_surface_output(SDL_Window* window, int width, int height, int scale,
                                                 std::string& error) {
    if (SDL_GetWindowSurface(window) == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_Surface* indexed = SDL_CreateRGBSurfaceWithFormat(0, width * scale, height * scale, 8, SDL_PIXELFORMAT_INDEX8);
    if (indexed == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    return std::make_unique<SurfaceOutput>(window, indexed, width, height, scale);
}

}  // namespace jackpot
