// Mixer on a synthetic sample, and the renderer's tick timing.

#include <gtest/gtest.h>

#include <cmath>

#include "xm/Mixer.h"
#include "xm/PeriodTables.h"
#include "xm/Renderer.h"
#include "tests/native/xm/TestSongs.h"

using namespace xmtest;
using namespace xmwriter;

namespace {

constexpr int32_t kRate = 48000;
constexpr int32_t kTickFrames = 960;  // 125 BPM

// One instrument whose sample is 64 frames of a constant level.
std::unique_ptr<const xm::Song> DcSong(uint8_t loopType, int16_t level = 16384) {
    Module m;
    Sample s;
    s.frames.assign(64, level);
    s.loopType = loopType;
    s.loopLength = loopType ? 64 : 0;
    Instrument ins;
    ins.samples = {s};
    m.instruments = {ins};
    return MustLoad(WriteXm(m));
}

// A new note: the replayer asks for the quick ramp on each.
xm::VoiceUpdate Playing(const xm::Song& song, int32_t volume, int32_t panning) {
    xm::VoiceUpdate ch;
    ch.sample = &song.instruments[1].samples[0];
    ch.trigger = true;
    ch.quickRamp = true;
    ch.period = 4608;  // 8363 Hz: about 0.17 sample frames per output frame
    ch.volume = volume;
    ch.panning = panning;
    return ch;
}

// The same voice on a later tick: no trigger, no quick ramp.
xm::VoiceUpdate Held(xm::VoiceUpdate ch) {
    ch.trigger = ch.quickRamp = false;
    return ch;
}

std::vector<int16_t> Mix(xm::Mixer& mixer, int32_t frames) {
    std::vector<int16_t> out(2 * frames);
    for (int32_t at = 0; at < frames; at += xm::Mixer::kMaxFrames)
        mixer.Mix(out.data() + 2 * at, std::min(frames - at, xm::Mixer::kMaxFrames));
    return out;
}

TEST(Mixer, CentrePanningUsesTheSquareRootLaw) {
    auto song = DcSong(1);
    ASSERT_TRUE(song);
    xm::Mixer mixer(1, kRate, xm::Interpolation::Linear, false);
    xm::VoiceUpdate ch = Playing(*song, 65535, 128);
    mixer.Update(0, ch, true, kTickFrames);
    std::vector<int16_t> out = Mix(mixer, 100);
    const double full = 16384.0 * 65535 * 0.264 / 65536;  // level x volume x master gain
    EXPECT_NEAR(out[100], full * std::sqrt(0.5), 1);
    EXPECT_NEAR(out[101], full * std::sqrt(0.5), 1);
}

TEST(Mixer, HardPanningSilencesTheOtherSide) {
    auto song = DcSong(1);
    ASSERT_TRUE(song);
    xm::Mixer mixer(1, kRate, xm::Interpolation::Nearest, false);
    xm::VoiceUpdate ch = Playing(*song, 65535, 0);
    mixer.Update(0, ch, true, kTickFrames);
    std::vector<int16_t> out = Mix(mixer, 10);
    EXPECT_GT(out[0], 4000);
    EXPECT_EQ(out[1], 0);
}

TEST(Mixer, UnloopedSampleStopsAtItsEndLoopedOneGoesOn) {
    auto once = DcSong(0), looped = DcSong(1), bouncing = DcSong(2);
    ASSERT_TRUE(once && looped && bouncing);
    const int32_t frames = 2000;  // 64 frames last about 367 output frames
    for (const auto* song : {&once, &looped, &bouncing}) {
        xm::Mixer mixer(1, kRate, xm::Interpolation::Cubic, false);
        xm::VoiceUpdate ch = Playing(**song, 65535, 128);
        mixer.Update(0, ch, true, kTickFrames);
        std::vector<int16_t> out = Mix(mixer, frames);
        bool loops = song != &once;
        EXPECT_GT(out[2 * 300], 2500);
        EXPECT_EQ(out[2 * 400] != 0, loops) << "frame 400, loop type " << (song - &once);
        EXPECT_EQ(out[2 * (frames - 1)] != 0, loops);
    }
}

TEST(Mixer, OffsetPastTheEndStopsTheVoice) {
    auto song = DcSong(0);
    ASSERT_TRUE(song);
    xm::Mixer mixer(1, kRate, xm::Interpolation::Linear, false);
    xm::VoiceUpdate ch = Playing(*song, 65535, 128);
    ch.sampleStart = 64;
    mixer.Update(0, ch, true, kTickFrames);
    EXPECT_EQ(mixer.VoiceAt(0).sample, nullptr);
}

TEST(Mixer, VolumeRampsOverTheTickOrFiveMilliseconds) {
    auto song = DcSong(1);
    ASSERT_TRUE(song);
    xm::Mixer ramped(1, kRate, xm::Interpolation::Linear, true);
    xm::VoiceUpdate ch = Playing(*song, 65535, 128);
    ramped.Update(0, ch, true, kTickFrames);  // a new note ramps in over 240 frames
    std::vector<int16_t> out = Mix(ramped, kTickFrames);
    const double full = 16384.0 * 65535 * 0.264 / 65536 * std::sqrt(0.5);
    EXPECT_NEAR(out[0], 0, 100);
    EXPECT_NEAR(out[2 * 120], full / 2, 100);
    EXPECT_NEAR(out[2 * 300], full, 2);
    ch = Held(ch);
    ch.volume = 0;  // an ordinary change ramps over the whole tick
    ramped.Update(0, ch, true, kTickFrames);
    out = Mix(ramped, kTickFrames);
    EXPECT_NEAR(out[2 * 480], full / 2, 100);
    EXPECT_NEAR(out[2 * 959], 0, 100);
}

// A new note on a sounding channel: the old voice fades out over 5 ms while
// the new one fades in from 0; without ramping the new one starts at once.
TEST(Mixer, ARetriggerFadesTheOldNoteOutAsTheNewOneFadesIn) {
    auto low = DcSong(1, 8192), high = DcSong(1, 24576);
    ASSERT_TRUE(low && high);
    const double unit = 65535 * 0.264 / 65536 * std::sqrt(0.5);  // centred output per sample level
    for (bool ramping : {true, false}) {
        xm::Mixer mixer(1, kRate, xm::Interpolation::Linear, ramping);
        xm::VoiceUpdate ch = Playing(*low, 65535, 128);
        mixer.Update(0, ch, true, kTickFrames);
        Mix(mixer, kTickFrames);
        ch.sample = &high->instruments[1].samples[0];
        ch.trigger = ch.quickRamp = true;
        mixer.Update(0, ch, true, kTickFrames);
        std::vector<int16_t> out = Mix(mixer, kTickFrames);
        if (ramping) {
            EXPECT_NEAR(out[0], 8192 * unit, 2) << "the old note still whole, the new one silent";
            EXPECT_NEAR(out[2 * 120], 16384 * unit, 2) << "half of each";
        } else {
            EXPECT_NEAR(out[0], 24576 * unit, 2) << "no ramp: the new note at once";
        }
        EXPECT_NEAR(out[2 * 300], 24576 * unit, 2) << "ramping " << ramping << ": the new note alone after 5 ms";
    }
}

TEST(Mixer, LoudMixSaturatesInsteadOfWrapping) {
    auto song = DcSong(1, 32767);
    ASSERT_TRUE(song);
    xm::Mixer mixer(16, kRate, xm::Interpolation::Nearest, false);
    for (int32_t i = 0; i < 16; ++i) {
        xm::VoiceUpdate ch = Playing(*song, 65535, 128);
        mixer.Update(i, ch, true, kTickFrames);
    }
    std::vector<int16_t> out = Mix(mixer, 10);
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], 32767);
}

// One instrument whose sample rises by 64 a frame: every interpolation but
// nearest should land on the line between frames.
std::unique_ptr<const xm::Song> RampSong(uint8_t loopType, int32_t frames = 256, uint32_t loopStart = 100,
                                         uint32_t loopLength = 150) {
    Module m;
    Sample s;
    for (int32_t i = 0; i < frames; ++i) s.frames.push_back(static_cast<int16_t>(64 * i));
    s.loopType = loopType;
    s.loopStart = loopStart, s.loopLength = loopType ? loopLength : 0;
    Instrument ins;
    ins.samples = {s};
    m.instruments = {ins};
    return MustLoad(WriteXm(m));
}

TEST(Mixer, InterpolationsFollowAStraightLine) {
    auto song = RampSong(0);
    ASSERT_TRUE(song);
    const double gain = 65535 * 0.264 / 65536;  // hard left: the whole volume on the left
    for (auto kind :
         {xm::Interpolation::Nearest, xm::Interpolation::Linear, xm::Interpolation::Cubic, xm::Interpolation::Sinc}) {
        xm::Mixer mixer(1, kRate, kind, false);
        xm::VoiceUpdate ch = Playing(*song, 65535, 0);
        ch.period = 4608 - 768 * 2;  // 4 x 8363 Hz: about 0.7 frames a step, every fraction visited
        mixer.Update(0, ch, true, kTickFrames);
        const double step = static_cast<double>(mixer.VoiceAt(0).step) / 4294967296.0;
        std::vector<int16_t> out = Mix(mixer, 301);
        for (int32_t n = 8; n < 301; ++n) {  // clear of the sample's start, where the kernels read zeros
            double position = n * step;
            double expected = 64 * (kind == xm::Interpolation::Nearest ? std::floor(position) : position) * gain;
            ASSERT_NEAR(out[2 * n], expected, 2) << "interpolation " << static_cast<int>(kind) << ", frame " << n;
            ASSERT_EQ(out[2 * n + 1], 0);
        }
    }
}

// A ping-pong loop mirrors the position at each end of the loop: the last
// frame before the loop end, and the loop start, each play on both sides of
// their turn, and one pass forth and back lasts exactly twice the loop.
// Sample frame i holds 64 i; loop 4..12; C-6 (linear period 3072, 33452 Hz)
// steps 0.69692 frames an output frame, so output frame n plays the frame
// under 0.69692 n folded into the loop.
TEST(Mixer, PingPongLoopTurnsAtItsEnds) {
    auto song = RampSong(2, 16, 4, 8);
    ASSERT_TRUE(song);
    const std::vector<int32_t> played = {0,  0,  1,  2,  2,  3,  4, 4, 5, 6,  6,  7,
                                         8,  9,  9,  10, 11, 11,                       // 12.54 folds back to 11.46
                                         11, 10, 10, 9,  8,  7,  7, 6, 5, 5,  4,       // 20.21 folds on to 4.21
                                         4,  4,  5,  6,  6,  7,  8, 9, 9, 10, 11, 11,  // 28.57 folds back to 11.43
                                         11, 10, 10, 9,  8};
    const double gain = 65535 * 0.264 / 65536;  // hard left: the whole volume on the left
    // Mixed in calls of odd sizes, so the turns fall inside calls and between them.
    for (int32_t call : {1, 3, 7, 46}) {
        xm::Mixer mixer(1, kRate, xm::Interpolation::Nearest, false);
        xm::VoiceUpdate ch = Playing(*song, 65535, 0);
        ch.period = 3072;
        mixer.Update(0, ch, true, kTickFrames);
        std::vector<int32_t> got;
        for (int32_t n = 0; n < static_cast<int32_t>(played.size()); n += call) {
            std::vector<int16_t> out = Mix(mixer, std::min<int32_t>(call, static_cast<int32_t>(played.size()) - n));
            for (size_t i = 0; i < out.size(); i += 2)
                got.push_back(static_cast<int32_t>(std::lround(out[i] / (64 * gain))));
        }
        EXPECT_EQ(got, played) << "mixed " << call << " frames a call";
    }
}

// Four ticks of one voice whose volume, panning and pitch change every tick,
// mixed in calls of the given sizes (cycled; 0: whole ticks).
std::vector<int16_t> FourTicks(const xm::Song& song, xm::Interpolation kind, const std::vector<int32_t>& calls) {
    xm::Mixer mixer(1, kRate, kind, true);
    std::vector<int16_t> out;
    size_t call = 0;
    for (int32_t tick = 0; tick < 4; ++tick) {
        xm::VoiceUpdate ch = Playing(song, 65535 - 15000 * tick, 40 + 50 * tick);
        ch.trigger = tick == 0;
        ch.quickRamp = tick == 0;
        ch.period = 4608 - 768 * 3 - 100 * tick;  // about 1.4 frames a step, and more each tick
        mixer.Update(0, ch, true, kTickFrames);
        for (int32_t left = kTickFrames; left > 0;) {
            int32_t n = std::min(left, calls[call++ % calls.size()]);
            if (n == 0) n = left;
            std::vector<int16_t> piece = Mix(mixer, n);
            out.insert(out.end(), piece.begin(), piece.end());
            left -= n;
        }
    }
    return out;
}

// The mixer runs two frames at a time and carries gains and positions from
// call to call: calls of odd and tiny sizes give what whole ticks give.
TEST(Mixer, CallSizesDoNotChangeTheMix) {
    const std::vector<int32_t> calls = {1, 7, 2, 333, 1, 616, 5, 3, 1, 1023};
    for (uint8_t loopType : {0, 1, 2}) {
        auto song = RampSong(loopType);
        ASSERT_TRUE(song);
        for (auto kind : {xm::Interpolation::Nearest, xm::Interpolation::Linear, xm::Interpolation::Cubic,
                          xm::Interpolation::Sinc}) {
            std::vector<int16_t> whole = FourTicks(*song, kind, {0}), pieces = FourTicks(*song, kind, calls);
            ASSERT_EQ(whole.size(), pieces.size());
            for (size_t i = 0; i < whole.size(); ++i)
                ASSERT_NEAR(whole[i], pieces[i], 1) << "loop type " << int{loopType} << ", interpolation "
                                                    << static_cast<int>(kind) << ", sample " << i;
        }
    }
}

// A one-row song at speed 1: one tick, then the end.
TEST(Renderer, RendersWholeTicksThenEnds) {
    struct Case {
        uint16_t tempo;
        int32_t rows;
        int32_t frames;
    };
    const Case cases[] = {
        {125, 1, 960}, {150, 1, 800}, {127, 127, 127 * 944},  // 944.88 frames a tick: FT2 drops the fraction
    };
    for (const Case& c : cases) {
        Module m;
        m.speed = 1, m.tempo = c.tempo;
        m.patterns = {xm::Pattern{c.rows, {}}};
        auto song = MustLoad(WriteXm(m));
        ASSERT_TRUE(song);
        xm::RenderSettings settings;
        settings.looping = false;
        xm::Renderer renderer(*song, settings);
        std::vector<int16_t> out(2 * 200000);
        int32_t got = renderer.Render(out.data(), 200000);
        EXPECT_EQ(got, c.frames) << "tempo " << c.tempo;
        EXPECT_TRUE(renderer.Ended());
        EXPECT_EQ(renderer.Render(out.data(), 100), 0);
    }
}

// Rates worked out by hand from FT2's rule: linear, (9216 - period) in 16
// bits is octave * 768 + step, and the rate is 8363 * 256 * 2^(step / 768)
// shifted right by (14 - octave) & 31; Amiga, 8363 * 1712 / period.
TEST(PeriodTables, RatesFollowFt2sSixteenBitArithmetic) {
    struct Case {
        bool linear;
        uint16_t period;
        double hz;
        const char* what;
    };
    const Case cases[] = {
        {true, 4608, 8363.0, "C-4"},
        {true, 9216, 130.6719, "octave 0, step 0: shift 14"},
        {true, 9217, 0.0803, "index 65535: octave 85, shift 25"},
        {true, 20000, 20473.5196, "octave 71, step 224: shift 7"},
        {true, 40000, 1273003.4052, "octave 45, step 192: shift 1"},
        {true, 1, 534749.1521, "octave 11, step 767"},
        {true, 65535, 535715.2839, "octave 12, step 1"},
        {true, 0, 0.0, "period 0 is silent"},
        {false, 1712, 8363.0, "Amiga C-4"},
        {false, 40000, 357.9364, "Amiga, unsigned"},
        {false, 0, 0.0, "Amiga period 0"},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(xm::PeriodToHz(c.linear, c.period), c.hz, c.hz * 1e-6 + 1e-4) << c.what << ", period " << c.period;
}

// 2FF from C-4 at speed 31, linear table: the period is held at 31999 on
// tick 27 (about 0.4 Hz, so no sound), then passes 32767 on tick 28 and runs
// through every octave up to 64639 on tick 60. FT2 plays those rates, some
// of them far above the output rate; the render must not fall silent there.
TEST(Renderer, PeriodsPastTheSlideLimitStillSound) {
    Module m;
    m.channels = 1;
    m.speed = 31;
    m.patterns = {xm::Pattern{3, {{49, 1, 0, 0x2, 0xFF}, {0, 0, 0, 0x2, 0x00}, {0, 0, 0, 0x2, 0x00}}}};
    Sample s;
    s.frames = SquareWave(64, 16);
    s.loopLength = 64, s.loopType = 1;
    Instrument ins;
    ins.samples = {s};
    m.instruments = {ins};
    auto song = MustLoad(WriteXm(m));
    ASSERT_TRUE(song);
    xm::RenderSettings settings;
    settings.interpolation = xm::Interpolation::Linear;
    settings.volumeRamp = false;
    settings.looping = false;
    xm::Renderer renderer(*song, settings);
    std::vector<int16_t> out(2 * 61 * kTickFrames);
    ASSERT_EQ(renderer.Render(out.data(), 61 * kTickFrames), 61 * kTickFrames);
    // Level of the left channel without its mean, over ticks [first, last].
    auto acRms = [&](int32_t first, int32_t last) {
        double sum = 0, squares = 0;
        const int32_t from = first * kTickFrames, to = (last + 1) * kTickFrames;
        for (int32_t i = from; i < to; ++i) {
            double v = out[2 * i];
            sum += v, squares += v * v;
        }
        double mean = sum / (to - from);
        return std::sqrt(std::max(0.0, squares / (to - from) - mean * mean));
    };
    EXPECT_LT(acRms(27, 27), 50) << "period 31999 is close to 0 Hz";
    EXPECT_GT(acRms(28, 60), 1000) << "periods 33019..64639 sound, as in FT2";
}

}  // namespace
