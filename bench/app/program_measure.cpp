// vantrel-program-measure: the numbers behind run_program_bench.sh, from what the present probe
// logged and what the sound server's monitor recorded. Times are CLOCK_REALTIME seconds (a
// shell's EPOCHREALTIME); sound is 44100 Hz, signed 16-bit, stereo.
//
//   record RAW CLOCK
//       copies the sound on standard input to RAW and, for every chunk that arrives, appends
//       "ARRIVAL_TIME FRAMES_SO_FAR" to CLOCK, which ties the capture's frames to the clock.
//   intervals LOG FROM TO
//       prints "FPS P50 P99 MAX" of the presents logged in LOG between FROM and TO: frames a
//       second and the intervals between consecutive presents in milliseconds.
//   onset RAW CLOCK AFTER MODULE
//       prints the milliseconds from AFTER until the capture begins to play MODULE from its
//       start, or "none" when it does not within two seconds.
//   gaps RAW CLOCK FROM TO
//       prints how many times the sound broke off between FROM and TO: runs of exact silence
//       between two stretches of sound, which is what an underrun leaves in a monitor capture.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <libopenmpt/libopenmpt.hpp>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kDecimation = 4;            // onsets are compared at 11025 Hz: 0.1 ms steps
constexpr double kOnsetWindow = 0.5;      // seconds of the module's start that are compared
constexpr double kOnsetSearch = 2.0;      // seconds after AFTER that are searched
constexpr double kOnsetThreshold = 0.8;   // normalised correlation that counts as a match
constexpr std::size_t kGapFrames = 32;    // shortest break counted (0.7 ms); music has none
constexpr std::size_t kSoundFrames = 64;  // a break needs this much sound on either side

double Now() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::vector<char> ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<int16_t> ReadSamples(const char* path) {
    const std::vector<char> bytes = ReadFile(path);
    std::vector<int16_t> samples(bytes.size() / 4 * 2);
    std::copy_n(bytes.data(), samples.size() * 2, reinterpret_cast<char*>(samples.data()));
    return samples;
}

// The realtime at which capture frame 0 was played. A chunk arrives at the earliest as its
// last frame is played, so the earliest arrival, less the chunk's frames, gives the offset.
std::optional<double> CaptureStart(const char* clock_path) {
    std::ifstream in(clock_path);
    double arrival = 0, frames = 0;
    std::optional<double> start;
    while (in >> arrival >> frames) {
        const double candidate = arrival - frames / kRate;
        if (!start || candidate < *start) start = candidate;
    }
    return start;
}

int Record(const char* raw_path, const char* clock_path) {
    FILE* raw = std::fopen(raw_path, "wb");
    FILE* clock = std::fopen(clock_path, "w");
    if (raw == nullptr || clock == nullptr) return 2;
    std::vector<char> chunk(4096);
    long long bytes = 0;
    for (;;) {
        const ssize_t got = read(0, chunk.data(), chunk.size());
        if (got <= 0) break;
        const double arrival = Now();
        std::fwrite(chunk.data(), 1, static_cast<std::size_t>(got), raw);
        bytes += got;
        std::fprintf(clock, "%.6f %lld\n", arrival, bytes / 4);
        std::fflush(raw);
        std::fflush(clock);
    }
    std::fclose(raw);
    std::fclose(clock);
    return 0;
}

double Percentile(std::vector<double> sorted, double p) {
    std::sort(sorted.begin(), sorted.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

int Intervals(const char* log_path, double from, double to) {
    std::ifstream in(log_path);
    std::vector<double> times;
    for (double t = 0; in >> t;) {
        if (t >= from && t <= to) times.push_back(t);
    }
    if (times.size() < 2) {
        std::printf("0 0 0 0\n");
        return 1;
    }
    std::vector<double> intervals;
    for (std::size_t i = 1; i < times.size(); ++i)
        intervals.push_back((times[i] - times[i - 1]) * 1000);
    std::printf("%.1f %.1f %.1f %.1f\n", static_cast<double>(times.size()) / (to - from),
                Percentile(intervals, 0.5), Percentile(intervals, 0.99),
                *std::max_element(intervals.begin(), intervals.end()));
    return 0;
}

// Mono, summed over kDecimation frames.
std::vector<float> Decimate(const int16_t* stereo, std::size_t frames) {
    std::vector<float> out(frames / kDecimation);
    for (std::size_t i = 0; i < out.size(); ++i) {
        float sum = 0;
        for (std::size_t f = i * kDecimation; f < (i + 1) * kDecimation; ++f)
            sum += static_cast<float>(stereo[2 * f]) + static_cast<float>(stereo[2 * f + 1]);
        out[i] = sum;
    }
    return out;
}

// The module's first frames as the library plays them: no dither, looping.
std::vector<int16_t> RenderStart(const char* module_path, std::size_t frames) {
    const std::vector<char> bytes = ReadFile(module_path);
    openmpt::module module(bytes.data(), bytes.size());
    module.set_repeat_count(-1);
    module.ctl_set_integer("dither", 0);
    std::vector<int16_t> out(2 * frames);
    std::size_t done = 0;
    while (done < frames) {
        const std::size_t got =
            module.read_interleaved_stereo(kRate, frames - done, out.data() + 2 * done);
        if (got == 0) break;
        done += got;
    }
    return out;
}

int Onset(const char* raw_path, const char* clock_path, double after, const char* module_path) {
    const std::optional<double> start = CaptureStart(clock_path);
    const std::vector<int16_t> capture = ReadSamples(raw_path);
    if (!start) return 2;
    const auto window_frames = static_cast<std::size_t>(kOnsetWindow * kRate);
    const std::vector<float> ref =
        Decimate(RenderStart(module_path, window_frames).data(), window_frames);
    double ref_energy = 0;
    for (float v : ref) ref_energy += static_cast<double>(v) * v;

    const auto first = static_cast<std::ptrdiff_t>((after - *start) * kRate / kDecimation);
    const std::vector<float> got = Decimate(capture.data(), capture.size() / 2);
    const auto last = std::min<std::ptrdiff_t>(
        first + static_cast<std::ptrdiff_t>(kOnsetSearch * kRate / kDecimation),
        static_cast<std::ptrdiff_t>(got.size()) - static_cast<std::ptrdiff_t>(ref.size()));
    double best = 0;
    std::ptrdiff_t best_at = -1;
    for (std::ptrdiff_t at = std::max<std::ptrdiff_t>(first, 0); at < last; ++at) {
        double dot = 0, energy = 0;
        for (std::size_t i = 0; i < ref.size(); ++i) {
            const double v = got[static_cast<std::size_t>(at) + i];
            dot += v * ref[i];
            energy += v * v;
        }
        if (energy <= 0 || ref_energy <= 0) continue;
        const double score = dot / std::sqrt(energy * ref_energy);
        if (score > best) {
            best = score;
            best_at = at;
        }
    }
    if (best < kOnsetThreshold || best_at < 0) {
        std::printf("none\n");
        return 1;
    }
    const double onset = *start + static_cast<double>(best_at * kDecimation) / kRate;
    std::printf("%.1f\n", (onset - after) * 1000);
    return 0;
}

int Gaps(const char* raw_path, const char* clock_path, double from, double to) {
    const std::optional<double> start = CaptureStart(clock_path);
    const std::vector<int16_t> capture = ReadSamples(raw_path);
    if (!start) return 2;
    const std::size_t frames = capture.size() / 2;
    const auto frame_at = [&](double t) {
        return std::clamp<std::size_t>(
            static_cast<std::size_t>(std::max(0.0, (t - *start) * kRate)), 0, frames);
    };
    const auto silent = [&](std::size_t f) {
        return capture[2 * f] == 0 && capture[2 * f + 1] == 0;
    };
    int gaps = 0;
    std::size_t sound_before = 0;  // frames of sound just before f
    for (std::size_t f = frame_at(from), end = frame_at(to); f < end;) {
        if (!silent(f)) {
            ++sound_before;
            ++f;
            continue;
        }
        std::size_t run = f;
        while (run < end && silent(run)) ++run;
        std::size_t sound_after = 0;
        while (run + sound_after < end && sound_after < kSoundFrames && !silent(run + sound_after))
            ++sound_after;
        if (run - f >= kGapFrames && sound_before >= kSoundFrames && sound_after >= kSoundFrames)
            ++gaps;
        sound_before = 0;
        f = run;
    }
    std::printf("%d\n", gaps);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    try {
        if (command == "record" && argc == 4) return Record(argv[2], argv[3]);
        if (command == "intervals" && argc == 5)
            return Intervals(argv[2], std::atof(argv[3]), std::atof(argv[4]));
        if (command == "onset" && argc == 6)
            return Onset(argv[2], argv[3], std::atof(argv[4]), argv[5]);
        if (command == "gaps" && argc == 6)
            return Gaps(argv[2], argv[3], std::atof(argv[4]), std::atof(argv[5]));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vantrel-program-measure: %s\n", error.what());
        return 2;
    }
    std::fprintf(stderr,
                 "usage: vantrel-program-measure record RAW CLOCK | intervals LOG FROM TO |\n"
                 "       onset RAW CLOCK AFTER MODULE | gaps RAW CLOCK FROM TO\n");
    return 2;
}
