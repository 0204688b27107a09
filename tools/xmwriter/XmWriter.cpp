/*
 * Serialises a Module into XM bytes in memory: Out appends little-endian integers and fixed-width
 * text, and the helpers emit the header, packed patterns, instrument and sample headers, and
 * delta-coded sample data. WriteXm orders them by version: before 0x0104 every instrument header
 * precedes the patterns and all sample data follows; from 0x0104 patterns come first and each
 * instrument's data follows its own header. A value the format cannot hold throws
 * std::runtime_error.
 */
#include "tools/xmwriter/XmWriter.h"

#include <stdexcept>

namespace xmwriter {
namespace {

// 276 = the 4-byte size field, eight 16-bit counts and settings (16 bytes) and the 256-byte order
// table, exactly what WriteHeader writes after it.
constexpr uint32_t kHeaderSize = 276;  // from the header-size field to the end of the order table
// Size field, packing type, 16-bit row count, packed size: 4 + 1 + 2 + 2. The old form's one-byte
// row count makes 8.
constexpr uint32_t kPatternHeaderSize = 9;
constexpr uint32_t kOldPatternHeaderSize = 8;  // version 0x0102: rows less one in a byte
// Everything WriteInstrumentHeader writes for an instrument with samples, up to its sample
// headers. An empty one stops after size, name, type and count: 4 + 22 + 1 + 2 = 29.
constexpr uint32_t kInstrumentHeaderSize = 263;
constexpr uint32_t kEmptyInstrumentHeaderSize = 29;
constexpr uint32_t kSampleHeaderSize = 40;
constexpr uint8_t kSixteenBit = 16;  // sample type bit

class Out {
public:
    void U8(uint32_t v) { bytes.push_back(static_cast<uint8_t>(v)); }
    void U16(uint32_t v) {
        U8(v);
        U8(v >> 8);
    }
    void U32(uint32_t v) {
        U16(v);
        U16(v >> 16);
    }
    // Writes exactly size bytes, padding with pad; a text of exactly size bytes gets no
    // terminator.
    void Fixed(const std::string& text, size_t size, char pad) {
        if (text.size() > size) throw std::runtime_error("text too long for its field: " + text);
        for (size_t i = 0; i < size; ++i) U8(i < text.size() ? text[i] : pad);
    }
    void Zeros(size_t count) { bytes.insert(bytes.end(), count, 0); }
    void Append(const std::vector<uint8_t>& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }
    std::vector<uint8_t> bytes;
};

// XM packing: a byte with the top bit set says which of the five fields
// follow; a cell with all five is written plain.
void PackCell(const xm::Cell& c, Out& out) {
    const uint8_t fields[5] = {c.note, c.instrument, c.volume, c.effect, c.param};
    uint8_t mask = 0;
    for (int32_t f = 0; f < 5; ++f) {
        if (fields[f]) mask |= 1 << f;
    }
    // A cell with only note and instrument gets mask 0x03 and is written 0x83, note, instrument;
    // an empty cell is the single byte 0x80.
    if (mask != 0x1F) out.U8(0x80 | mask);
    for (int32_t f = 0; f < 5; ++f) {
        if (mask & (1 << f)) out.U8(fields[f]);
    }
}

void WritePattern(const xm::Pattern& pattern, const Module& m, Out& out) {
    // An empty cells vector is written as a blank pattern: every cell packs to 0x80, so 64 rows of
    // 2 channels take 128 bytes.
    const size_t cells = static_cast<size_t>(pattern.rows) * m.channels;
    if (!pattern.cells.empty() && pattern.cells.size() != cells) {
        throw std::runtime_error("pattern cells do not match rows x channels");
    }
    Out packed;
    for (size_t i = 0; i < cells; ++i) PackCell(pattern.cells.empty() ? xm::Cell{} : pattern.cells[i], packed);
    if (packed.bytes.size() > 0xFFFF) throw std::runtime_error("pattern too large");
    if (m.version == 0x0102) {
        out.U32(kOldPatternHeaderSize);
        out.U8(0);  // packing type
        out.U8(pattern.rows - 1);
    } else {
        out.U32(kPatternHeaderSize);
        out.U8(0);
        out.U16(pattern.rows);
    }
    out.U16(static_cast<uint32_t>(packed.bytes.size()));
    out.Append(packed.bytes);
}

void WriteEnvelopePoints(const Envelope& envelope, Out& out) {
    if (envelope.points.size() > 12) throw std::runtime_error("more than 12 envelope points");
    // All 12 slots are always written, unused ones as zeros; the real count goes separately into
    // the header.
    for (size_t i = 0; i < 12; ++i) {
        const bool used = i < envelope.points.size();
        out.U16(used ? envelope.points[i].tick : 0);
        out.U16(used ? envelope.points[i].value : 0);
    }
}

uint32_t DataBytes(const Sample& s) { return static_cast<uint32_t>(s.frames.size() * (s.eightBit ? 1 : 2)); }

void WriteSampleHeader(const Sample& s, Out& out) {
    const uint32_t unit = s.eightBit ? 1 : 2;
    out.U32(DataBytes(s));
    // Loop fields are in bytes: a 16-bit sample looping from frame 100 stores 200.
    out.U32(s.loopStart * unit);
    out.U32(s.loopLength * unit);
    out.U8(s.volume);
    out.U8(static_cast<uint8_t>(s.finetune));
    out.U8(s.loopType | (s.eightBit ? 0 : kSixteenBit));
    out.U8(s.panning);
    out.U8(static_cast<uint8_t>(s.relativeNote));
    out.U8(0);  // reserved
    out.Fixed(s.name, 22, 0);
}

void WriteInstrumentHeader(const Instrument& ins, Out& out) {
    out.U32(ins.samples.empty() ? kEmptyInstrumentHeaderSize : kInstrumentHeaderSize);
    out.Fixed(ins.name, 22, 0);
    out.U8(0);  // type
    out.U16(static_cast<uint32_t>(ins.samples.size()));
    if (ins.samples.empty()) return;
    out.U32(kSampleHeaderSize);
    for (size_t n = 0; n < 96; ++n) out.U8(n < ins.keymap.size() ? ins.keymap[n] : 0);
    WriteEnvelopePoints(ins.volumeEnvelope, out);
    WriteEnvelopePoints(ins.panningEnvelope, out);
    out.U8(static_cast<uint32_t>(ins.volumeEnvelope.points.size()));
    out.U8(static_cast<uint32_t>(ins.panningEnvelope.points.size()));
    for (const Envelope* e : {&ins.volumeEnvelope, &ins.panningEnvelope}) {
        out.U8(e->sustain);
        out.U8(e->loopStart);
        out.U8(e->loopEnd);
    }
    out.U8(ins.volumeEnvelope.flags);
    out.U8(ins.panningEnvelope.flags);
    out.U8(ins.vibratoType);
    out.U8(ins.vibratoSweep);
    out.U8(ins.vibratoDepth);
    out.U8(ins.vibratoRate);
    out.U16(ins.fadeout);
    out.Zeros(22);  // reserved
    for (const Sample& s : ins.samples) WriteSampleHeader(s, out);
}

// Sample data is stored as differences between neighbours.
void WriteSampleData(const Instrument& ins, Out& out) {
    for (const Sample& s : ins.samples) {
        int32_t previous = 0;
        for (int16_t frame : s.frames) {
            // An 8-bit sample keeps each frame's high byte by arithmetic shift: 0x1234 gives 0x12,
            // -256 gives -1.
            const int32_t value = s.eightBit ? frame >> 8 : frame;
            if (s.eightBit) {
                // The delta wraps to one byte: going from 100 to -100, the delta -200 is stored as
                // 56. previous restarts at 0 for each sample.
                out.U8(static_cast<uint32_t>(value - previous));
            } else {
                out.U16(static_cast<uint32_t>(value - previous));
            }
            previous = value;
        }
    }
}

void WriteHeader(const Module& m, Out& out) {
    if (m.orders.size() > 256) throw std::runtime_error("more than 256 orders");
    out.Fixed("Extended Module: ", 17, ' ');
    out.Fixed(m.title, 20, ' ');
    out.U8(0x1A);
    out.Fixed(m.tracker, 20, ' ');
    out.U16(m.version);
    out.U32(kHeaderSize);
    out.U16(static_cast<uint32_t>(m.orders.size()));
    out.U16(m.restart);
    out.U16(m.channels);
    out.U16(static_cast<uint32_t>(m.patterns.size()));
    out.U16(static_cast<uint32_t>(m.instruments.size()));
    out.U16(m.linearPeriods ? 1 : 0);
    out.U16(m.speed);
    out.U16(m.tempo);
    // The table is always 256 bytes, with unused entries zero; the count written above says how
    // many are used.
    for (size_t i = 0; i < 256; ++i) out.U8(i < m.orders.size() ? m.orders[i] : 0);
}

}  // namespace

void Module::Put(int32_t pattern, int32_t row, int32_t channel, xm::Cell cell) {
    xm::Pattern& p = patterns[pattern];
    // Makes the cells exactly rows x channels, keeping those already there. Cells run row by row,
    // so with 2 channels, row 3 channel 1 is index 7.
    p.cells.resize(static_cast<size_t>(p.rows) * channels);
    p.cells[static_cast<size_t>(row) * channels + channel] = cell;
}

std::vector<uint8_t> WriteXm(const Module& m) {
    Out out;
    WriteHeader(m, out);
    if (m.version < 0x0104) {
        for (const Instrument& ins : m.instruments) WriteInstrumentHeader(ins, out);
        for (const xm::Pattern& p : m.patterns) WritePattern(p, m, out);
        for (const Instrument& ins : m.instruments) WriteSampleData(ins, out);
        return out.bytes;
    }
    for (const xm::Pattern& p : m.patterns) WritePattern(p, m, out);
    for (const Instrument& ins : m.instruments) {
        WriteInstrumentHeader(ins, out);
        WriteSampleData(ins, out);
    }
    return out.bytes;
}

int64_t XmSizeWithoutSampleData(const Module& m) {
    // Runs the full writer, so it throws as WriteXm does. DataBytes matches what WriteSampleData
    // writes: one byte per frame for 8-bit samples and two otherwise.
    int64_t size = static_cast<int64_t>(WriteXm(m).size());
    for (const Instrument& ins : m.instruments) {
        for (const Sample& s : ins.samples) size -= DataBytes(s);
    }
    return size;
}

}  // namespace xmwriter
