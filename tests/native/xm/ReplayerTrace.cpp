/*
 * Builds one-channel test modules, writes them with the XM writer and reloads them, then steps the
 * replayer tick by tick and records channel 0's row, tick, final period, volume and final panning.
 * ExpectTraces copies each TraceCase's linear-period flag and auto-vibrato onto the module's only
 * instrument. It traces as many ticks as the case's table holds, after the case's skipped ticks,
 * and prints both tables when they differ.
 */
#include "tests/native/xm/ReplayerTrace.h"

#include <gtest/gtest.h>

#include <sstream>

#include "xm/Replayer.h"

namespace xmtest {

using namespace xmwriter;

namespace {

Instrument LoopedInstrument() {
    Instrument ins;
    Sample s;
    s.frames = SquareWave(64, 16);
    // Loop type 1, which the loader reads as a forward loop, spans all 64 frames of the wave.
    s.loopStart = 0, s.loopLength = 64, s.loopType = 1;
    ins.samples = {s};
    return ins;
}

std::vector<Tick> Trace(const TraceCase& c) {
    Module m = OneChannel(c.rows);
    m.linearPeriods = c.linear;
    Instrument& ins = m.instruments[0];
    ins.vibratoType = c.autoVibrato.type, ins.vibratoSweep = c.autoVibrato.sweep;
    ins.vibratoDepth = c.autoVibrato.depth, ins.vibratoRate = c.autoVibrato.rate;
    // The tick count comes from the expected table, so the two tables can differ in length only
    // when the song stops early.
    return xmtest::Trace(m, static_cast<int32_t>(c.expect.size()), c.skip);
}

}  // namespace

std::string Show(const std::vector<Tick>& ticks) {
    std::ostringstream s;
    for (const Tick& t : ticks)
        s << "\n  row " << t.row << " tick " << t.tick << " period " << t.period << " volume " << t.volume << " pan "
          << t.panning;
    return s.str();
}

Module OneChannel(const std::vector<xm::Cell>& rows) {
    Module m;
    m.channels = 1;
    m.speed = 3;
    m.patterns = {xm::Pattern{static_cast<int32_t>(rows.size()), rows}};
    m.instruments = {LoopedInstrument()};
    return m;
}

std::vector<Tick> Trace(const Module& m, int32_t ticks, int32_t skip) {
    auto song = MustLoad(WriteXm(m));
    std::vector<Tick> trace;
    // MustLoad has already failed the test; the empty trace then also differs from any non-empty
    // table.
    if (!song) return trace;
    xm::Replayer r(*song, true, false);
    // The loop also ends once r.Tick() returns false, and the channel is read after each tick has
    // run.
    for (int32_t i = 0; i < skip + ticks && r.Tick(); ++i) {
        const xm::Channel& ch = r.ChannelAt(0);
        // The first skip ticks run unrecorded: skip 3 with 6 expected ticks runs 9 and records i =
        // 3..8.
        if (i >= skip)
            trace.push_back({r.Position().row, r.Position().tick, ch.finalPeriod, ch.volume, ch.finalPanning});
    }
    return trace;
}

void ExpectTraces(const std::vector<TraceCase>& cases) {
    for (const TraceCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Tick> got = Trace(c);
        EXPECT_EQ(got, c.expect) << "expected" << Show(c.expect) << "\ngot" << Show(got);
    }
}

}  // namespace xmtest
