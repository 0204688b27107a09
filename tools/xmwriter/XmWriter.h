#pragma once
// The one XM writer: a module in the engine's words, as the song maker and
// the tests build it, written out as an XM file.

#include <cstdint>
#include <string>
#include <vector>

#include "xm/XmSong.h"

namespace xmwriter {

struct Sample {
    std::string name;
    std::vector<int16_t> frames;  // written as their high bytes when eightBit
    bool eightBit = false;
    uint32_t loopStart = 0, loopLength = 0;  // in frames
    uint8_t loopType = 0;                    // the file's bits: 1 forward, 2 ping-pong
    uint8_t volume = 64, panning = 128;
    int8_t finetune = 0, relativeNote = 0;
};

struct Envelope {
    struct Point {
        uint16_t tick;
        uint16_t value;  // 0..64
    };
    std::vector<Point> points;                        // at most 12
    uint8_t sustain = 0, loopStart = 0, loopEnd = 0;  // point indexes
    uint8_t flags = 0;                                // xm::EnvelopeFlags
};

struct Instrument {
    std::string name;
    std::vector<Sample> samples;
    std::vector<uint8_t> keymap;  // note - 1 -> sample; empty: every note plays sample 0
    Envelope volumeEnvelope, panningEnvelope;
    uint16_t fadeout = 0;
    uint8_t vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
};

struct Module {
    std::string title;
    std::string tracker;
    // 0x0102 and 0x0103 store the instruments' headers before the patterns,
    // and 0x0102 a pattern's rows less one in a byte.
    uint16_t version = 0x0104;
    int32_t channels = 2;
    uint16_t speed = 6, tempo = 125, restart = 0;
    bool linearPeriods = true;
    std::vector<uint8_t> orders = {0};
    std::vector<xm::Pattern> patterns = {xm::Pattern{}};
    std::vector<Instrument> instruments;

    // Sets one cell of a pattern, giving a blank pattern its cells first.
    void Put(int32_t pattern, int32_t row, int32_t channel, xm::Cell cell);
};

// Throws std::runtime_error for what the format cannot hold: a text longer
// than its field, more than 256 orders or 12 envelope points, a pattern
// whose cells are not rows x channels, packed data over 64 KiB.
std::vector<uint8_t> WriteXm(const Module& module);

// Bytes WriteXm spends on everything but the samples' data.
int64_t XmSizeWithoutSampleData(const Module& module);

}  // namespace xmwriter
