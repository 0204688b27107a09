/*
 * Runs LoadSong and checks its result against the song model's promises, walking the song, its
 * orders, patterns, instruments, envelopes and samples in turn. Every check goes through Require,
 * which prints the broken promise to stderr and traps, so the fuzzer records that input as a
 * crash.
 */
#include "tests/fuzz/CheckedLoad.h"

#include <cstdio>

namespace xmfuzz {
namespace {

void Require(bool holds, const char* promise) {
    if (holds) return;
    std::fprintf(stderr, "song model broken: %s\n", promise);
    __builtin_trap();
}

void CheckPattern(const xm::Pattern& p, int32_t channels) {
    Require(p.rows >= 1 && p.rows <= xm::kMaxRows, "pattern rows in 1..256");
    // An empty cell list is allowed; otherwise there is one cell per row and channel, so 64 rows
    // on 4 channels need 256 cells.
    Require(p.cells.empty() || p.cells.size() == static_cast<size_t>(p.rows) * channels,
            "pattern cells blank or rows x channels");
    for (const xm::Cell& c : p.cells) {
        Require(c.note <= xm::kNoteOff, "note in 0..97");
        // Effects 0..35 cover the 36 effect commands 0-9 and A-Z.
        Require(c.effect <= 35, "effect in 0..35");
    }
}

void CheckEnvelope(const xm::Envelope& e) {
    Require(e.points >= 0 && e.points <= xm::kEnvelopePoints, "envelope points in 0..12");
    Require(e.sustain < xm::kEnvelopePoints && e.loopStart < xm::kEnvelopePoints && e.loopEnd < xm::kEnvelopePoints,
            "envelope sustain and loop points name a point");
    for (uint8_t v : e.value) Require(v <= 64, "envelope values in 0..64");
}

// The mixer reads a sample from its start to its played end plus the guard.
void CheckSample(const xm::Sample& s) {
    // The data carries kSampleGuard extra values on each side, so a sample of length 100 needs 100
    // + 2 × kSampleGuard entries.
    Require(s.length >= 0 && s.data.size() == static_cast<size_t>(s.length) + 2 * xm::kSampleGuard,
            "sample data holds its length and both guards");
    bool loops = s.loop != xm::LoopType::None;
    Require(s.loopStart >= 0 && s.loopLength >= 0, "sample loop not negative");
    // The sum is widened to 64 bits so that a loop start and length near INT32_MAX cannot overflow
    // before the comparison.
    Require(!loops || (s.loopLength > 0 && int64_t{s.loopStart} + s.loopLength <= s.length),
            "a loop lies inside its sample");
    Require(loops || (s.loopStart == 0 && s.loopLength == 0), "no loop bounds without a loop");
    Require(s.volume <= 64, "sample volume in 0..64");
}

void CheckInstrument(const xm::Instrument& ins) {
    for (uint8_t slot : ins.keymap) Require(slot < xm::kSamplesPerInstrument, "keymap names a sample slot");
    CheckEnvelope(ins.volumeEnvelope);
    CheckEnvelope(ins.panningEnvelope);
    for (const xm::Sample& s : ins.samples) CheckSample(s);
}

void CheckSong(const xm::Song& song) {
    Require(song.channels >= 1 && song.channels <= xm::kMaxChannels, "channels in 1..32");
    Require(song.length >= 1 && song.length <= xm::kMaxOrders, "song length in 1..256");
    Require(song.restart >= 0, "restart position not negative");
    Require(song.speed >= 1 && song.tempo >= 1, "speed and tempo positive");
    for (int32_t i = 0; i < song.length; ++i)
        Require(song.orders[i] < song.patterns.size(), "every order played names a pattern");
    for (const xm::Pattern& p : song.patterns) CheckPattern(p, song.channels);
    Require(!song.instruments.empty() && song.instruments.size() <= 1 + xm::kMaxInstruments,
            "instruments: the stand-in and at most 128");
    for (const xm::Instrument& ins : song.instruments) CheckInstrument(ins);
}

}  // namespace

std::unique_ptr<const xm::Song> CheckedLoad(const uint8_t* data, size_t size) {
    xm::LoadResult loaded = xm::LoadSong(data, size);
    if (!loaded.song) {
        // Success and failure are told apart by the song pointer alone, and the error must agree:
        // set on failure, empty on success.
        Require(!loaded.error.empty(), "a failed load says why");
        return nullptr;
    }
    Require(loaded.error.empty(), "a song loaded without an error");
    CheckSong(*loaded.song);
    return std::move(loaded.song);
}

}  // namespace xmfuzz
