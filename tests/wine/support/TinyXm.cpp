#include "tests/wine/support/TinyXm.h"

#include "tools/xmwriter/XmWriter.h"

namespace {

constexpr int32_t kRows = 16;
constexpr int32_t kSampleLength = 32;
constexpr uint8_t kForwardLoop = 1;

// A looped 8-bit saw from -64 upward in steps of 4.
xmwriter::Instrument Saw() {
    xmwriter::Sample saw;
    saw.name = "saw";
    saw.eightBit = true;
    for (int32_t i = 0; i < kSampleLength; ++i) saw.frames.push_back(static_cast<int16_t>((-64 + 4 * i) * 256));
    saw.loopLength = kSampleLength;
    saw.loopType = kForwardLoop;
    xmwriter::Instrument instrument;
    instrument.name = "saw";
    instrument.samples = {saw};
    return instrument;
}

}  // namespace

std::vector<uint8_t> TinyXmSong() {
    xmwriter::Module m;
    m.title = "tiny test song";
    m.speed = 5;
    m.patterns[0].rows = kRows;
    m.instruments = {Saw()};
    for (int32_t row = 0; row < kRows; ++row) {
        // Another note at another volume each row; the second channel every fourth row.
        const uint8_t volume = static_cast<uint8_t>(0x10 + 64 - (row * 7) % 40);
        m.Put(0, row, 0, {static_cast<uint8_t>(49 + (row * 5) % 12), 1, volume, 0, 0});
        if (row % 4 == 0) m.Put(0, row, 1, {static_cast<uint8_t>(37 + row / 4 * 3), 1, 0, 0, 0});
    }
    return xmwriter::WriteXm(m);
}
