/*
 * Supplies the test samples and loads written images, recording a test failure through EXPECT
 * rather than aborting, so callers must check the returned pointer for null.
 */
#include "tests/native/xm/TestSongs.h"

#include <gtest/gtest.h>

namespace xmtest {

std::vector<int16_t> SquareWave(int32_t frames, int32_t period) {
    std::vector<int16_t> wave(frames);
    // The first half of each period is high: period 16 gives 8 frames at 32767, then 8 at -32767;
    // an odd period puts the extra frame in the low half.
    for (int32_t i = 0; i < frames; ++i) wave[i] = (i % period) < period / 2 ? 32767 : -32767;
    return wave;
}

std::unique_ptr<const xm::Song> MustLoad(const std::vector<uint8_t>& image) {
    xm::LoadResult r = xm::LoadSong(image.data(), image.size());
    EXPECT_TRUE(r.song) << "load failed: " << r.error;
    return std::move(r.song);
}

}  // namespace xmtest
