// How frames reach the window. On a real GPU: SDL's accelerated renderer with the display's
// vsync. Otherwise, the software path: the frame is copied straight into the window's surface
// (enlarged by nearest pixel when the window is larger) and presents are paced to the display's
// refresh rate. OpenGL on a software rasteriser takes the software path too: for a 400 x 300
// frame it costs more than twice as much. An SDL_RENDER_DRIVER named by the user is obeyed
// ("software" is the software path). Main thread only; the window must outlive the presenter.
#pragma once

#include <SDL.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "platform/paint/nearest_scaler.h"
#include "platform/window/refresh_pacer.h"

namespace vantrel::paint {
class PaintBox32;
}

namespace vantrel::window {

// True when an OpenGL renderer string (GL_RENDERER) names a rasteriser that runs on the CPU.
bool NamesSoftwareRasteriser(std::string_view gl_renderer);

class SdlFramePresenter {
  public:
    // Chooses the path for `window` and prepares it for frames of the given size. False, with
    // the reason in `error`, when no path can be had.
    bool Create(SDL_Window* window, int frame_width, int frame_height, std::string& error);
    // Copies the paint box's frame to the window and shows it.
    void Present(paint::PaintBox32& paint_box);
    // How long a frame ready now waits before Present shows it: zero where the display's vsync
    // paces the presents.
    std::chrono::steady_clock::duration TimeToPresent() const;

  private:
    struct RendererDeleter {
        void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
    };
    struct TextureDeleter {
        void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
    };

    // Takes an accelerated renderer, with vsync where SDL offers it. False, with no renderer
    // kept, when SDL has none or, unless the user named the driver, only one that rasterises
    // on the CPU.
    bool TryAcceleratedRenderer(bool driver_named);
    // The software path; SDL's software renderer where the surface's format is not the frame's.
    bool UseSoftwarePath(std::string& error);
    bool CreateStreamingTexture(std::string& error);
    void PresentToSurface(paint::PaintBox32& paint_box);
    void PresentWithRenderer(paint::PaintBox32& paint_box);
    void WaitForNextRefresh();

    SDL_Window* window_ = nullptr;
    int frame_width_ = 0;
    int frame_height_ = 0;
    bool surface_path_ = false;
    bool vsync_is_real_ = false;
    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer_;
    std::unique_ptr<SDL_Texture, TextureDeleter> texture_;  // after the renderer: freed before it
    paint::NearestScaler scaler_;
    std::unique_ptr<RefreshPacer> pacer_;
};

}  // namespace vantrel::window
