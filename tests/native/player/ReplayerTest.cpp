// Replayer: per-tick traces of one channel on tiny modules, compared with
// tables worked out from FT2's rules; and whole-song order sequences.

#include <gtest/gtest.h>

#include <sstream>

#include "platform/player/PlayedRows.h"
#include "platform/player/Replayer.h"
#include "tests/native/player/TestModule.h"

using namespace xmtest;
using xm::Cell;

namespace {

constexpr uint8_t C0 = 1, C4 = 49, D4 = 51, E4 = 53, C7 = 85;  // note numbers: C-4 is 4 * 12 + 1
constexpr int32_t kPeriodC4 = 4608;  // linear: 7680 - note * 64
// On the linear table one note number is 64 period units, so D-4, two numbers above C-4, is P -
// 128.
constexpr int32_t kSemitone = 64;

// One channel after one tick. Period and panning are the channel's final values; volume is its own
// 0 to 64 volume, not finalVolume.
struct Tick { int32_t row, tick, period, volume, panning; };

bool operator==(const Tick& a, const Tick& b) {
    return a.row == b.row && a.tick == b.tick && a.period == b.period && a.volume == b.volume && a.panning == b.panning;
}

// Lists a trace one tick per line, for the failure message when traces differ.
std::string Show(const std::vector<Tick>& ticks) {
    std::ostringstream s;
    for (const Tick& t : ticks)
        s << "\n  row " << t.row << " tick " << t.tick << " period " << t.period << " volume " << t.volume << " pan "
          << t.panning;
    return s.str();
}

// One 64-frame sample looped from 0 over its whole length. The traces read only periods, volumes
// and panning, never the frames.
TestInstrument LoopedInstrument() {
    TestInstrument ins;
    TestSample s;
    s.frames = SquareWave(64, 16);
    s.loopStart = 0, s.loopLength = 64, s.loopType = 1;
    ins.samples = {s};
    return ins;
}

// One channel, speed 3, instrument 1 looping; rows as given.
TestModule OneChannel(const std::vector<Cell>& rows) {
    TestModule m;
    m.channels = 1;
    m.speed = 3;
    m.patterns = {TestPattern{static_cast<int32_t>(rows.size()), rows}};
    m.instruments = {LoopedInstrument()};
    return m;
}

// Runs the song for skip + ticks ticks, recording channel 0 after each of the last ticks.
std::vector<Tick> Trace(const TestModule& m, int32_t ticks, int32_t skip = 0) {
    auto song = MustLoad(m.Image());
    std::vector<Tick> trace;
    // A module that fails to load gives an empty trace, so the comparison fails instead of the
    // code dereferencing an empty song.
    if (!song) return trace;
    // The two flags are looping and stopping on a revisit, in the order Rows below passes them.
    xm::Replayer r(*song, true, false);
    // Skipped ticks still run but are not recorded. If Tick returns false the trace is shorter
    // than asked, and the comparison shows the missing ticks.
    for (int32_t i = 0; i < skip + ticks && r.Tick(); ++i) {
        const xm::Channel& ch = r.ChannelAt(0);
        if (i >= skip) trace.push_back({r.Position().row, r.Position().tick, ch.finalPeriod, ch.volume, ch.finalPanning});
    }
    return trace;
}

// The instrument's auto-vibrato settings in the order the cases give them: type, sweep, depth,
// rate.
struct AutoVibrato { uint8_t type = 0, sweep = 0, depth = 0, rate = 0; };

// expect fixes both the number of ticks traced and their values. linear false selects the Amiga
// period table, and skip lets a case start its trace after the setup rows.
struct TraceCase {
    const char* what;
    std::vector<Cell> rows;
    std::vector<Tick> expect;
    bool linear = true;
    int32_t skip = 0;  // ticks run before the trace starts
    AutoVibrato autoVibrato{};
};

// The case's rows become the single pattern, and its auto-vibrato goes onto the only instrument.
std::vector<Tick> Trace(const TraceCase& c) {
    TestModule m = OneChannel(c.rows);
    m.linear = c.linear;
    TestInstrument& ins = m.instruments[0];
    ins.vibratoType = c.autoVibrato.type, ins.vibratoSweep = c.autoVibrato.sweep;
    ins.vibratoDepth = c.autoVibrato.depth, ins.vibratoRate = c.autoVibrato.rate;
    return Trace(m, static_cast<int32_t>(c.expect.size()), c.skip);
}

void ExpectTraces(const std::vector<TraceCase>& cases) {
    for (const TraceCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Tick> got = Trace(c);
        EXPECT_EQ(got, c.expect) << "expected" << Show(c.expect) << "\ngot" << Show(got);
    }
}

const int32_t P = kPeriodC4;
// Cells are note, instrument, volume column, effect and parameter. At speed 3 each row spans ticks
// 0 to 2, and most effects act on ticks 1 and 2. Worked for 1xx with 02: the period falls 4 × 2 =
// 8 a tick, to P - 8 then P - 16, and row 1's 100 carries on from P - 16. Volume column 0x30 sets
// 0x30 - 0x10 = 32, and 0xCF sets panning 0xF × 16 = 0xF0.
const std::vector<TraceCase> kTraceCases = {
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
};

TEST(Replayer, EffectTraces) { ExpectTraces(kTraceCases); }

// E4 is four note numbers above C4, so the 5xy target is P - 4 × 64 = P - 256. At 3x10's 4 × 0x10
// = 64 a tick it is reached on row 2 tick 2. The E31 case slides 4 × 0x0C = 48 a tick while the
// heard period snaps to whole semitones of 64.
const std::vector<TraceCase> kMoreEffectTraces = {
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

TEST(Replayer, MoreEffectTraces) { ExpectTraces(kMoreEffectTraces); }

// FT2 keeps periods in 16 bits; these slides cross its limits. Linear C-7 is
// 2304, Amiga C-0 27392 and C-4 1712.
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

// Each skip runs the setup rows first. For example, 33 ticks are the 11 rows of 2 slides each that
// bring linear C-0 from 7680 up by 22 × 1020 to 30120.
TEST(Replayer, PeriodsAreSixteenBitNumbers) { ExpectTraces(kPeriodLimitTraces); }

// Tick by tick, the final volume: global volume slides and envelope positions.
TEST(Replayer, GlobalVolumeSlideAndEnvelopePosition) {
    struct Case { const char* what; std::vector<Cell> rows; bool envelope; std::vector<int32_t> expect; };
    // Without an envelope the final volume is global x volume x 16 (65535 at most).
    const TestEnvelope fallingOverFourTicks = {{{0, 64}, {4, 0}}, 0, 0, 0, xm::kEnvelopeOn};
    // On the first tick 64 × 64 × 16 = 65536 is capped to 65535. H02 then takes 62 and 60, and H10
    // adds 1 only on ticks 1 and 2 of its row, to 61 and 62. With the envelope, L01 on row 1 sets
    // position 1, so tick 3 shows 48 × 64 × 16 = 49152 again.
    const Case cases[] = {
        {"H02 slides the global volume down 2 per tick, H10 up 1, H00 reuses H10",
         {{C4, 1, 0, 0x11, 0x02}, {0, 0, 0, 0x11, 0x10}, {0, 0, 0, 0x11, 0x00}},
         false,
         {65535, 62 * 64 * 16, 60 * 64 * 16, 60 * 64 * 16, 61 * 64 * 16, 62 * 64 * 16, 62 * 64 * 16, 63 * 64 * 16, 65535}},
        {"L01 puts the volume envelope (64 down to 0 over 4 ticks) back at tick 1",
         {{C4, 1, 0, 0, 0}, {0, 0, 0, 0x15, 0x01}},
         true,
         {65535, 49152, 32768, 49152, 32768, 16384}},
    };
    for (const Case& c : cases) {
        TestModule m = OneChannel(c.rows);
        if (c.envelope) m.instruments[0].volumeEnvelope = fallingOverFourTicks;
        auto song = MustLoad(m.Image());
        ASSERT_TRUE(song);
        xm::Replayer r(*song, true, false);
        std::vector<int32_t> got;
        for (size_t i = 0; i < c.expect.size() && r.Tick(); ++i) got.push_back(r.ChannelAt(0).finalVolume);
        EXPECT_EQ(got, c.expect) << c.what;
    }
}

// The ticks on which the sample starts again, with the volume and the
// offset it starts from.
TEST(Replayer, RetriggersAndSampleOffsets) {
    struct Start {
        int32_t row, tick, volume, sampleStart;
        bool operator==(const Start&) const = default;
    };
    struct Case { const char* what; std::vector<Cell> rows; std::vector<Start> expect; };
    // 902 starts 2 × 256 = 512 frames in. Row 2's volume-column tone portamento voids its 905, and
    // row 3's 907 has no note, so row 4's 900 reuses 512 rather than 5 or 7 × 256. In the Rxy case
    // the volume column of row 1 resets 64 on each retrigger.
    const Case cases[] = {
        {"9xx starts xx * 256 frames in and 900 reuses it; beside a tone portamento, or without a note, "
         "it is neither used nor remembered",
         {{C4, 1, 0, 0x9, 0x02}, {C4, 0, 0, 0x9, 0x00}, {D4, 0, 0xF1, 0x9, 0x05}, {0, 0, 0, 0x9, 0x07}, {C4, 0, 0, 0x9, 0x00}},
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
        auto song = MustLoad(OneChannel(c.rows).Image());
        ASSERT_TRUE(song);
        xm::Replayer r(*song, true, false);
        std::vector<Start> got;
        // Three ticks per row cover the pattern once. trigger is cleared after each read so that a
        // start counts only on the tick it happens.
        for (size_t i = 0; i < 3 * c.rows.size() && r.Tick(); ++i) {
            xm::Channel& ch = r.ChannelAt(0);
            if (ch.trigger) got.push_back({r.Position().row, r.Position().tick, ch.volume, ch.sampleStart});
            ch.trigger = false;
        }
        EXPECT_EQ(got, c.expect) << c.what;
    }
}

// The ticks on which the replayer asks for FT2's 5 ms ramp rather than one
// over the tick: new notes, instrument defaults, Cxx and volume-column
// volumes, note cuts, tremor, and key-offs that cut the volume.
TEST(Replayer, QuickRampsWhereFt2UsesThem) {
    struct Case { const char* what; std::vector<Cell> rows; bool envelope; std::vector<int32_t> quickTicks; };
    // Ticks are counted from the start at 3 per row. In the first case the note is tick 0, C20 on
    // row 1 is tick 3 and the 0x30 volume is tick 6, while A01's slides on ticks 7 and 8 ramp over
    // the tick.
    const Case cases[] = {
        {"a note, C20 and a volume-column volume ramp quickly; A01 slides over the tick",
         {{C4, 1, 0, 0, 0}, {0, 0, 0, 0xC, 0x20}, {0, 0, 0x30, 0xA, 0x01}}, false, {0, 3, 6}},
        {"EC1 cuts quickly on tick 1; a key-off without a volume envelope cuts quickly",
         {{C4, 1, 0, 0xE, 0xC1}, {C4, 1, 0, 0, 0}, {xm::kNoteOff, 0, 0, 0, 0}}, false, {0, 1, 3, 6}},
        {"with a volume envelope the key-off and the envelope's steps ramp over the tick",
         {{C4, 1, 0, 0, 0}, {0, 0, 0, 0, 0}, {xm::kNoteOff, 0, 0, 0, 0}}, true, {0}},
        {"T11 tremor switches quickly on each tick it runs",
         {{C4, 1, 0, 0x1D, 0x11}}, false, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        TestModule m = OneChannel(c.rows);
        if (c.envelope) m.instruments[0].volumeEnvelope = {{{0, 64}, {4, 16}}, 0, 0, 0, xm::kEnvelopeOn};
        auto song = MustLoad(m.Image());
        ASSERT_TRUE(song);
        xm::Replayer r(*song, true, false);
        std::vector<int32_t> quick;
        for (int32_t tick = 0; tick < 3 * static_cast<int32_t>(c.rows.size()) && r.Tick(); ++tick) {
            xm::Channel& ch = r.ChannelAt(0);
            if (ch.quickRamp) quick.push_back(tick);
            ch.quickRamp = false;  // as the mixer does
        }
        EXPECT_EQ(quick, c.quickTicks) << c.what;
    }
}

TEST(Replayer, VolumeEnvelopeAndFadeout) {
    TestModule m = OneChannel({{C4, 1, 0, 0, 0}, {xm::kNoteOff, 0, 0, 0, 0}, {}});
    m.instruments[0].volumeEnvelope = {{{0, 64}, {2, 32}}, 1, 0, 0, xm::kEnvelopeOn | xm::kEnvelopeSustain};
    m.instruments[0].fadeout = 8192;
    auto song = MustLoad(m.Image());
    ASSERT_TRUE(song);
    xm::Replayer r(*song, true, false);
    // Envelope 64 -> 48 -> 32, held at the sustain point; after the key-off
    // the fadeout takes a quarter per tick.
    const int32_t expect[] = {65535, 49152, 32768, 24576, 16384, 8192, 0};
    // Ticks 3 to 6 read 24576, 16384, 8192 and 0. Each drops by the same 8192 of 32768 rather than
    // a quarter of what is left.
    for (int32_t want : expect) {
        ASSERT_TRUE(r.Tick());
        EXPECT_EQ(r.ChannelAt(0).finalVolume, want) << "row " << r.Position().row << " tick " << r.Position().tick;
    }
}

// FT2 clamps a released envelope's position back to its point only for the
// volume envelope (and for a panning envelope that is off). A panning
// envelope held at its sustain point has already stepped past it, so a later
// key-off never moves it again; a key-off on the very tick the sustain point
// is reached still lets it run on.
TEST(Replayer, PanningSustainIsReleasedOnlyOnTheTickItIsReached) {
    struct Case { const char* what; Cell keyOffRow; std::vector<Tick> expect; };
    // Panning envelope 32 -> 0 at tick 3 (sustain) -> 48 at tick 5.
    const Case cases[] = {
        {"note-off on the sustain tick: the envelope goes on to its end",
         {xm::kNoteOff, 0, 0, 0, 0},
         {{0, 0, P, 64, 128}, {0, 1, P, 64, 85}, {0, 2, P, 64, 42}, {1, 0, P, 64, 0}, {1, 1, P, 64, 96},
          {1, 2, P, 64, 192}, {2, 0, P, 64, 192}, {2, 1, P, 64, 192}}},
        {"K01, a tick after the sustain point: held there for good",
         {0, 0, 0, 0x14, 0x01},
         {{0, 0, P, 64, 128}, {0, 1, P, 64, 85}, {0, 2, P, 64, 42}, {1, 0, P, 64, 0}, {1, 1, P, 64, 0},
          {1, 2, P, 64, 0}, {2, 0, P, 64, 0}, {2, 1, P, 64, 0}}},
    };
    // The volume envelope is a single point at 64, so only the panning changes. Row 1 tick 0 is
    // overall tick 3, the sustain tick: the note-off case lands on it and K01 misses it by one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestModule m = OneChannel({{C4, 1, 0, 0, 0}, c.keyOffRow, {}});
        // A volume envelope keeps the key-off from cutting the volume.
        m.instruments[0].volumeEnvelope = {{{0, 64}}, 0, 0, 0, xm::kEnvelopeOn};
        m.instruments[0].panningEnvelope = {{{0, 32}, {3, 0}, {5, 48}}, 1, 0, 0, xm::kEnvelopeOn | xm::kEnvelopeSustain};
        std::vector<Tick> got = Trace(m, static_cast<int32_t>(c.expect.size()));
        EXPECT_EQ(got, c.expect) << "expected" << Show(c.expect) << "\ngot" << Show(got);
    }
}

// FT2 looks periods up in 16 finetune steps per semitone: the lowest three
// bits of a sample's finetune are dropped, rounding down. A 44.1 kHz sample
// (relative note 29, finetune -28) therefore plays about 3 cents flat.
TEST(Replayer, FinetuneKeepsSixteenStepsPerSemitone) {
    // Each of the 16 steps is 64 / 16 = 4 period units. Dropping the low three bits rounds toward
    // minus infinity, so -1 becomes -8, one step down, giving P + 4. Likewise -28 becomes -32,
    // giving P + 16, and 100 becomes 96, 12 steps, giving P - 48.
    const std::pair<int8_t, int32_t> cases[] = {
        {0, P}, {7, P}, {8, P - 4}, {-1, P + 4}, {-28, P + 16}, {-32, P + 16}, {100, P - 48}, {-128, P + 64},
    };
    for (const auto& [finetune, period] : cases) {
        TestModule m = OneChannel({{C4, 1, 0, 0, 0}});
        m.instruments[0].samples[0].finetune = finetune;
        std::vector<Tick> got = Trace(m, 1);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].period, period) << "finetune " << int{finetune};
    }
}

// 0x10 with 0x20 sets global volume 32, which halves 64 × 64 × 16 to 32768 on the very first tick.
TEST(Replayer, GlobalVolumeScalesEveryChannel) {
    TestModule m = OneChannel({{C4, 1, 0, 0x10, 0x20}});
    auto song = MustLoad(m.Image());
    ASSERT_TRUE(song);
    xm::Replayer r(*song, true, false);
    r.Tick();
    EXPECT_EQ(r.GlobalVolume(), 32);
    EXPECT_EQ(r.ChannelAt(0).finalVolume, 32768);
}

// Finetune -128 is 16 steps, a whole semitone down, so the Amiga C-4 period 1712 grows by about
// 2^(1/12) ≈ 1.0595. Row 1 tick 0 is the fourth tick, where E58 and the new note take effect.
TEST(Replayer, AmigaPeriodsAndFinetune) {
    TestModule m = OneChannel({{C4, 1, 0, 0, 0}, {C4, 1, 0, 0xE, 0x58}});
    m.linear = false;
    m.instruments[0].samples[0].finetune = -128;
    auto song = MustLoad(m.Image());
    ASSERT_TRUE(song);
    xm::Replayer r(*song, true, false);
    r.Tick();
    EXPECT_NEAR(r.ChannelAt(0).finalPeriod, 1712 * 1.0595, 3) << "C-4 a semitone flat";
    for (int32_t i = 0; i < 3; ++i) r.Tick();
    EXPECT_EQ(r.ChannelAt(0).finalPeriod, 1712) << "E58 sets finetune 0: Amiga C-4";
}

// The (order, row) of each row's first tick, until the song ends or limit rows.
std::vector<std::pair<int32_t, int32_t>> Rows(const TestModule& m, bool looping, bool stopOnRevisit, int32_t limit) {
    auto song = MustLoad(m.Image());
    std::vector<std::pair<int32_t, int32_t>> rows;
    if (!song) return rows;
    xm::Replayer r(*song, looping, stopOnRevisit);
    // Rows are taken only on tick 0, so each row counts once whatever the speed. limit ends the
    // list for looping songs that never stop.
    while (static_cast<int32_t>(rows.size()) < limit && r.Tick())
        if (r.Position().tick == 0) rows.push_back({r.Position().order, r.Position().row});
    return rows;
}

// Orders 0, 1, 2 of two-row patterns, speed 1.
TestModule ThreeOrders(uint16_t restart) {
    TestModule m;
    m.channels = 1;
    m.speed = 1;
    m.orders = {0, 1, 2};
    m.restart = restart;
    // The patterns have no cells; only the order sequence and the restart position shape the rows.
    m.patterns = {TestPattern{2, {}}, TestPattern{2, {}}, TestPattern{2, {}}};
    return m;
}

using Rowlist = std::vector<std::pair<int32_t, int32_t>>;

// Restart 1 sends the end of order 2 back to order 1. Restart 3 points past the three orders and
// falls back to order 0.
TEST(Replayer, OrderSequenceLoopsAtTheRestartPosition) {
    EXPECT_EQ(Rows(ThreeOrders(1), true, false, 9),
              (Rowlist{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {1, 0}, {1, 1}, {2, 0}}));
    EXPECT_EQ(Rows(ThreeOrders(3), true, false, 8),
              (Rowlist{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {0, 0}, {0, 1}}))
        << "a restart position past the end plays the first order";
}

// With stopping on revisit, the pass ends as the restart would bring back order 1 row 0, so it
// plays the same six rows as a song that does not loop.
TEST(Replayer, StopsAtTheEndOrOnRevisit) {
    const Rowlist once = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}};
    EXPECT_EQ(Rows(ThreeOrders(1), false, false, 100), once) << "not looping stops at the end";
    EXPECT_EQ(Rows(ThreeOrders(1), true, true, 100), once) << "one pass stops where the restart loop begins";
}

// E60/E61 play rows 1 and 2 twice, and B02 on row 3 jumps to order 2. Order 2's D01 breaks into
// the next order, which is order 0 through restart 0, at row 1. That row was already played in the
// same loop state, so one pass stops after {2, 0}.
TEST(Replayer, JumpsBreaksAndPatternLoops) {
    TestModule m = ThreeOrders(0);
    m.patterns[0] = TestPattern{4, {}};
    m.Put(0, 1, 0, {0, 0, 0, 0xE, 0x60});  // loop start
    m.Put(0, 2, 0, {0, 0, 0, 0xE, 0x61});  // play rows 1-2 once more
    m.Put(0, 3, 0, {0, 0, 0, 0xB, 0x02});  // jump to order 2
    m.Put(2, 0, 0, {0, 0, 0, 0xD, 0x01});  // break to row 1 of the next order
    EXPECT_EQ(Rows(m, true, true, 100), (Rowlist{{0, 0}, {0, 1}, {0, 2}, {0, 1}, {0, 2}, {0, 3}, {2, 0}}))
        << "a pattern loop is not a revisit; the break back into order 0 row 1 is";
    EXPECT_EQ(Rows(m, true, false, 10).back(), (std::pair<int32_t, int32_t>{0, 1})) << "looping goes on there";
}

// A row reached again counts as a revisit only in the same pattern-loop
// state: FT2 keeps each channel's loop count across patterns and the song's
// restart, and a loop jump leaves its row for the next pattern to start at.
TEST(Replayer, OnePassStopsOnlyWhereTheReplayWouldBeTheSame) {
    constexpr Cell kLoopStart{0, 0, 0, 0xE, 0x60}, kLoopOnce{0, 0, 0, 0xE, 0x61}, kLoopTwice{0, 0, 0, 0xE, 0x62};
    struct Case {
        const char* what;
        TestModule module;
        Rowlist onePass;
    };
    std::vector<Case> cases;
    {
        // Order 0 sets the loop start and breaks into order 1, whose E62 jumps
        // back to row 2 there; its count survives the restart into order 0.
        TestModule m = ThreeOrders(0);
        m.orders = {0, 1};
        m.patterns = {TestPattern{4, {}}, TestPattern{4, {}}};
        m.Put(0, 2, 0, kLoopStart);
        m.Put(0, 3, 0, {0, 0, 0, 0xD, 0x00});
        m.Put(1, 1, 0, kLoopTwice);
        cases.push_back({"loop count kept across the restart", m,
                         {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3},   // count 2 set
                          {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3},                   // count 1
                          {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3}}});                // count 0
    }
    {
        // B00 + D03 skips to row 3; order 1 breaks back to row 1, where a
        // loop runs and leaves row 1 as the start of the next pattern.
        TestModule m = ThreeOrders(0);
        m.channels = 2;
        m.orders = {0, 1};
        m.patterns = {TestPattern{4, {}}, TestPattern{4, {}}};
        m.Put(0, 0, 0, {0, 0, 0, 0xB, 0x00});
        m.Put(0, 0, 1, {0, 0, 0, 0xD, 0x03});
        m.Put(0, 1, 0, kLoopStart);
        m.Put(0, 2, 0, kLoopOnce);
        m.Put(1, 0, 0, {0, 0, 0, 0xD, 0x01});
        cases.push_back({"break row left by a loop", m,
                         {{0, 0}, {0, 3}, {1, 0}, {0, 1}, {0, 2}, {0, 1}, {0, 2},
                          {0, 3}, {1, 1}, {1, 2}, {1, 3}}});  // row 3 again, now leading to order 1 row 1
    }
    // Asking the looping replay for one row more than the one-pass list makes its last row the
    // first row the one-pass run refused to play.
    for (const Case& c : cases) {
        EXPECT_EQ(Rows(c.module, true, true, 100), c.onePass) << c.what;
        Rowlist looping = Rows(c.module, true, false, static_cast<int32_t>(c.onePass.size()) + 1);
        EXPECT_EQ(looping.back(), (std::pair<int32_t, int32_t>{0, 0})) << c.what << ": the stop is where the song starts over";
    }
}

// Visit reports whether a state was stored before, and stores it if not. A loop count on a
// channel, channel 31 or 0 here, makes a different state for the same order and row. The last loop
// feeds 65536 distinct looping states and stops at the first true, which comes once the table is
// full.
TEST(PlayedRows, RemembersEachStateAndBoundsTheLoopingOnes) {
    xm::PlayedRows played;
    xm::RowState plain;
    plain.order = 2, plain.row = 5;
    EXPECT_FALSE(played.Visit(plain));
    EXPECT_TRUE(played.Visit(plain));
    xm::RowState looping = plain;
    looping.SetLoopCount(31, 1);
    EXPECT_FALSE(played.Visit(looping)) << "same row, a loop counting on the last channel";
    EXPECT_TRUE(played.Visit(looping));
    looping.SetLoopCount(31, 2);
    EXPECT_FALSE(played.Visit(looping));
    // Looping states go in a fixed table that holds thousands; once it is
    // full the pass ends instead of allocating during rendering.
    int32_t stored = 0;
    for (int32_t i = 0; i < 256 * 256; ++i) {
        xm::RowState next;
        next.order = static_cast<uint8_t>(i / 256), next.row = static_cast<uint8_t>(i % 256);
        next.SetLoopCount(0, 1);
        if (played.Visit(next)) break;
        ++stored;
    }
    EXPECT_GT(stored, 10000);
    EXPECT_LT(stored, 256 * 256);
}

// EE1 repeats row 0 once, so at speed 2 it fills four ticks instead of two.
TEST(Replayer, PatternDelayRepeatsTheRow) {
    TestModule m = ThreeOrders(0);
    m.speed = 2;
    m.Put(0, 0, 0, {0, 0, 0, 0xE, 0xE1});
    auto song = MustLoad(m.Image());
    ASSERT_TRUE(song);
    xm::Replayer r(*song, true, false);
    std::vector<int32_t> rows;
    for (int32_t i = 0; i < 6; ++i) r.Tick(), rows.push_back(r.Position().row);
    EXPECT_EQ(rows, (std::vector<int32_t>{0, 0, 0, 0, 1, 1}));
}

// F02 on row 0 tick 0 sets two ticks per row, so row 1 starts on the third tick. 0x96 is 150; as
// an Fxx value of 0x20 or more it sets the tempo instead of the speed.
TEST(Replayer, SpeedAndTempoEffects) {
    TestModule m = OneChannel({{0, 0, 0, 0xF, 0x02}, {0, 0, 0, 0xF, 0x96}});
    auto song = MustLoad(m.Image());
    ASSERT_TRUE(song);
    xm::Replayer r(*song, true, false);
    std::vector<int32_t> rows;
    for (int32_t i = 0; i < 3; ++i) r.Tick(), rows.push_back(r.Position().row);
    EXPECT_EQ(rows, (std::vector<int32_t>{0, 0, 1})) << "F02: two ticks per row";
    EXPECT_EQ(r.Tempo(), 150);
}

}  // namespace
