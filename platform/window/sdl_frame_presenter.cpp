#include "platform/window/sdl_frame_presenter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/paint/paint_box32.h"
#include "platform/window/sdl_result.h"

namespace vantrel::window {

namespace {

constexpr int kFallbackRefreshRate = 60;  // what a display that reports 0 Hz is taken to run at
constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER, for glGetString
constexpr const char* kSoftwarePathName = "software";

bool EnvIs(const char* name, const char* value) {
    const char* set = std::getenv(name);
    return set != nullptr && std::strcmp(set, value) == 0;
}

// Without a GPU's device node, OpenGL can only be a software rasteriser. Finding that out by
// creating a context would load Mesa and LLVM, over 100 ms of the cold start, for nothing.
// Every Windows desktop has a Direct3D device.
bool GpuDeviceNodePresent() {
#ifdef _WIN32
    return true;
#else
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("renderD") || name.starts_with("card")) return true;
    }
    return std::filesystem::exists("/dev/nvidia0", error);
#endif
}

// GL_RENDERER of the OpenGL context the renderer just made current; empty when there is none.
std::string CurrentGlRenderer() {
    if (SDL_GL_GetCurrentContext() == nullptr) return {};
    using GetString = const unsigned char* (*)(unsigned);
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = get_string != nullptr ? get_string(kGlRenderer) : nullptr;
    return name != nullptr ? reinterpret_cast<const char*>(name) : "";
}

std::string Lowercase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

bool NamesSoftwareRasteriser(std::string_view gl_renderer) {
    const std::string name = Lowercase(gl_renderer);
    constexpr std::array kSoftware = {"llvmpipe", "softpipe", "software rasterizer", "swrast"};
    return std::any_of(kSoftware.begin(), kSoftware.end(),
                       [&](const char* word) { return name.find(word) != std::string::npos; });
}

bool SdlFramePresenter::Create(SDL_Window* window, int frame_width, int frame_height,
                               std::string& error) {
    window_ = window;
    frame_width_ = frame_width;
    frame_height_ = frame_height;
    const char* named_driver = std::getenv("SDL_RENDER_DRIVER");
    const bool driver_named = named_driver != nullptr;
    const bool try_gpu =
        driver_named ? std::strcmp(named_driver, kSoftwarePathName) != 0 : GpuDeviceNodePresent();
    if (!(try_gpu && TryAcceleratedRenderer(driver_named)) && !UseSoftwarePath(error)) {
        return false;
    }

    SDL_DisplayMode mode{};
    int rate = kFallbackRefreshRate;
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_), &mode) == 0 &&
        mode.refresh_rate > 0) {
        rate = mode.refresh_rate;
    }
    pacer_ =
        std::make_unique<RefreshPacer>(std::chrono::duration_cast<RefreshPacer::Clock::duration>(
            std::chrono::duration<double>(1.0 / rate)));
    return true;
}

bool SdlFramePresenter::TryAcceleratedRenderer(bool driver_named) {
    renderer_.reset(SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC));
    if (!renderer_) renderer_.reset(SDL_CreateRenderer(window_, -1, 0));
    if (!renderer_) return false;
    // Without the renderer's description, vsync is taken as not real and presents are paced
    // here, which is right either way.
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_.get(), &info) != 0) info = SDL_RendererInfo{};
    if (!driver_named && ((info.flags & SDL_RENDERER_SOFTWARE) != 0 ||
                          NamesSoftwareRasteriser(CurrentGlRenderer()))) {
        renderer_.reset();
        return false;
    }
    std::string ignored;
    if (!CreateStreamingTexture(ignored)) {
        renderer_.reset();
        return false;
    }
    // SDL's software renderer ignores vsync, and so does a window framebuffer SDL was told to
    // keep in software: such presents are paced here.
    vsync_is_real_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 &&
                     (info.flags & SDL_RENDERER_SOFTWARE) == 0 &&
                     !EnvIs("SDL_FRAMEBUFFER_ACCELERATION", "0");
    return true;
}

bool SdlFramePresenter::UseSoftwarePath(std::string& error) {
    // The window's surface in plain memory (X11: shared with the server), not SDL's default of
    // a texture of an accelerated renderer, which here would be OpenGL in software again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    vsync_is_real_ = false;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!SdlSucceeded(surface, error)) return false;
    // The frame's pixels are 0xAARRGGBB with alpha that the screen ignores: a surface of that
    // layout takes them as they are. Any other layout needs SDL's conversion.
    if (surface->format->format == SDL_PIXELFORMAT_RGB888) {
        surface_path_ = true;
        return true;
    }
    renderer_.reset(SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE));
    if (!SdlSucceeded(renderer_.get(), error)) return false;
    return CreateStreamingTexture(error);
}

bool SdlFramePresenter::CreateStreamingTexture(std::string& error) {
    // Nearest-pixel scaling keeps the frame sharp when the window is larger than the frame.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (!SdlSucceeded(SDL_RenderSetLogicalSize(renderer_.get(), frame_width_, frame_height_),
                      error))
        return false;
    texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, frame_width_, frame_height_));
    return SdlSucceeded(texture_.get(), error);
}

void SdlFramePresenter::Present(paint::PaintBox32& paint_box) {
    if (surface_path_) {
        PresentToSurface(paint_box);
    } else {
        PresentWithRenderer(paint_box);
    }
}

void SdlFramePresenter::PresentToSurface(paint::PaintBox32& paint_box) {
    // The same surface until the window's size changes; then SDL makes a new one.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr || SDL_LockSurface(surface) != 0) return;
    auto* pixels = static_cast<paint::Color32*>(surface->pixels);
    const int pitch = surface->pitch / static_cast<int>(sizeof(paint::Color32));
    if (surface->w == frame_width_ && surface->h == frame_height_) {
        paint_box.Paint(pixels, pitch);
    } else {
        paint_box.PaintScaled({pixels, surface->w, surface->h, pitch}, scaler_);
    }
    SDL_UnlockSurface(surface);
    WaitForNextRefresh();
    SDL_UpdateWindowSurface(window_);
}

void SdlFramePresenter::PresentWithRenderer(paint::PaintBox32& paint_box) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_.get(), nullptr, &pixels, &pitch) == 0) {
        // The texture is the frame's size; the paint box writes at most that much.
        paint_box.Paint(static_cast<uint32_t*>(pixels), pitch / 4);
        SDL_UnlockTexture(texture_.get());
    }
    // A frame that could not be drawn is not shown: the window keeps the one before.
    const bool drawn = SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255) == 0 &&
                       SDL_RenderClear(renderer_.get()) == 0 &&
                       SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, nullptr) == 0;
    WaitForNextRefresh();
    if (drawn) SDL_RenderPresent(renderer_.get());
}

std::chrono::steady_clock::duration SdlFramePresenter::TimeToPresent() const {
    if (vsync_is_real_ || !pacer_) return {};
    const auto now = RefreshPacer::Clock::now();
    return pacer_->Due(now) - now;
}

void SdlFramePresenter::WaitForNextRefresh() {
    if (vsync_is_real_) return;
    std::this_thread::sleep_until(pacer_->NextPresent(RefreshPacer::Clock::now()));
}

}  // namespace vantrel::window
