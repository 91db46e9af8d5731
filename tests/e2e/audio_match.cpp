// audio-match: tells whether a stretch of captured sound is a given module playing.
//
//   audio-match CAPTURE.raw START SECONDS MODULE [SEARCH]
//
// CAPTURE.raw is what SDL's disk driver wrote (44100 Hz, signed 16-bit, stereo). The stretch
// of SECONDS beginning at START (seconds into the capture) is compared with libopenmpt's
// render of MODULE at every offset within its first SEARCH seconds (default 4), and the best
// normalised correlation is printed. Exit code 0 when it is at least 0.8, 1 when not, 2 on a
// usage or read error.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <libopenmpt/libopenmpt.hpp>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kDecimation = 4;  // compare at 11025 Hz: enough to tell tracks apart, and quick
constexpr double kThreshold = 0.8;

std::vector<char> ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Mono, averaged over kDecimation frames.
std::vector<float> Decimate(const int16_t* stereo, std::size_t frames) {
    std::vector<float> out(frames / kDecimation);
    for (std::size_t i = 0; i < out.size(); ++i) {
        float sum = 0;
        for (int k = 0; k < kDecimation; ++k) {
            std::size_t f = i * kDecimation + k;
            sum += static_cast<float>(stereo[2 * f]) + static_cast<float>(stereo[2 * f + 1]);
        }
        out[i] = sum;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: audio-match CAPTURE.raw START SECONDS MODULE [SEARCH]\n");
        return 2;
    }
    const double start = std::atof(argv[2]);
    const double seconds = std::atof(argv[3]);
    const double search = argc > 5 ? std::atof(argv[5]) : 4.0;

    std::vector<char> capture_bytes = ReadFile(argv[1]);
    const std::size_t capture_frames = capture_bytes.size() / 4;
    const auto first = static_cast<std::size_t>(start * kRate);
    const auto count = static_cast<std::size_t>(seconds * kRate);
    if (first + count > capture_frames) {
        std::fprintf(stderr, "audio-match: the capture holds only %.2f s\n",
                     static_cast<double>(capture_frames) / kRate);
        return 2;
    }
    std::vector<float> piece =
        Decimate(reinterpret_cast<const int16_t*>(capture_bytes.data()) + 2 * first, count);

    std::vector<char> module_bytes = ReadFile(argv[4]);
    std::vector<int16_t> render;
    try {
        openmpt::module module(module_bytes);
        const auto total = static_cast<std::size_t>((search + seconds) * kRate);
        render.resize(2 * total);
        std::size_t done = 0;
        while (done < total) {
            std::size_t got = module.read_interleaved_stereo(
                kRate, std::min<std::size_t>(4096, total - done), render.data() + 2 * done);
            if (got == 0) break;
            done += got;
        }
        render.resize(2 * done);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "audio-match: %s: %s\n", argv[4], error.what());
        return 2;
    }
    std::vector<float> reference = Decimate(render.data(), render.size() / 2);

    double piece_energy = 0;
    for (float v : piece) piece_energy += double(v) * v;
    double best = 0;
    for (std::size_t offset = 0; offset + piece.size() <= reference.size(); ++offset) {
        double dot = 0, energy = 0;
        for (std::size_t i = 0; i < piece.size(); ++i) {
            dot += double(piece[i]) * reference[offset + i];
            energy += double(reference[offset + i]) * reference[offset + i];
        }
        if (energy > 0 && piece_energy > 0)
            best = std::max(best, dot / std::sqrt(energy * piece_energy));
    }
    std::printf("%.4f\n", best);
    return best >= kThreshold ? 0 : 1;
}
