#pragma once
// Per-tick traces of channel 0 on one-channel test modules, for the replayer
// tests: each traced value is compared with a table worked out by hand from
// FT2's rules.

#include <cstdint>
#include <string>
#include <vector>

#include "xm/XmSong.h"
#include "tests/native/xm/TestSongs.h"

namespace xmtest {

constexpr uint8_t C0 = 1, C4 = 49, D4 = 51, E4 = 53, C7 = 85;  // note numbers: C-4 is 4 * 12 + 1
constexpr int32_t kPeriodC4 = 4608;                            // linear: 7680 - note * 64
constexpr int32_t kSemitone = 64;

struct Tick {
    int32_t row, tick, period, volume, panning;  // period: the final one; volume: 0..64
    bool operator==(const Tick&) const = default;
};

std::string Show(const std::vector<Tick>& ticks);

// One channel, speed 3, instrument 1 looping; rows as given.
xmwriter::Module OneChannel(const std::vector<xm::Cell>& rows);

// Runs the song for skip + ticks ticks, recording channel 0 after each of the last ticks.
std::vector<Tick> Trace(const xmwriter::Module& m, int32_t ticks, int32_t skip = 0);

struct AutoVibrato {
    uint8_t type = 0, sweep = 0, depth = 0, rate = 0;
};

struct TraceCase {
    const char* what;
    std::vector<xm::Cell> rows;
    std::vector<Tick> expect;
    bool linear = true;
    int32_t skip = 0;  // ticks run before the trace starts
    AutoVibrato autoVibrato{};
};

// Traces each case on OneChannel and expects its table.
void ExpectTraces(const std::vector<TraceCase>& cases);

}  // namespace xmtest
