/*
 * Checks the pure helpers behind the opacity slider: how an alpha that is given or left out
 * becomes the one applied, which track-bar scroll codes lead to an update, and how a slider
 * position maps to alpha.
 */
#include <gtest/gtest.h>

#include <climits>

#include "opacity/Alpha.h"

namespace {

struct AlphaCase {
    std::optional<int32_t> alpha;
    int32_t expect;
    const char* what;
};
// Only 0 to 255 pass through unchanged. A missing value and anything outside that range, negatives
// included, give 255.
const AlphaCase kAlphaCases[] = {
    {std::nullopt, 255, "left out"},
    {0, 0, "fully transparent"},
    {1, 1, "lowest but one"},
    {122, 122, "the semi-transparent preset"},
    {254, 254, "the slider's left end"},
    {255, 255, "fully opaque"},
    {256, 255, "just above the range"},
    {1000, 255, "far above the range"},
    {INT32_MAX, 255, "the largest value"},
    {-1, 255, "negative gives opaque, not 0"},
    {INT32_MIN, 255, "the smallest value"},
};

TEST(Alpha, EffectiveAlpha) {
    for (const auto& c : kAlphaCases) {
        EXPECT_EQ(EffectiveAlpha(c.alpha), c.expect) << c.what;
    }
}

TEST(Alpha, EveryScrollCodeActsButEndTrack) {
    // TB_LINEUP .. TB_BOTTOM are 0..7, TB_ENDTRACK is 8.
    for (int32_t code = 0; code <= 7; ++code) EXPECT_TRUE(ScrollCodeActs(code)) << "code " << code;
    EXPECT_FALSE(ScrollCodeActs(8)) << "TB_ENDTRACK";
    EXPECT_TRUE(ScrollCodeActs(9)) << "codes the track bar does not send are not filtered";
}

// Alpha is the maximum minus the position, so 1 gives 254 and 133 gives 122, the semi-transparent
// preset. The 255, 300 case shows that no clamping happens here.
TEST(Alpha, FromSliderPosition) {
    const struct {
        int32_t position;
        int32_t expect;
    } cases[] = {
        {1, 254}, {2, 253}, {128, 127}, {133, 122}, {254, 1}, {255, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AlphaFromPosition(kSliderMaximum, c.position), c.expect) << "position " << c.position;
    }
    EXPECT_EQ(AlphaFromPosition(255, 300), -45) << "a position past the maximum is not clamped here";
}

}  // namespace
