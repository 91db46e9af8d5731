// Which OpenGL renderer strings name a rasteriser on the CPU: those send the program to its
// software path, every real GPU keeps the accelerated renderer.
#include <gtest/gtest.h>

#include "platform/window/sdl_frame_presenter.h"

namespace vantrel::window {
namespace {

TEST(RendererChoice, TellsSoftwareRasterisersFromGpus) {
    const struct {
        const char* gl_renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa X11 swrast", true},
        // A GPU driver built with LLVM is no software rasteriser.
        {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NamesSoftwareRasteriser(c.gl_renderer), c.software) << c.gl_renderer;
}

}  // namespace
}  // namespace vantrel::window
