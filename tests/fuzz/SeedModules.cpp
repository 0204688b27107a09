// Writes the fuzzers' seed modules into the folder given: one small XM per
// effect, each playing that effect with a spread of parameters on four
// channels next to every kind of volume column, with enveloped, looping
// instruments, so that a short render already reaches the effect's paths.
//   xm_fuzz_seeds FOLDER
#include <cstdio>
#include <iterator>
#include <string>

#include "tools/xmwriter/XmWriter.h"

namespace {

using xm::Cell;

constexpr int32_t kEffects = 36;   // 0-9, A-Z
constexpr int32_t kExtended = 14;  // Exy: the sub-command is x
constexpr int32_t kChannels = 4;
constexpr int32_t kRows = 8;
// Parameters that hit each nibble's ends, both nibbles at once, and zero
// (which recalls an effect's memory).
constexpr uint8_t kParams[] = {0x01, 0x0F, 0x10, 0xF0, 0x37, 0x00, 0x80, 0xFF,
                               0x0A, 0xA0, 0x42, 0x00, 0x24, 0xE1, 0x1E, 0x05};

std::vector<int16_t> Square(int32_t length) {
    std::vector<int16_t> frames(length);
    for (int32_t i = 0; i < length; ++i) frames[i] = (i / 8) % 2 ? 24576 : -24576;
    return frames;
}

// loopType: the file's bits, 1 forward, 2 ping-pong.
xmwriter::Instrument Enveloped(uint8_t loopType) {
    xmwriter::Sample sample;
    sample.frames = Square(64);
    sample.eightBit = loopType == 1;
    sample.loopType = loopType;
    sample.loopStart = 16;
    sample.loopLength = 32;
    sample.finetune = loopType == 1 ? 0 : -16;
    xmwriter::Instrument ins;
    ins.samples = {sample};
    ins.volumeEnvelope.points = {{0, 64}, {4, 32}, {8, 48}, {16, 0}};
    ins.volumeEnvelope.sustain = 2;
    ins.volumeEnvelope.loopStart = 1;
    ins.volumeEnvelope.loopEnd = 2;
    ins.volumeEnvelope.flags = xm::kEnvelopeOn | xm::kEnvelopeSustain | xm::kEnvelopeLoop;
    ins.panningEnvelope.points = {{0, 0}, {6, 64}, {12, 32}};
    ins.panningEnvelope.loopStart = 0;
    ins.panningEnvelope.loopEnd = 2;
    ins.panningEnvelope.flags = xm::kEnvelopeOn | xm::kEnvelopeLoop;
    ins.vibratoType = 1;
    ins.vibratoSweep = 4;
    ins.vibratoDepth = 8;
    ins.vibratoRate = 16;
    ins.fadeout = 0x400;
    return ins;
}

// The parameter of one cell: Exy and the other sub-command effects walk
// through every sub-command, the rest through the table.
uint8_t ParamFor(int32_t effect, int32_t pattern, int32_t cell) {
    uint8_t param = kParams[(cell + 5 * pattern) % std::size(kParams)];
    if (effect == kExtended) return static_cast<uint8_t>(((cell % 16) << 4) | (param & 0x0F));
    return param;
}

// Set volume, then each volume-column command (slides, fine slides,
// vibrato, panning, tone portamento) with a middle value.
uint8_t VolumeColumnFor(int32_t row) { return static_cast<uint8_t>(0x10 * (1 + (row * 2 + 1) % 15) + 5); }

xm::Pattern EffectPattern(int32_t effect, int32_t pattern) {
    xm::Pattern p;
    p.rows = kRows;
    p.cells.resize(kRows * kChannels);
    for (int32_t row = 0; row < kRows; ++row) {
        for (int32_t ch = 0; ch < kChannels; ++ch) {
            Cell& c = p.cells[row * kChannels + ch];
            if (row % 4 == 0 || (row == 3 && ch == 1)) {
                c.note = static_cast<uint8_t>(37 + 7 * ch + row);
                c.instrument = static_cast<uint8_t>(1 + (ch + row / 4) % 2);
            }
            if (row == 6 && ch == 2) c.note = xm::kNoteOff;
            c.volume = ch == kChannels - 1 ? VolumeColumnFor(row + pattern) : 0;
            c.effect = static_cast<uint8_t>(effect);
            c.param = ParamFor(effect, pattern, row * kChannels + ch);
        }
    }
    return p;
}

xmwriter::Module EffectModule(int32_t effect) {
    xmwriter::Module m;
    m.title = "effect " + std::to_string(effect);
    m.channels = kChannels;
    m.speed = 3;
    m.linearPeriods = effect % 2 == 0;
    m.orders = {0, 1, 0};
    m.restart = 1;
    m.patterns = {EffectPattern(effect, 0), EffectPattern(effect, 1)};
    m.instruments = {Enveloped(1), Enveloped(2)};
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: xm_fuzz_seeds FOLDER\n");
        return 2;
    }
    for (int32_t effect = 0; effect < kEffects; ++effect) {
        std::vector<uint8_t> image = xmwriter::WriteXm(EffectModule(effect));
        std::string path = std::string(argv[1]) + "/effect" + std::to_string(effect) + ".xm";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(image.data(), 1, image.size(), f) != image.size() || std::fclose(f) != 0) {
            std::fprintf(stderr, "xm_fuzz_seeds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
