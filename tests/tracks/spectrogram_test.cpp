// The spectrogram writer leaves the process's signals as they were: a sox that quits before it
// has read its input is reported by Finish, and neither kills the process nor teaches it to
// ignore SIGPIPE for good (which would keep a check piped into `head` rendering on unheard).
#include "tools/trackcheck/spectrogram.h"

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <vector>

namespace vantrel::trackcheck {
namespace {

bool SigpipeIsDefault() {
    struct sigaction now {};
    sigaction(SIGPIPE, nullptr, &now);
    return now.sa_handler == SIG_DFL;
}

TEST(SpectrogramWriter, ASoxThatQuitsEarlyIsAnErrorAndNoSignal) {
    ASSERT_TRUE(SigpipeIsDefault());
    const std::string png = ::testing::TempDir() + "spectrogram_early.png";
    // sox refuses a rate of 0 and exits before it reads a byte.
    SpectrogramWriter writer(png, 0, "early", 1.0);
    EXPECT_TRUE(SigpipeIsDefault()) << "the writer changed the whole process's SIGPIPE";
    // Far more than a socket's buffer holds, so the writes outlast sox.
    const std::vector<float> stereo(2 * (1 << 20), 0.25f);
    writer.Add(stereo.data(), stereo.size() / 2);
    writer.Add(stereo.data(), stereo.size() / 2);
    EXPECT_THROW(writer.Finish(), std::runtime_error);
    EXPECT_TRUE(SigpipeIsDefault());
}

}  // namespace
}  // namespace vantrel::trackcheck
