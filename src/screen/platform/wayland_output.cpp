// The frame in shared-memory buffers on the window's Wayland surface.
//
// Two buffers take turns: the compositor reads one while the program draws
// into the other, and a buffer is drawn into only once the compositor has
// released it. Each buffer keeps the band of rows that changed since it was
// last drawn; when it is shown those rows are drawn into it and the surface
// gets it with damage on the rows that changed since the last one shown, while
// the other buffer's band keeps them for its own turn. When both are still
// held, the rows wait for the next pass.
//
// The buffers are the size of the window's drawable, which SDL keeps in device
// pixels: the window's size in the desktop's units times the scale SDL has for
// it. SDL knows that scale from the compositor (a fractional scale's
// preferred scale, where SDL is new enough to ask for one, as Debian 13's 2.32
// is; else the outputs the surface is on, as Debian 12's 2.26 does), follows
// the window to outputs of another scale, and sets the surface's viewport
// where the scale needs one. Only one viewport and one fractional scale may
// exist for a surface, so the program makes neither and fits SDL's:
//   - at a whole scale n the buffers have buffer scale n, so that they are the
//     window's size in surface units, with a viewport (newer SDL sets one of
//     the window's size with no source) or without;
//   - at a fractional scale they have buffer scale 1, which SDL has set too,
//     and SDL's viewport takes the whole of them (2.32, no source) or a source
//     of the drawable's size (2.26), to the window's size.
//
// The program's Wayland objects live on an event queue of their own, so that
// SDL, which reads the connection and dispatches its own queue on the same
// window thread, never dispatches them; the pass dispatches theirs.
#include "screen/platform/wayland_output.h"

#include <SDL.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "screen/platform/desktop_scale.h"
#include "screen/platform/pixel_scaling.h"

namespace jackpot {

namespace {

constexpr std::uint32_t opaque = 0xff000000u;

struct Band {
    int first = 1;  // empty while last < first
    int last = 0;

    bool empty() const { return last < first; }
    void add(int from, int to) {
        if (empty()) {
            first = from;
            last = to;
        } else {
            first = std::min(first, from);
            last = std::max(last, to);
        }
    }
};

struct Buffer {
    wl_buffer* buffer = nullptr;
    std::uint32_t* pixels = nullptr;
    bool held = false;  // by the compositor, until it releases it
    Band stale;         // rows that changed since it was last drawn
};

void on_release(void* data, wl_buffer*) { static_cast<Buffer*>(data)->held = false; }
const wl_buffer_listener buffer_listener = {on_release};

class WaylandOutput final : public FrameOutput {
public:
    WaylandOutput(SDL_Window* window, wl_display* display, wl_surface* surface, int width, int height)
        : window_(window), display_(display), surface_(surface), width_(width), height_(height) {}

    ~WaylandOutput() override {
        release_buffers();
        if (shm_ != nullptr) wl_shm_destroy(shm_);
        if (queue_ != nullptr) wl_event_queue_destroy(queue_);
    }
    WaylandOutput(const WaylandOutput&) = delete;
    WaylandOutput& operator=(const WaylandOutput&) = delete;

    bool start(std::string& error) {
        queue_ = wl_display_create_queue(display_);
        auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
        if (queue_ == nullptr || wrapper == nullptr) {
            error = "no Wayland event queue for the frame";
            return false;
        }
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue_);
        wl_registry* registry = wl_display_get_registry(wrapper);
        wl_proxy_wrapper_destroy(wrapper);
        static const wl_registry_listener listener = {on_global, on_global_remove};
        wl_registry_add_listener(registry, &listener, this);
        wl_display_roundtrip_queue(display_, queue_);
        wl_registry_destroy(registry);
        if (shm_ == nullptr) {
            error = "the Wayland display offers no shared memory (wl_shm)";
            return false;
        }
        return make_buffers(drawable_size(), error);
    }

    void set_palette(const Palette& palette) override {
        for (std::size_t i = 0; i < colours_.size(); ++i) {
            const Rgb& c = palette[i];
            colours_[i] = opaque | std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue;
        }
    }

    void show_rows(const std::uint8_t* frame, int first_row, int last_row) override {
        frame_ = frame;
        first_row = std::max(first_row, 0);
        last_row = std::min(last_row, height_ - 1);
        if (last_row < first_row) return;
        for (Buffer& buffer : buffers_) buffer.stale.add(first_row, last_row);
        unshown_.add(first_row, last_row);
        present();
    }

    void refresh() override {
        wl_display_dispatch_queue_pending(display_, queue_);
        const Extent size = drawable_size();
        if (size != device_ && frame_ != nullptr) {
            std::string error;
            release_buffers();
            if (!make_buffers(size, error)) return;
            show_rows(frame_, 0, height_ - 1);
            return;
        }
        if (!unshown_.empty()) present();
    }

private:
    static void on_global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
        auto* self = static_cast<WaylandOutput*>(data);
        if (std::strcmp(interface, wl_shm_interface.name) == 0 && self->shm_ == nullptr) {
            self->shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
        }
    }
    static void on_global_remove(void*, wl_registry*, std::uint32_t) {}

    Extent drawable_size() const {
        Extent size;
        SDL_GetWindowSizeInPixels(window_, &size.width, &size.height);
        return Extent{std::max(size.width, width_), std::max(size.height, height_)};
    }

    bool make_buffers(Extent size, std::string& error) {
        device_ = size;
        scaler_ = PixelScaler(width_, height_, size.width, size.height);
        const bool whole =
            size.width % width_ == 0 && size.height % height_ == 0 && size.width / width_ == size.height / height_;
        buffer_scale_ = whole ? size.width / width_ : 1;
        const int stride = size.width * 4;
        const std::size_t buffer_size = static_cast<std::size_t>(stride) * size.height;
        size_ = buffer_size * buffers_.size();
        const int fd = memfd_create("jackpot-frame", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(size_)) != 0) {
            error = std::string("no shared memory for the frame: ") + std::strerror(errno);
            if (fd >= 0) close(fd);
            return false;
        }
        void* memory = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (memory == MAP_FAILED) {
            error = std::string("no shared memory for the frame: ") + std::strerror(errno);
            close(fd);
            return false;
        }
        memory_ = memory;
        wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<std::int32_t>(size_));
        for (std::size_t i = 0; i < buffers_.size(); ++i) {
            Buffer& buffer = buffers_[i];
            buffer.buffer = wl_shm_pool_create_buffer(pool, static_cast<std::int32_t>(i * buffer_size), size.width,
                                                      size.height, stride, WL_SHM_FORMAT_XRGB8888);
            buffer.pixels = reinterpret_cast<std::uint32_t*>(static_cast<char*>(memory) + i * buffer_size);
            buffer.held = false;
            buffer.stale = Band{0, height_ - 1};
            wl_buffer_add_listener(buffer.buffer, &buffer_listener, &buffer);
        }
        wl_shm_pool_destroy(pool);
        close(fd);  // the pool keeps what it needs
        return true;
    }

    void release_buffers() {
        for (Buffer& buffer : buffers_) {
            if (buffer.buffer != nullptr) wl_buffer_destroy(buffer.buffer);
            buffer = Buffer{};
        }
        if (memory_ != nullptr) munmap(memory_, size_);
        memory_ = nullptr;
    }

    void present() {
        auto free = std::find_if(buffers_.begin(), buffers_.end(), [](const Buffer& b) { return !b.held; });
        if (free == buffers_.end() || frame_ == nullptr) return;
        Buffer& buffer = *free;
        if (!buffer.stale.empty()) {
            scaler_.draw_rows(frame_, buffer.stale.first, buffer.stale.last, colours_, buffer.pixels, device_.width);
            buffer.stale = Band{};
        }
        wl_surface_set_buffer_scale(surface_, buffer_scale_);
        wl_surface_attach(surface_, buffer.buffer, 0, 0);
        // In surface units, a frame row each; at a fractional scale the rows
        // on either side share a device row with the band.
        const int first = std::max(unshown_.first - 1, 0);
        const int last = std::min(unshown_.last + 1, height_ - 1);
        wl_surface_damage(surface_, 0, first, width_, last - first + 1);
        wl_surface_commit(surface_);
        buffer.held = true;
        unshown_ = Band{};
        wl_display_flush(display_);
    }

    SDL_Window* window_;
    wl_display* display_;
    wl_surface* surface_;
    int width_;
    int height_;
    Extent device_;  // the buffers' size
    int buffer_scale_ = 1;
    PixelScaler scaler_{1, 1, 1, 1};
    wl_event_queue* queue_ = nullptr;
    wl_shm* shm_ = nullptr;
    void* memory_ = nullptr;
    std::size_t size_ = 0;
    std::array<Buffer, 2> buffers_{};
    std::array<std::uint32_t, 256> colours_{};
    const std::uint8_t* frame_ = nullptr;
    Band unshown_;  // rows changed since the last buffer shown
};

}  // namespace

double wayland_scale(SDL_Window* window) {
    int width = 0;
    int height = 0;
    int pixels_across = 0;
    int pixels_down = 0;
    SDL_GetWindowSize(window, &width, &height);
    SDL_GetWindowSizeInPixels(window, &pixels_across, &pixels_down);
    return width > 0 ? std::max(1.0, static_cast<double>(pixels_across) / width) : 1.0;
}

std::unique_ptr<FrameOutput> make_wayland_output(SDL_Window* window, wl_display* display, wl_surface* surface,
                                                 int width, int height, std::string& error) {
    auto output = std::make_unique<WaylandOutput>(window, display, surface, width, height);
    if (!output->start(error)) return nullptr;
    return output;
}

}  // namespace jackpot
