#include "tools/dump/dump_icon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "assets/images/image_list.h"
#include "tools/dump/output_files.h"
#include "tools/dump/png_writer.h"

namespace vantrel::dump {

namespace {

// The banner's logo lies in rows 6 to 50; the rows below it frame the screen, not the logo.
constexpr int kLogoTop = 6;
constexpr int kLogoBottom = 51;

struct Share {
    int source;
    double weight;
};

// For each of `to` destination cells, the source cells of [first, first + from) it covers and
// how much of each; the weights of a cell add up to 1.
std::vector<std::vector<Share>> AreaShares(int first, int from, int to) {
    std::vector<std::vector<Share>> shares(to);
    const double step = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i) {
        const double begin = i * step;
        const double end = (i + 1) * step;
        for (int s = static_cast<int>(begin); s < from && s < end; ++s) {
            const double covered = std::min<double>(s + 1, end) - std::max<double>(s, begin);
            if (covered > 0) shares[i].push_back({first + s, covered / step});
        }
    }
    return shares;
}

}  // namespace

paint::Rect LogoBounds(const paint::Bitmap32& banner) {
    paint::Rect box{banner.Width(), banner.Height(), 0, 0};
    const int bottom = std::min(kLogoBottom, banner.Height());
    for (int y = kLogoTop; y < bottom; ++y) {
        for (int x = 0; x < banner.Width(); ++x) {
            if ((banner.Pixel(x, y) & 0xFFFFFFu) == 0) continue;
            box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                   std::max(box.bottom, y + 1)};
        }
    }
    return box.Empty() ? paint::Rect{} : box;
}

paint::Bitmap32 MakeIcon(const paint::Bitmap32& banner, int size) {
    const paint::Rect logo = LogoBounds(banner);
    if (logo.Empty() || size <= 0) return {};
    const int margin = size / 16;
    const int width = size - 2 * margin;
    const int height = std::clamp(
        static_cast<int>(std::lround(static_cast<double>(logo.Height()) * width / logo.Width())), 1,
        width);
    const auto columns = AreaShares(logo.left, logo.Width(), width);
    const auto rows = AreaShares(logo.top, logo.Height(), height);

    paint::Bitmap32 icon(size, size);
    icon.Clear(paint::OpaqueColor(0x000000));
    const int left = (size - width) / 2;
    const int top = (size - height) / 2;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double red = 0, green = 0, blue = 0;
            for (const Share& row : rows[y]) {
                for (const Share& column : columns[x]) {
                    const paint::Color32 c = banner.Pixel(column.source, row.source);
                    const double w = row.weight * column.weight;
                    red += w * paint::RedOf(c);
                    green += w * paint::GreenOf(c);
                    blue += w * paint::BlueOf(c);
                }
            }
            auto channel = [](double v) {
                return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
            };
            icon.SetPixel(left + x, top + y,
                          paint::Color32FromArgb(255, channel(red), channel(green), channel(blue)));
        }
    }
    return icon;
}

bool DumpIcon(int size, const std::filesystem::path& file) {
    const paint::Bitmap32List images = assets::CreateImageList();
    const paint::Bitmap32 icon = MakeIcon(images.Bitmap(assets::kTopBanner), size);
    if (icon.Empty()) {
        std::fprintf(stderr, "vantrel-dump: the banner holds no logo\n");
        return false;
    }
    if (file.has_parent_path() && !CreateFolder(file.parent_path())) return false;
    return WritePng(file, icon);
}

}  // namespace vantrel::dump
