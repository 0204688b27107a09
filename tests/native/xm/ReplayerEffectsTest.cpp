// Replayer: per-tick traces of the effects, of FT2's 16-bit period limits
// and of the ticks that ramp in 5 ms, on one-channel modules, compared with
// tables worked out by hand from FT2's rules.

#include <gtest/gtest.h>

#include "xm/Replayer.h"
#include "tests/native/xm/ReplayerTrace.h"

using namespace xmtest;
using namespace xmwriter;
using xm::Cell;

namespace {

// The traces give periods relative to P: D-4 shows as P - 2 * kSemitone, and 102 as P - 8 after
// one tick (4 × 2).
const int32_t P = kPeriodC4;

// clang-format off
const std::vector<TraceCase> kEffectTraces = {
    {"A0x slides down on ticks 1 and 2; A00 reuses the memory",
     {{C4, 1, 0, 0xA, 0x02}, {0, 0, 0, 0xA, 0x00}},
     {{0, 0, P, 64, 128}, {0, 1, P, 62, 128}, {0, 2, P, 60, 128}, {1, 0, P, 60, 128}, {1, 1, P, 58, 128}, {1, 2, P, 56, 128}}},
    {"volume column sets 0x20, then slides up 3 per tick (7x)",
     {{C4, 1, 0x30, 0, 0}, {0, 0, 0x73, 0, 0}},
     {{0, 0, P, 32, 128}, {0, 1, P, 32, 128}, {0, 2, P, 32, 128}, {1, 0, P, 32, 128}, {1, 1, P, 35, 128}, {1, 2, P, 38, 128}}},
    {"1xx slides the period up by 4x per tick; 100 keeps it",
     {{C4, 1, 0, 0x1, 0x02}, {0, 0, 0, 0x1, 0x00}},
     {{0, 0, P, 64, 128}, {0, 1, P - 8, 64, 128}, {0, 2, P - 16, 64, 128}, {1, 0, P - 16, 64, 128}, {1, 1, P - 24, 64, 128}, {1, 2, P - 32, 64, 128}}},
    {"E1x and X1x slide once on the first tick, by 4x and by x",
     {{C4, 1, 0, 0xE, 0x13}, {0, 0, 0, 0x21, 0x15}},
     {{0, 0, P - 12, 64, 128}, {0, 1, P - 12, 64, 128}, {0, 2, P - 12, 64, 128}, {1, 0, P - 17, 64, 128}, {1, 1, P - 17, 64, 128}, {1, 2, P - 17, 64, 128}}},
    {"3xx glides to the new note without retriggering and stops on it",
     {{C4, 1, 0, 0, 0}, {D4, 0, 0, 0x3, 0x10}},
     {{0, 0, P, 64, 128}, {0, 1, P, 64, 128}, {0, 2, P, 64, 128}, {1, 0, P, 64, 128}, {1, 1, P - 64, 64, 128}, {1, 2, P - 2 * kSemitone, 64, 128}}},
    {"arpeggio follows FT2's ticks-left order: tick 1 plays y, tick 2 plays x",
     {{C4, 1, 0, 0x0, 0x47}},
     {{0, 0, P, 64, 128}, {0, 1, P - 7 * kSemitone, 64, 128}, {0, 2, P - 4 * kSemitone, 64, 128}}},
    {"4xy vibrato: sine depth 8, speed 16; position advances after use",
     {{C4, 1, 0, 0x4, 0x48}},
     {{0, 0, P, 64, 128}, {0, 1, P, 64, 128}, {0, 2, P + 24, 64, 128}}},
    {"8xx and volume-column panning (x 16)",
     {{C4, 1, 0, 0x8, 0x40}, {0, 0, 0xCF, 0, 0}},
     {{0, 0, P, 64, 0x40}, {0, 1, P, 64, 0x40}, {0, 2, P, 64, 0x40}, {1, 0, P, 64, 0xF0}, {1, 1, P, 64, 0xF0}, {1, 2, P, 64, 0xF0}}},
    {"note-off without a volume envelope cuts the volume",
     {{C4, 1, 0, 0, 0}, {xm::kNoteOff, 0, 0, 0, 0}},
     {{0, 0, P, 64, 128}, {0, 1, P, 64, 128}, {0, 2, P, 64, 128}, {1, 0, P, 0, 128}, {1, 1, P, 0, 128}, {1, 2, P, 0, 128}}},
    {"K02 keys off on tick 2",
     {{C4, 1, 0, 0x14, 0x02}},
     {{0, 0, P, 64, 128}, {0, 1, P, 64, 128}, {0, 2, P, 0, 128}}},
    {"EC1 cuts on tick 1",
     {{C4, 1, 0, 0xE, 0xC1}},
     {{0, 0, P, 64, 128}, {0, 1, P, 0, 128}, {0, 2, P, 0, 128}}},
    {"ED2 delays the note to tick 2, with the volume column",
     {{C4, 1, 0, 0, 0}, {D4, 1, 0x20, 0xE, 0xD2}},
     {{0, 0, P, 64, 128}, {0, 1, P, 64, 128}, {0, 2, P, 64, 128}, {1, 0, P, 64, 128}, {1, 1, P, 64, 128}, {1, 2, P - 2 * kSemitone, 16, 128}}},
    {"T01 tremor: on for one tick, off for two",
     {{C4, 1, 0, 0x1D, 0x01}, {0, 0, 0, 0x1D, 0x00}},
     {{0, 0, P, 64, 128}, {0, 1, P, 64, 128}, {0, 2, P, 0, 128}, {1, 0, P, 0, 128}, {1, 1, P, 0, 128}, {1, 2, P, 64, 128}}},
    {"P0x slides the panning left per tick, memory kept",
     {{C4, 1, 0, 0x19, 0x04}, {0, 0, 0, 0x19, 0x00}},
     {{0, 0, P, 64, 128}, {0, 1, P, 64, 124}, {0, 2, P, 64, 120}, {1, 0, P, 64, 120}, {1, 1, P, 64, 116}, {1, 2, P, 64, 112}}},
    {"2xx slides the period down in pitch by 4x per tick; 200 keeps it",
     {{C4, 1, 0, 0x2, 0x02}, {0, 0, 0, 0x2, 0x00}},
     {{0, 0, P, 64, 128}, {0, 1, P + 8, 64, 128}, {0, 2, P + 16, 64, 128}, {1, 0, P + 16, 64, 128}, {1, 1, P + 24, 64, 128}, {1, 2, P + 32, 64, 128}}},
    {"5xy: the tone portamento goes on at 3xx's speed while the volume slides",
     {{C4, 1, 0, 0, 0}, {E4, 0, 0, 0x3, 0x10}, {0, 0, 0, 0x5, 0x02}},
     {{0, 0, P, 64, 128}, {0, 1, P, 64, 128}, {0, 2, P, 64, 128}, {1, 0, P, 64, 128}, {1, 1, P - 64, 64, 128},
      {1, 2, P - 128, 64, 128}, {2, 0, P - 128, 64, 128}, {2, 1, P - 192, 62, 128}, {2, 2, P - 256, 60, 128}}},
    {"6xy: the vibrato goes on at 4xy's speed and depth while the volume slides",
     {{C4, 1, 0, 0x4, 0x48}, {0, 0, 0, 0x6, 0x02}},
     {{0, 0, P, 64, 128}, {0, 1, P, 64, 128}, {0, 2, P + 24, 64, 128}, {1, 0, P + 24, 64, 128}, {1, 1, P + 45, 62, 128}, {1, 2, P + 58, 60, 128}}},
    {"7xy tremolo: sine, depth 8 around volume 32, speed 16; tick 0 keeps the last value",
     {{C4, 1, 0x30, 0x7, 0x48}, {0, 0, 0, 0x7, 0x00}},
     {{0, 0, P, 32, 128}, {0, 1, P, 32, 128}, {0, 2, P, 44, 128}, {1, 0, P, 44, 128}, {1, 1, P, 54, 128}, {1, 2, P, 61, 128}}},
    {"E31 glissando: the tone portamento is heard in semitones, rounded to the nearest",
     {{C4, 1, 0, 0, 0}, {0, 0, 0, 0xE, 0x31}, {E4, 0, 0, 0x3, 0x0C}, {0, 0, 0, 0x3, 0x00}},
     {{0, 0, P, 64, 128}, {0, 1, P, 64, 128}, {0, 2, P, 64, 128}, {1, 0, P, 64, 128}, {1, 1, P, 64, 128}, {1, 2, P, 64, 128},
      {2, 0, P, 64, 128}, {2, 1, P - 64, 64, 128}, {2, 2, P - 64, 64, 128},     // 4560 and 4512 round to C#-4
      {3, 0, P - 64, 64, 128}, {3, 1, P - 128, 64, 128}, {3, 2, P - 192, 64, 128}}},  // 4464 to D-4
    {"auto-vibrato, square at rate 32 (-, -, -, +, +, +): a sweep of 3 ticks takes the depth up in steps of 8/3 "
     "to the instrument's 8, where it stays",
     {{C4, 1, 0, 0, 0}, {}},
     {{0, 0, P - 3, 64, 128}, {0, 1, P - 6, 64, 128}, {0, 2, P - 8, 64, 128}, {1, 0, P + 8, 64, 128}, {1, 1, P + 8, 64, 128}, {1, 2, P + 8, 64, 128}},
     true, 0, {1, 3, 8, 32}},
};
// clang-format on

TEST(Replayer, EffectTraces) { ExpectTraces(kEffectTraces); }

// Row 0 starts C-4 with the setup cell's volume column and effect; the rows
// after it hold `then`, whose vibrato or tremolo moves its position 4 on
// ticks 1 and 2. After 48 ticks, rows 16 and 17 show positions 116 to 132,
// across the turn at 128.
std::vector<Cell> AcrossTheTurn(Cell setup, Cell then) {
    // Eighteen rows, so rows 16 and 17 exist. At three ticks per row, as the traces show, rows 0
    // to 15 take 16 × 3 = 48 ticks, which is the count the waveform cases skip before their first
    // traced tick.
    std::vector<Cell> rows(18, then);
    // Overwriting the first copy lets the note and its waveform-select effect (E4x or E7x) play
    // only once, while every later row runs the vibrato or tremolo from `then`.
    rows[0] = setup;
    return rows;
}

// C-4, then empty rows: 45 rows, for the 130 ticks of an auto-vibrato at rate 1.
std::vector<Cell> NoteThenRests() {
    // At three ticks per row, 45 rows give 135 ticks. That covers ticks 126 to 129, the first
    // three ticks of row 42 and the first tick of row 43 that the auto-vibrato cases read after
    // skipping 126.
    std::vector<Cell> rows(45);
    // The only note, with instrument 1 and no volume column or effect, so only the case's
    // auto-vibrato settings move the period in these traces.
    rows[0] = {C4, 1, 0, 0, 0};
    return rows;
}

// FT2's waveforms at half-wave steps 29, 30, 31, 0, 1 (depth 15 vibrato,
// depth 8 tremolo): sine 74, 49, 24, 0, 24; ramp 232, 240, 248, then
// 0 ^ 255 and 8 ^ 255; square 255. Tick 0 keeps the value of the tick before.
// clang-format off
const std::vector<TraceCase> kWaveformTraces = {
    {"vibrato sine through position 128",
     AcrossTheTurn({C4, 1, 0, 0xE, 0x40}, {0, 0, 0, 0x4, 0x1F}),
     {{16, 0, P + 34, 64, 128}, {16, 1, P + 22, 64, 128}, {16, 2, P + 11, 64, 128},
      {17, 0, P + 11, 64, 128}, {17, 1, P, 64, 128}, {17, 2, P - 11, 64, 128}},
     true, 48},
    {"vibrato ramp (E41): climbs to 248, then turns to 255 below at position 128",
     AcrossTheTurn({C4, 1, 0, 0xE, 0x41}, {0, 0, 0, 0x4, 0x1F}),
     {{16, 0, P + 108, 64, 128}, {16, 1, P + 112, 64, 128}, {16, 2, P + 116, 64, 128},
      {17, 0, P + 116, 64, 128}, {17, 1, P - 119, 64, 128}, {17, 2, P - 115, 64, 128}},
     true, 48},
    {"vibrato square (E42) changes side at position 128",
     AcrossTheTurn({C4, 1, 0, 0xE, 0x42}, {0, 0, 0, 0x4, 0x1F}),
     {{16, 0, P + 119, 64, 128}, {16, 1, P + 119, 64, 128}, {16, 2, P + 119, 64, 128},
      {17, 0, P + 119, 64, 128}, {17, 1, P - 119, 64, 128}, {17, 2, P - 119, 64, 128}},
     true, 48},
    {"vibrato waveform 3 (E43) is FT2's square too",
     AcrossTheTurn({C4, 1, 0, 0xE, 0x43}, {0, 0, 0, 0x4, 0x1F}),
     {{16, 0, P + 119, 64, 128}, {16, 1, P + 119, 64, 128}, {16, 2, P + 119, 64, 128},
      {17, 0, P + 119, 64, 128}, {17, 1, P - 119, 64, 128}, {17, 2, P - 119, 64, 128}},
     true, 48},
    {"tremolo sine around volume 32 through position 128",
     AcrossTheTurn({C4, 1, 0x30, 0xE, 0x70}, {0, 0, 0, 0x7, 0x18}),
     {{16, 0, P, 41, 128}, {16, 1, P, 38, 128}, {16, 2, P, 35, 128},
      {17, 0, P, 35, 128}, {17, 1, P, 32, 128}, {17, 2, P, 29, 128}},
     true, 48},
    {"tremolo ramp (E71) turns by the vibrato's position, not its own: with no vibrato it never turns",
     AcrossTheTurn({C4, 1, 0x30, 0xE, 0x71}, {0, 0, 0, 0x7, 0x18}),
     {{16, 0, P, 61, 128}, {16, 1, P, 62, 128}, {16, 2, P, 63, 128},
      {17, 0, P, 63, 128}, {17, 1, P, 32, 128}, {17, 2, P, 31, 128}},
     true, 48},
    {"tremolo ramp beside a depth-0 vibrato (volume column B0) that runs 4 behind: it turns when the "
     "vibrato reaches 128, at tremolo position 132",
     [] {
         // Row 0 sets volume 0x30 - 0x10 = 32 and the tremolo's ramp waveform. Every later row
         // pairs tremolo 718 with volume column B0, a vibrato of depth 0 that moves the vibrato
         // position without changing the period.
         std::vector<Cell> rows = AcrossTheTurn({C4, 1, 0x30, 0xE, 0x71}, {0, 0, 0xB0, 0x7, 0x18});
         rows[1] = {0, 0, 0xA1, 0x7, 0x18};  // vibrato speed 4; the vibrato starts a row later
         // The lambda runs once, while kWaveformTraces is initialized, so this case stores a plain
         // vector of rows like the others.
         return rows;
     }(),
     {{16, 0, P, 61, 128}, {16, 1, P, 62, 128}, {16, 2, P, 63, 128},
      {17, 0, P, 63, 128}, {17, 1, P, 32, 128}, {17, 2, P, 2, 128}},
     true, 48},
    {"tremolo square (E72) changes side at position 128",
     AcrossTheTurn({C4, 1, 0x30, 0xE, 0x72}, {0, 0, 0, 0x7, 0x18}),
     {{16, 0, P, 63, 128}, {16, 1, P, 63, 128}, {16, 2, P, 63, 128},
      {17, 0, P, 63, 128}, {17, 1, P, 1, 128}, {17, 2, P, 1, 128}},
     true, 48},
    // Auto-vibrato at rate 1, depth 15: tick n plays position n + 1, so the
    // trace shows positions 127 to 130. The offset is the wave (-64..64)
    // times 15 / 64, rounded down.
    {"auto-vibrato square: -64 up to position 127, +64 from 128",
     NoteThenRests(),
     {{42, 0, P - 15, 64, 128}, {42, 1, P + 15, 64, 128}, {42, 2, P + 15, 64, 128}, {43, 0, P + 15, 64, 128}},
     true, 126, {1, 0, 15, 1}},
    {"auto-vibrato ramp up: 63 at position 127, -64 at 128, then climbing",
     NoteThenRests(),
     {{42, 0, P + 14, 64, 128}, {42, 1, P - 15, 64, 128}, {42, 2, P - 15, 64, 128}, {43, 0, P - 15, 64, 128}},
     true, 126, {2, 0, 15, 1}},
    {"auto-vibrato ramp down: -64 up to position 129, 63 at 130",
     NoteThenRests(),
     {{42, 0, P - 15, 64, 128}, {42, 1, P - 15, 64, 128}, {42, 2, P - 15, 64, 128}, {43, 0, P + 14, 64, 128}},
     true, 126, {3, 0, 15, 1}},
};
// clang-format on

TEST(Replayer, WaveformsTurnWhereFt2s) { ExpectTraces(kWaveformTraces); }

// Rxy's volume rule for each x, from volume 20, retriggering on every tick
// of row 1 (R x1): the volumes of its three retriggers.
TEST(Replayer, RetriggerVolumeFollowsFt2sTableForEveryX) {
    // Each case gives one x of R x1, the volumes expected at the three retriggers of row 1, and
    // the rule text that a failure message prints.
    const struct {
        uint8_t x;
        // The channel's volume on each tick of row 1 on which it triggers, in order. With three
        // ticks per row and y = 1 there are three entries.
        std::vector<int32_t> volumes;
        const char* rule;
    } cases[] = {
        {0x0, {20, 20, 20}, "unchanged (no memory yet)"},
        {0x1, {19, 18, 17}, "-1"},
        {0x2, {18, 16, 14}, "-2"},
        {0x3, {16, 12, 8}, "-4"},
        {0x4, {12, 4, 0}, "-8, stopping at 0"},
        {0x5, {4, 0, 0}, "-16"},
        {0x6, {13, 7, 3}, "v/2 + v/8 + v/16, each rounded down"},
        {0x7, {10, 5, 2}, "v/2"},
        {0x8, {20, 20, 20}, "unchanged"},
        {0x9, {21, 22, 23}, "+1"},
        {0xA, {22, 24, 26}, "+2"},
        {0xB, {24, 28, 32}, "+4"},
        {0xC, {28, 36, 44}, "+8"},
        {0xD, {36, 52, 64}, "+16, stopping at 64"},
        {0xE, {30, 45, 64}, "v + v/2"},
        {0xF, {40, 64, 64}, "2v"},
    };
    // Each x gets a fresh module and replayer, so no Rxy memory carries over from an earlier case;
    // this is why x = 0 expects 20 throughout.
    for (const auto& c : cases) {
        // x goes in the high nibble and y = 1 in the low one. For example, x = 0xA gives param
        // 0xA1: retrigger on every tick and add 2 each time.
        const uint8_t param = static_cast<uint8_t>((c.x << 4) | 1);
        // Row 0 starts C-4 with volume column 0x10 + 20 = 0x24, which sets volume 20. Row 1 has no
        // note and carries effect 0x1B, which is Rxy.
        auto song = MustLoad(WriteXm(OneChannel({{C4, 1, 0x10 + 20, 0, 0}, {0, 0, 0, 0x1B, param}})));
        // ASSERT stops this test on a failed load, because the next line dereferences song.
        ASSERT_TRUE(song);
        // Looping is on and stop-on-revisit is off, as in Rows, so reaching the end of the song
        // does not cut the six ticks short.
        xm::Replayer r(*song, true, false);
        std::vector<int32_t> got;
        // Six ticks are rows 0 and 1. If Tick() returns false, the loop ends early and `got` comes
        // out short, so the comparison fails.
        for (int32_t tick = 0; tick < 6 && r.Tick(); ++tick) {
            // Only triggers in row 1 are kept, which leaves out the note start in row 0 at volume
            // 20.
            if (r.Position().row == 1 && r.ChannelAt(0).trigger) got.push_back(r.ChannelAt(0).volume);
        }
        // int{param} prints the byte as a number rather than a character; with hex and uppercase,
        // a failure reads, for example, "RA1: +2".
        EXPECT_EQ(got, c.volumes) << "R" << std::hex << std::uppercase << int{param} << ": " << c.rule;
    }
}

// FT2 keeps periods in 16 bits; these slides cross its limits. Linear C-7 is
// 2304, Amiga C-0 27392 and C-4 1712.
// clang-format off
const std::vector<TraceCase> kPeriodLimitTraces = {
    {"1xx stops at period 1 (linear)",
     {{C7, 1, 0, 0x1, 0xFF}, {0, 0, 0, 0x1, 0x00}},
     {{0, 0, 2304, 64, 128}, {0, 1, 1284, 64, 128}, {0, 2, 264, 64, 128}, {1, 0, 264, 64, 128}, {1, 1, 1, 64, 128}, {1, 2, 1, 64, 128}}},
    {"1xx stops at period 1 (Amiga)",
     {{C4, 1, 0, 0x1, 0xFF}},
     {{0, 0, 1712, 64, 128}, {0, 1, 692, 64, 128}, {0, 2, 1, 64, 128}},
     false},
    {"2xx holds 31999 only when it lands in 32000..32767; a larger step passes and wraps, "
     "and 1xx reads that period as negative and sets 1 (Amiga)",
     {{C0, 1, 0, 0x2, 0xFF}, {0, 0, 0, 0x2, 0x00}, {0, 0, 0, 0x2, 0x00}, {0, 0, 0, 0x1, 0x01}},
     {{0, 0, 27392, 64, 128}, {0, 1, 28412, 64, 128}, {0, 2, 29432, 64, 128}, {1, 0, 29432, 64, 128},
      {1, 1, 30452, 64, 128}, {1, 2, 31472, 64, 128}, {2, 0, 31472, 64, 128}, {2, 1, 31999, 64, 128},
      {2, 2, 33019, 64, 128}, {3, 0, 33019, 64, 128}, {3, 1, 1, 64, 128}, {3, 2, 1, 64, 128}},
     false},
    {"2xx passes the same window on the linear table, from C-0 (7680) after 22 slides",
     {{C0, 1, 0, 0x2, 0xFF}, {0, 0, 0, 0x2, 0}, {0, 0, 0, 0x2, 0}, {0, 0, 0, 0x2, 0}, {0, 0, 0, 0x2, 0},
      {0, 0, 0, 0x2, 0}, {0, 0, 0, 0x2, 0}, {0, 0, 0, 0x2, 0}, {0, 0, 0, 0x2, 0}, {0, 0, 0, 0x2, 0},
      {0, 0, 0, 0x2, 0}, {0, 0, 0, 0x2, 0}, {0, 0, 0, 0x2, 0}},
     {{11, 0, 30120, 64, 128}, {11, 1, 31140, 64, 128}, {11, 2, 31999, 64, 128},
      {12, 0, 31999, 64, 128}, {12, 1, 33019, 64, 128}, {12, 2, 34039, 64, 128}},
     true, 33},
    {"tone portamento meets its target as a signed number: from a wrapped period it slides on upwards (Amiga)",
     {{C0, 1, 0, 0x2, 0xFF}, {0, 0, 0, 0x2, 0x00}, {0, 0, 0, 0x2, 0x00}, {C4, 0, 0, 0x3, 0xFF}, {0, 0, 0, 0x3, 0x00}},
     {{3, 0, 33019, 64, 128}, {3, 1, 34039, 64, 128}, {3, 2, 35059, 64, 128},
      {4, 0, 35059, 64, 128}, {4, 1, 36079, 64, 128}, {4, 2, 37099, 64, 128}},
     false, 9},
    {"vibrato's result wraps to 16 bits: period 1 less 114 is 65423",
     {{C7, 1, 0, 0x1, 0xFF}, {0, 0, 0, 0x1, 0x00}, {0, 0, 0, 0x4, 0xFF}, {0, 0, 0, 0x4, 0x00}},
     {{2, 0, 1, 64, 128}, {2, 1, 1, 64, 128}, {2, 2, 119, 64, 128}, {3, 0, 119, 64, 128}, {3, 1, 23, 64, 128}, {3, 2, 65423, 64, 128}},
     true, 6},
    {"auto-vibrato (square, depth 15, rate 63: -15, -15, +15, +15, -15, -15): a result of 32000 or more, "
     "read as unsigned, is period 0",
     {{C7, 1, 0, 0x1, 0xFF}, {0, 0, 0, 0x1, 0x00}},
     {{0, 0, 2289, 64, 128}, {0, 1, 1269, 64, 128}, {0, 2, 279, 64, 128}, {1, 0, 279, 64, 128}, {1, 1, 0, 64, 128}, {1, 2, 0, 64, 128}},
     true, 0, {1, 0, 15, 63}},
    {"the same vibrato wrap on the Amiga table",
     {{C4, 1, 0, 0x1, 0xFF}, {0, 0, 0, 0x4, 0xFF}, {0, 0, 0, 0x4, 0x00}},
     {{0, 0, 1712, 64, 128}, {0, 1, 692, 64, 128}, {0, 2, 1, 64, 128}, {1, 0, 1, 64, 128}, {1, 1, 1, 64, 128},
      {1, 2, 119, 64, 128}, {2, 0, 119, 64, 128}, {2, 1, 23, 64, 128}, {2, 2, 65423, 64, 128}},
     false},
    {"the same auto-vibrato on the Amiga table",
     {{C4, 1, 0, 0x1, 0xFF}, {0, 0, 0, 0x1, 0x00}},
     {{0, 0, 1697, 64, 128}, {0, 1, 677, 64, 128}, {0, 2, 16, 64, 128}, {1, 0, 16, 64, 128}, {1, 1, 0, 64, 128}, {1, 2, 0, 64, 128}},
     false, 0, {1, 0, 15, 63}},
};
// clang-format on

TEST(Replayer, PeriodsAreSixteenBitNumbers) { ExpectTraces(kPeriodLimitTraces); }

// Tick by tick, the final volume: global volume slides and envelope positions.
TEST(Replayer, GlobalVolumeSlideAndEnvelopePosition) {
    // One case: the rows, whether the falling envelope is attached, and the channel's finalVolume
    // expected after each tick from the song's start.
    struct Case {
        const char* what;
        std::vector<Cell> rows;
        bool envelope;
        std::vector<int32_t> expect;
    };
    // Without an envelope the final volume is global x volume x 16 (65535 at most).
    const Envelope fallingOverFourTicks = {{{0, 64}, {4, 0}}, 0, 0, 0, xm::kEnvelopeOn};
    // H02 starts at 64 × 64 × 16 = 65536, which is held to 65535, then falls to 62 and 60 on ticks
    // 1 and 2. H10 brings it back to 61 and 62, and H00 repeats +1 to 63 and then 64, held again
    // to 65535. The envelope steps 16 per tick, so its values 64, 48 and 32 give 65535, 49152 and
    // 32768. L01 on row 1 tick 0 puts the position at 1, so the volume reads 49152 again, then
    // 32768 and 16384.
    const Case cases[] = {
        {"H02 slides the global volume down 2 per tick, H10 up 1, H00 reuses H10",
         {{C4, 1, 0, 0x11, 0x02}, {0, 0, 0, 0x11, 0x10}, {0, 0, 0, 0x11, 0x00}},
         false,
         {65535, 62 * 64 * 16, 60 * 64 * 16, 60 * 64 * 16, 61 * 64 * 16, 62 * 64 * 16, 62 * 64 * 16, 63 * 64 * 16,
          65535}},
        {"L01 puts the volume envelope (64 down to 0 over 4 ticks) back at tick 1",
         {{C4, 1, 0, 0, 0}, {0, 0, 0, 0x15, 0x01}},
         true,
         {65535, 49152, 32768, 49152, 32768, 16384}},
    };
    for (const Case& c : cases) {
        // The module is rebuilt for each case, so only envelope cases carry an envelope.
        Module m = OneChannel(c.rows);
        if (c.envelope) m.instruments[0].volumeEnvelope = fallingOverFourTicks;
        auto song = MustLoad(WriteXm(m));
        ASSERT_TRUE(song);
        xm::Replayer r(*song, true, false);
        std::vector<int32_t> got;
        // One value per tick, read after Tick() has run it. A song that ends early leaves `got`
        // shorter than `expect`, which fails the comparison.
        for (size_t i = 0; i < c.expect.size() && r.Tick(); ++i) got.push_back(r.ChannelAt(0).finalVolume);
        EXPECT_EQ(got, c.expect) << c.what;
    }
}

// The ticks on which the sample starts again, with the volume and the
// offset it starts from.
TEST(Replayer, RetriggersAndSampleOffsets) {
    // A sample start: where it happened, the channel volume at that moment, and the frame offset
    // it begins from.
    struct Start {
        int32_t row, tick, volume, sampleStart;
        // The defaulted == lets EXPECT_EQ compare whole vectors of Start.
        bool operator==(const Start&) const = default;
    };
    struct Case {
        const char* what;
        std::vector<Cell> rows;
        std::vector<Start> expect;
    };
    // 902 gives 2 × 256 = 512 frames. Row 2 pairs 905 with a tone portamento (volume column F1)
    // and does not trigger. Row 3 has no note, so 907 is dropped as well, and 900 in row 4 still
    // means 512. For E9x, E92 restarts on ticks 0 and 2, E91 on ticks 1 and 2, and E90 on tick 0
    // only. For Rxy, R21 takes 64 down to 62, 60 and 58. In row 1, volume column 0x50 sets 64
    // again at ticks 0 and 2, and R00 reuses 52, giving 64 - 16 = 48 on row 2 tick 1.
    const Case cases[] = {
        {"9xx starts xx * 256 frames in and 900 reuses it; beside a tone portamento, or without a note, "
         "it is neither used nor remembered",
         {{C4, 1, 0, 0x9, 0x02},
          {C4, 0, 0, 0x9, 0x00},
          {D4, 0, 0xF1, 0x9, 0x05},
          {0, 0, 0, 0x9, 0x07},
          {C4, 0, 0, 0x9, 0x00}},
         {{0, 0, 64, 512}, {1, 0, 64, 512}, {4, 0, 64, 512}}},
        {"E9x retriggers on every x-th tick of the row after the first; E90 on the first, without a note",
         {{C4, 1, 0, 0xE, 0x92}, {0, 0, 0, 0xE, 0x91}, {0, 0, 0, 0xE, 0x90}},
         {{0, 0, 64, 0}, {0, 2, 64, 0}, {1, 1, 64, 0}, {1, 2, 64, 0}, {2, 0, 64, 0}}},
        {"Rxy retriggers every y ticks, the volume changed by x's rule (2: -2, 5: -16); a volume-column "
         "volume is set again each time and keeps the first tick from retriggering",
         {{C4, 1, 0, 0x1B, 0x21}, {C4, 1, 0x50, 0x1B, 0x52}, {0, 0, 0, 0x1B, 0x00}},
         {{0, 0, 62, 0}, {0, 1, 60, 0}, {0, 2, 58, 0}, {1, 0, 64, 0}, {1, 2, 64, 0}, {2, 1, 48, 0}}},
    };
    for (const Case& c : cases) {
        auto song = MustLoad(WriteXm(OneChannel(c.rows)));
        ASSERT_TRUE(song);
        xm::Replayer r(*song, true, false);
        std::vector<Start> got;
        // Three ticks for each row of the case, so every row is played through.
        for (size_t i = 0; i < 3 * c.rows.size() && r.Tick(); ++i) {
            const xm::Channel& ch = r.ChannelAt(0);
            // Only ticks on which the channel reports a trigger are recorded, together with the
            // position from Position().
            if (ch.trigger) got.push_back({r.Position().row, r.Position().tick, ch.volume, ch.sampleStart});
        }
        EXPECT_EQ(got, c.expect) << c.what;
    }
}

// The ticks on which the replayer asks for FT2's 5 ms ramp rather than one
// over the tick: new notes, instrument defaults, Cxx and volume-column
// volumes, note cuts, tremor, and key-offs that cut the volume.
TEST(Replayer, QuickRampsWhereFt2UsesThem) {
    struct Case {
        const char* what;
        std::vector<Cell> rows;
        bool envelope;
        std::vector<int32_t> quickTicks;
    };
    // Ticks are counted from the song's start, so row r, tick t is tick 3r + t. In the first case
    // the note is tick 0, C20 in row 1 is tick 3, and volume column 0x30 in row 2 is tick 6, while
    // A01's slide on ticks 7 and 8 is absent. In the second case, EC1 cuts on tick 1, the new note
    // lands on tick 3, and the key-off on tick 6. T11 switches on and off every tick.
    const Case cases[] = {
        {"a note, C20 and a volume-column volume ramp quickly; A01 slides over the tick",
         {{C4, 1, 0, 0, 0}, {0, 0, 0, 0xC, 0x20}, {0, 0, 0x30, 0xA, 0x01}},
         false,
         {0, 3, 6}},
        {"EC1 cuts quickly on tick 1; a key-off without a volume envelope cuts quickly",
         {{C4, 1, 0, 0xE, 0xC1}, {C4, 1, 0, 0, 0}, {xm::kNoteOff, 0, 0, 0, 0}},
         false,
         {0, 1, 3, 6}},
        {"with a volume envelope the key-off and the envelope's steps ramp over the tick",
         {{C4, 1, 0, 0, 0}, {0, 0, 0, 0, 0}, {xm::kNoteOff, 0, 0, 0, 0}},
         true,
         {0}},
        {"T11 tremor switches quickly on each tick it runs", {{C4, 1, 0, 0x1D, 0x11}}, false, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        Module m = OneChannel(c.rows);
        // The envelope falls from 64 to 16 over 4 ticks; per the case text, its steps and the
        // key-off then ramp over the tick, leaving only the note's tick 0 quick.
        if (c.envelope) m.instruments[0].volumeEnvelope = {{{0, 64}, {4, 16}}, 0, 0, 0, xm::kEnvelopeOn};
        auto song = MustLoad(WriteXm(m));
        ASSERT_TRUE(song);
        xm::Replayer r(*song, true, false);
        std::vector<int32_t> quick;
        // The loop counter counts ticks from the song's start, so each recorded index is directly
        // comparable with quickTicks.
        for (int32_t tick = 0; tick < 3 * static_cast<int32_t>(c.rows.size()) && r.Tick(); ++tick) {
            if (r.ChannelAt(0).quickRamp) quick.push_back(tick);
        }
        EXPECT_EQ(quick, c.quickTicks) << c.what;
    }
}

}  // namespace
