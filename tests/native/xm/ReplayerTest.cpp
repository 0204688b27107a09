// Replayer: envelopes, fadeout, finetune and global volume on tiny modules,
// compared with values worked out from FT2's rules; and whole-song order
// sequences. The effects' traces are in ReplayerEffectsTest.cpp.

#include <gtest/gtest.h>

#include <algorithm>

#include "xm/PlayedRows.h"
#include "xm/Replayer.h"
#include "tests/native/xm/ReplayerTrace.h"

using namespace xmtest;
using namespace xmwriter;
using xm::Cell;

namespace {

const int32_t P = kPeriodC4;

TEST(Replayer, VolumeEnvelopeAndFadeout) {
    Module m = OneChannel({{C4, 1, 0, 0, 0}, {xm::kNoteOff, 0, 0, 0, 0}, {}});
    m.instruments[0].volumeEnvelope = {{{0, 64}, {2, 32}}, 1, 0, 0, xm::kEnvelopeOn | xm::kEnvelopeSustain};
    m.instruments[0].fadeout = 8192;
    auto song = MustLoad(WriteXm(m));
    ASSERT_TRUE(song);
    xm::Replayer r(*song, true, false);
    // Envelope 64 -> 48 -> 32, held at the sustain point; after the key-off
    // the fadeout takes a quarter per tick.
    const int32_t expect[] = {65535, 49152, 32768, 24576, 16384, 8192, 0};
    for (int32_t want : expect) {
        ASSERT_TRUE(r.Tick());
        EXPECT_EQ(r.ChannelAt(0).finalVolume, want) << "row " << r.Position().row << " tick " << r.Position().tick;
    }
}

// Envelope loops tick by tick, on the points (0, 0), (2, 32), (4, 64),
// (6, 48), (8, 0). FT2 steps the position before it reads it and loops only
// when the position lands on the loop end: it then shows the loop start's
// value at once, never the loop end's. A one-point loop is therefore never
// taken, unless the sustain point is there too and the key is held. A loop
// whose end is the sustain point loops while the key is held and lets the
// envelope run on once the key is released.
TEST(Replayer, EnvelopeLoopsTickByTick) {
    struct Case {
        const char* what;
        bool panning;  // the panning envelope, else the volume envelope
        uint8_t loopStart, loopEnd, sustain, flags;
        bool keyOff;                  // a note-off in row 3 (tick 9)
        std::vector<int32_t> expect;  // the envelope's value 0..64 after each tick
    };
    constexpr uint8_t kOnLoop = xm::kEnvelopeOn | xm::kEnvelopeLoop;
    constexpr uint8_t kOnLoopSustain = kOnLoop | xm::kEnvelopeSustain;
    // clang-format off
    const Case cases[] = {
        {"volume, loop 1..3", false, 1, 3, 0, kOnLoop, false,
         {0, 16, 32, 48, 64, 56, 32, 48, 64, 56, 32, 48, 64, 56}},
        {"volume, loop end on the sustain point: loops while held, runs on once released", false, 1, 3, 3,
         kOnLoopSustain, true, {0, 16, 32, 48, 64, 56, 32, 48, 64, 56, 48, 24, 0, 0}},
        {"volume, a one-point loop is never taken", false, 2, 2, 0, kOnLoop, false,
         {0, 16, 32, 48, 64, 56, 48, 24, 0, 0, 0, 0}},
        {"volume, a one-point loop on the sustain point holds there; the key-off steps the position back "
         "to just before the point, so the envelope goes on from it",
         false, 2, 2, 2, kOnLoopSustain, true, {0, 16, 32, 48, 64, 64, 64, 64, 64, 64, 56, 48, 24, 0}},
        {"panning, loop 1..3", true, 1, 3, 0, kOnLoop, false,
         {0, 16, 32, 48, 64, 56, 32, 48, 64, 56, 32, 48, 64, 56}},
        {"panning, loop end on the sustain point: released while in the loop, it runs on", true, 1, 3, 3,
         kOnLoopSustain, true, {0, 16, 32, 48, 64, 56, 32, 48, 64, 56, 48, 24, 0, 0}},
        {"panning, a one-point loop is never taken", true, 2, 2, 0, kOnLoop, false,
         {0, 16, 32, 48, 64, 56, 48, 24, 0, 0, 0, 0}},
    };
    // clang-format on
    const std::vector<Envelope::Point> points = {{0, 0}, {2, 32}, {4, 64}, {6, 48}, {8, 0}};
    for (const Case& c : cases) {
        std::vector<Cell> rows(5);
        rows[0] = {C4, 1, 0, 0, 0};
        if (c.keyOff) rows[3] = {xm::kNoteOff, 0, 0, 0, 0};
        Module m = OneChannel(rows);
        const Envelope envelope = {points, c.sustain, c.loopStart, c.loopEnd, c.flags};
        (c.panning ? m.instruments[0].panningEnvelope : m.instruments[0].volumeEnvelope) = envelope;
        auto song = MustLoad(WriteXm(m));
        ASSERT_TRUE(song);
        xm::Replayer r(*song, true, false);
        std::vector<int32_t> got, expect;
        for (int32_t value : c.expect) {
            ASSERT_TRUE(r.Tick());
            // Full volume and centre panning: the envelope alone sets these.
            got.push_back(c.panning ? r.ChannelAt(0).finalPanning : r.ChannelAt(0).finalVolume);
            expect.push_back(c.panning ? std::min(4 * value, 255) : std::min(1024 * value, 65535));
        }
        EXPECT_EQ(got, expect) << c.what;
    }
}

// FT2 clamps a released envelope's position back to its point only for the
// volume envelope (and for a panning envelope that is off). A panning
// envelope held at its sustain point has already stepped past it, so a later
// key-off never moves it again; a key-off on the very tick the sustain point
// is reached still lets it run on.
TEST(Replayer, PanningSustainIsReleasedOnlyOnTheTickItIsReached) {
    struct Case {
        const char* what;
        Cell keyOffRow;
        std::vector<Tick> expect;
    };
    // Panning envelope 32 -> 0 at tick 3 (sustain) -> 48 at tick 5.
    // clang-format off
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
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Module m = OneChannel({{C4, 1, 0, 0, 0}, c.keyOffRow, {}});
        // A volume envelope keeps the key-off from cutting the volume.
        m.instruments[0].volumeEnvelope = {{{0, 64}}, 0, 0, 0, xm::kEnvelopeOn};
        m.instruments[0].panningEnvelope = {
            {{0, 32}, {3, 0}, {5, 48}}, 1, 0, 0, xm::kEnvelopeOn | xm::kEnvelopeSustain};
        std::vector<Tick> got = Trace(m, static_cast<int32_t>(c.expect.size()));
        EXPECT_EQ(got, c.expect) << "expected" << Show(c.expect) << "\ngot" << Show(got);
    }
}

// FT2 looks periods up in 16 finetune steps per semitone: the lowest three
// bits of a sample's finetune are dropped, rounding down. A 44.1 kHz sample
// (relative note 29, finetune -28) therefore plays about 3 cents flat.
TEST(Replayer, FinetuneKeepsSixteenStepsPerSemitone) {
    const std::pair<int8_t, int32_t> cases[] = {
        {0, P}, {7, P}, {8, P - 4}, {-1, P + 4}, {-28, P + 16}, {-32, P + 16}, {100, P - 48}, {-128, P + 64},
    };
    for (const auto& [finetune, period] : cases) {
        Module m = OneChannel({{C4, 1, 0, 0, 0}});
        m.instruments[0].samples[0].finetune = finetune;
        std::vector<Tick> got = Trace(m, 1);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].period, period) << "finetune " << int{finetune};
    }
}

TEST(Replayer, GlobalVolumeScalesEveryChannel) {
    Module m = OneChannel({{C4, 1, 0, 0x10, 0x20}});
    auto song = MustLoad(WriteXm(m));
    ASSERT_TRUE(song);
    xm::Replayer r(*song, true, false);
    r.Tick();
    EXPECT_EQ(r.GlobalVolume(), 32);
    EXPECT_EQ(r.ChannelAt(0).finalVolume, 32768);
}

TEST(Replayer, AmigaPeriodsAndFinetune) {
    Module m = OneChannel({{C4, 1, 0, 0, 0}, {C4, 1, 0, 0xE, 0x58}});
    m.linearPeriods = false;
    m.instruments[0].samples[0].finetune = -128;
    auto song = MustLoad(WriteXm(m));
    ASSERT_TRUE(song);
    xm::Replayer r(*song, true, false);
    r.Tick();
    EXPECT_NEAR(r.ChannelAt(0).finalPeriod, 1712 * 1.0595, 3) << "C-4 a semitone flat";
    for (int32_t i = 0; i < 3; ++i) r.Tick();
    EXPECT_EQ(r.ChannelAt(0).finalPeriod, 1712) << "E58 sets finetune 0: Amiga C-4";
}

// The (order, row) of each row's first tick, until the song ends or limit rows.
std::vector<std::pair<int32_t, int32_t>> Rows(const Module& m, bool looping, bool stopOnRevisit, int32_t limit) {
    auto song = MustLoad(WriteXm(m));
    std::vector<std::pair<int32_t, int32_t>> rows;
    if (!song) return rows;
    xm::Replayer r(*song, looping, stopOnRevisit);
    while (static_cast<int32_t>(rows.size()) < limit && r.Tick())
        if (r.Position().tick == 0) rows.push_back({r.Position().order, r.Position().row});
    return rows;
}

// Orders 0, 1, 2 of two-row patterns, speed 1.
Module ThreeOrders(uint16_t restart) {
    Module m;
    m.channels = 1;
    m.speed = 1;
    m.orders = {0, 1, 2};
    m.restart = restart;
    m.patterns = {xm::Pattern{2, {}}, xm::Pattern{2, {}}, xm::Pattern{2, {}}};
    return m;
}

using Rowlist = std::vector<std::pair<int32_t, int32_t>>;

TEST(Replayer, OrderSequenceLoopsAtTheRestartPosition) {
    EXPECT_EQ(Rows(ThreeOrders(1), true, false, 9),
              (Rowlist{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {1, 0}, {1, 1}, {2, 0}}));
    EXPECT_EQ(Rows(ThreeOrders(3), true, false, 8),
              (Rowlist{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {0, 0}, {0, 1}}))
        << "a restart position past the end plays the first order";
}

TEST(Replayer, StopsAtTheEndOrOnRevisit) {
    const Rowlist once = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}};
    EXPECT_EQ(Rows(ThreeOrders(1), false, false, 100), once) << "not looping stops at the end";
    EXPECT_EQ(Rows(ThreeOrders(1), true, true, 100), once) << "one pass stops where the restart loop begins";
}

TEST(Replayer, JumpsBreaksAndPatternLoops) {
    Module m = ThreeOrders(0);
    m.patterns[0] = xm::Pattern{4, {}};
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
        Module module;
        Rowlist onePass;
    };
    std::vector<Case> cases;
    {
        // Order 0 sets the loop start and breaks into order 1, whose E62 jumps
        // back to row 2 there; its count survives the restart into order 0.
        Module m = ThreeOrders(0);
        m.orders = {0, 1};
        m.patterns = {xm::Pattern{4, {}}, xm::Pattern{4, {}}};
        m.Put(0, 2, 0, kLoopStart);
        m.Put(0, 3, 0, {0, 0, 0, 0xD, 0x00});
        m.Put(1, 1, 0, kLoopTwice);
        cases.push_back({"loop count kept across the restart",
                         m,
                         {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3},  // count 2 set
                          {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3},                  // count 1
                          {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3}}});               // count 0
    }
    {
        // B00 + D03 skips to row 3; order 1 breaks back to row 1, where a
        // loop runs and leaves row 1 as the start of the next pattern.
        Module m = ThreeOrders(0);
        m.channels = 2;
        m.orders = {0, 1};
        m.patterns = {xm::Pattern{4, {}}, xm::Pattern{4, {}}};
        m.Put(0, 0, 0, {0, 0, 0, 0xB, 0x00});
        m.Put(0, 0, 1, {0, 0, 0, 0xD, 0x03});
        m.Put(0, 1, 0, kLoopStart);
        m.Put(0, 2, 0, kLoopOnce);
        m.Put(1, 0, 0, {0, 0, 0, 0xD, 0x01});
        cases.push_back({"break row left by a loop",
                         m,
                         {{0, 0},
                          {0, 3},
                          {1, 0},
                          {0, 1},
                          {0, 2},
                          {0, 1},
                          {0, 2},
                          {0, 3},
                          {1, 1},
                          {1, 2},
                          {1, 3}}});  // row 3 again, now leading to order 1 row 1
    }
    for (const Case& c : cases) {
        EXPECT_EQ(Rows(c.module, true, true, 100), c.onePass) << c.what;
        Rowlist looping = Rows(c.module, true, false, static_cast<int32_t>(c.onePass.size()) + 1);
        EXPECT_EQ(looping.back(), (std::pair<int32_t, int32_t>{0, 0}))
            << c.what << ": the stop is where the song starts over";
    }
}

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

TEST(Replayer, PatternDelayRepeatsTheRow) {
    Module m = ThreeOrders(0);
    m.speed = 2;
    m.Put(0, 0, 0, {0, 0, 0, 0xE, 0xE1});
    auto song = MustLoad(WriteXm(m));
    ASSERT_TRUE(song);
    xm::Replayer r(*song, true, false);
    std::vector<int32_t> rows;
    for (int32_t i = 0; i < 6; ++i) r.Tick(), rows.push_back(r.Position().row);
    EXPECT_EQ(rows, (std::vector<int32_t>{0, 0, 0, 0, 1, 1}));
}

TEST(Replayer, SpeedAndTempoEffects) {
    Module m = OneChannel({{0, 0, 0, 0xF, 0x02}, {0, 0, 0, 0xF, 0x96}});
    auto song = MustLoad(WriteXm(m));
    ASSERT_TRUE(song);
    xm::Replayer r(*song, true, false);
    std::vector<int32_t> rows;
    for (int32_t i = 0; i < 3; ++i) r.Tick(), rows.push_back(r.Position().row);
    EXPECT_EQ(rows, (std::vector<int32_t>{0, 0, 1})) << "F02: two ticks per row";
    EXPECT_EQ(r.Tempo(), 150);
}

}  // namespace
