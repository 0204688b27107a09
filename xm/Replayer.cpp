// Position, row reading and note triggering, in FT2's order.

#include "xm/Replayer.h"

#include <algorithm>

#include "xm/Effects.h"
#include "xm/PeriodTables.h"

namespace xm {
namespace {

// StartNote returns before touching volume, finetune, period or trigger when the wrapped note plus
// relative note reaches this.
constexpr int32_t kNotesPlayable = 120;  // note + relative note must stay below

// Read for every channel of a pattern whose cells vector is empty, so that pattern plays as blank
// rows.
const Cell kBlankCell{};

}  // namespace

Replayer::Replayer(const Song& song, bool looping, bool stopOnRevisit)
    : song_(song),
      looping_(looping),
      channels_(song.channels),
      played_(stopOnRevisit ? std::make_unique<PlayedRows>() : nullptr),
      speed_(song.speed),
      tempo_(song.tempo) {
    // Every channel points at instrument 0 before any note, so KeyOff and the envelope code can
    // dereference it; the song must hold at least one instrument.
    for (Channel& ch : channels_) ch.instrument = &song_.instruments[0];
    EnterOrder(0);
}

void Replayer::EnterOrder(int32_t order) {
    order_ = order;
    pattern_ = song_.orders[order];
    rows_ = song_.patterns[pattern_].rows;
}

// timer_ starts at 1, so the first call reads row 0. With speed 6 the timer then runs 6 down to 1,
// giving TickInRow 0 to 5.
bool Replayer::Tick() {
    // An end found by NextPosition takes effect on the following call, so the tick that reached it
    // is still mixed.
    if (endPending_) ended_ = true;
    if (ended_) return false;
    bool newRow = --timer_ == 0;
    if (newRow) timer_ = speed_;
    // On a pattern delay the row's first tick comes round again without rereading the row, and
    // per-tick effects run instead.
    bool readRow = newRow && patternDelayLeft_ == 0;
    if (readRow && played_ && RowPlayedBefore()) {
        ended_ = true;
        return false;
    }
    position_ = {order_, pattern_, row_, TickInRow()};
    // The renderer reads these right after Tick, so clearing them here makes a trigger or quick
    // ramp last one tick.
    for (Channel& ch : channels_) ch.trigger = ch.quickRamp = false;  // news of one tick only
    if (readRow) ReadRow();
    for (Channel& ch : channels_) {
        if (!readRow) PerTickEffects(ch);
        UpdateEnvelopesAndVibrato(ch);
    }
    NextPosition();
    return true;
}

bool Replayer::RowPlayedBefore() {
    RowState state;
    state.order = static_cast<uint8_t>(order_);
    state.row = static_cast<uint8_t>(row_);
    state.breakRow = static_cast<uint8_t>(breakRow_);
    for (int32_t i = 0; i < song_.channels; ++i) state.SetLoopCount(i, channels_[i].loopCount);
    return played_->Visit(state);
}

void Replayer::ReadRow() {
    const Pattern& p = song_.patterns[pattern_];
    for (int32_t i = 0; i < song_.channels; ++i) {
        const Cell& cell = p.cells.empty() ? kBlankCell : p.cells[static_cast<size_t>(row_) * song_.channels + i];
        ReadCell(channels_[i], cell);
    }
}

void Replayer::ReadCell(Channel& ch, const Cell& cell) {
    ch.volumeColumn = cell.volume;
    // An arpeggio or a vibrato that ends here leaves the period where it was set.
    auto vibrates = [](uint8_t effect) { return effect == kVibrato || effect == kVibratoVolumeSlide; };
    // Without this, the last tick's arpeggio or vibrato offset would stay in the heard period.
    if ((ch.effect == kArpeggio && ch.param != 0) || (vibrates(ch.effect) && !vibrates(cell.effect)))
        ch.period = static_cast<uint16_t>(ch.realPeriod);
    ch.effect = cell.effect;
    ch.param = cell.param;
    ch.cell = cell;

    // Zero, or a number above kMaxInstruments, leaves the last instrument number in place.
    // StartNote plays instrument 0 for numbers past the loaded ones.
    bool instrument = cell.instrument > 0 && cell.instrument <= kMaxInstruments;
    if (instrument) ch.instrumentNumber = cell.instrument;

    // Returning here skips FirstTickEffects too. Only the volume column, effect and cell are
    // stored this tick.
    if (cell.effect == kExtended && cell.param >= kNoteDelayFirst && cell.param <= kNoteDelayLast)
        return;  // the note delay does it all on its tick
    // E90 skips the branches below, so even an empty note reaches StartNote, which replays the
    // channel's last note.
    bool retrigZero = cell.effect == kExtended && cell.param == kRetrigZero;
    if (!retrigZero) {
        // The note only sets a target to slide to and never triggers. A low nibble of 3 gives
        // speed 3 << 6 = 192.
        if ((cell.volume >> 4) == kVolumeColumnTonePorta) {
            if (cell.volume & 0x0F) ch.portaSpeed = (cell.volume & 0x0F) << 6;
            SetTonePortaTarget(ch, cell, instrument);
            FirstTickEffects(ch);
            return;
        }
        if (cell.effect == kTonePorta || cell.effect == kTonePortaVolumeSlide) {
            // The 3xx speed is param times 4, so param 0x10 gives 64. A zero param, and the
            // volume-slide variant, keep the remembered speed.
            if (cell.effect == kTonePorta && cell.param != 0) ch.portaSpeed = cell.param << 2;
            SetTonePortaTarget(ch, cell, instrument);
            FirstTickEffects(ch);
            return;
        }
        if (cell.effect == kKeyOff && cell.param == 0) {  // K00 is a key-off on the first tick
            KeyOff(ch);
            if (instrument) RecallVolume(ch);
            FirstTickEffects(ch);
            return;
        }
        if (cell.note == 0) {
            if (instrument) InstrumentGiven(ch, cell.note);
            FirstTickEffects(ch);
            return;
        }
    }
    if (cell.note == kNoteOff) KeyOff(ch);
    else StartNote(ch, cell.note, cell.effect, cell.param);
    if (instrument) InstrumentGiven(ch, cell.note);
    FirstTickEffects(ch);
}

// Note 0 replays the channel's last note (retrigger, note delay).
void Replayer::StartNote(Channel& ch, int32_t note, uint8_t effect, uint8_t param) {
    if (note == kNoteOff) {
        KeyOff(ch);
        return;
    }
    if (note == 0) note = ch.note;
    if (note == 0) return;
    ch.note = note;
    int32_t number = ch.instrumentNumber < static_cast<int32_t>(song_.instruments.size()) ? ch.instrumentNumber : 0;
    ch.instrument = &song_.instruments[number];
    const Sample& s = ch.instrument->samples[ch.instrument->keymap[std::min(note, kKeymapNotes) - 1]];
    ch.sample = &s;
    ch.relativeNote = s.relativeNote;
    // Note 1 with relative note -2 gives -1 & 0xFF = 255, which the next test rejects after the
    // note, instrument and sample have already changed.
    int32_t played = (note + ch.relativeNote) & 0xFF;  // FT2 wraps below note 0
    if (played >= kNotesPlayable) return;
    ch.sampleVolume = s.volume;
    ch.samplePanning = s.panning;
    bool setFinetune = effect == kExtended && (param & 0xF0) == 0x50;  // E5x
    // With E5x, x = 0 gives -128, x = 8 gives 0 and x = 15 gives 112.
    ch.finetune = setFinetune ? ((param & 0x0F) << 4) - 128 : s.finetune;
    // A played note of 0 still triggers, but keeps the previous period.
    if (played > 0) {
        int32_t index = NotePeriodIndex(played, ch.finetune);
        if (index < kPeriodTableSize) {
            ch.realPeriod = static_cast<int16_t>(NotePeriod(song_.linearPeriods, index));
            ch.period = static_cast<uint16_t>(ch.realPeriod);
        }
    }
    ch.trigger = true;
    ch.quickRamp = true;
    // 9xx offsets count 256 frames: param 0x10 starts at 16 * 256 = 4096. A zero param reuses the
    // last offset.
    if (effect == kSampleOffset) {
        if (param) ch.sampleOffset = param;
        ch.sampleStart = ch.sampleOffset * 256;
    } else {
        ch.sampleStart = 0;
    }
}

void Replayer::SetTonePortaTarget(Channel& ch, const Cell& cell, bool instrument) {
    if (cell.note == kNoteOff) {
        KeyOff(ch);
    } else if (cell.note > 0) {
        // FT2 wraps the note as a byte here, so one below note 1 lands past the table.
        int32_t index = NotePeriodIndex(((cell.note - 1 + ch.relativeNote) & 0xFF) + 1, ch.finetune);
        // An index past the table leaves the target and direction as they were.
        if (index < kPeriodTableSize) {
            ch.portaTarget = NotePeriod(song_.linearPeriods, index);
            ch.portaDirection = ch.portaTarget == ch.realPeriod  ? kPortaNone
                                : ch.portaTarget > ch.realPeriod ? kPeriodRises
                                                                 : kPeriodFalls;
        }
    }
    // Unlike a new note, an instrument beside a porta recalls the volume and resets the envelopes
    // without starting the sample again.
    if (instrument) InstrumentGiven(ch, cell.note);
}

// An instrument number beside a note: the volume is recalled, and the
// envelopes start again unless the note is a key-off.
void Replayer::InstrumentGiven(Channel& ch, int32_t note) {
    RecallVolume(ch);
    if (note != kNoteOff) ResetEnvelopesAndVibrato(ch);
}

// An instrument number recalls the sample's default volume and panning.
void Replayer::RecallVolume(Channel& ch) {
    ch.realVolume = ch.volume = ch.sampleVolume;
    ch.panning = ch.samplePanning;
    ch.quickRamp = true;
}

void Replayer::ResetEnvelopesAndVibrato(Channel& ch) {
    if (!(ch.waveControl & 0x04)) ch.vibratoPosition = 0;
    if (!(ch.waveControl & 0x40)) ch.tremoloPosition = 0;
    ch.retrigCount = 0;
    ch.tremorPosition = 0;
    ch.sustained = true;
    const Instrument& ins = *ch.instrument;
    // The envelope steps before it is read, so the first tick shows point 0.
    if (ins.volumeEnvelope.flags & kEnvelopeOn) ch.volumeEnvelope.tick = 0xFFFF, ch.volumeEnvelope.point = 0;
    if (ins.panningEnvelope.flags & kEnvelopeOn) ch.panningEnvelope.tick = 0xFFFF, ch.panningEnvelope.point = 0;
    ch.fadeoutSpeed = ins.fadeout;
    ch.fadeoutVolume = 32768;
    // With depth 0 the auto-vibrato state carries over. Otherwise a sweep ramps the 8.8 depth in
    // steps: depth 8 and sweep 4 give 2048 / 4 = 512.
    if (ins.vibratoDepth > 0) {
        ch.autoVibratoPosition = 0;
        if (ins.vibratoSweep > 0) {
            ch.autoVibratoDepth = 0;
            ch.autoVibratoSweep = (ins.vibratoDepth << 8) / ins.vibratoSweep;
        } else {
            ch.autoVibratoDepth = ins.vibratoDepth << 8;
            ch.autoVibratoSweep = 0;
        }
    }
}

void Replayer::KeyOff(Channel& ch) {
    ch.sustained = false;
    const Instrument& ins = *ch.instrument;
    // FT2 clamps the panning envelope's position only when that envelope is off.
    const Envelope& pan = ins.panningEnvelope;
    int32_t panPoint = std::min(ch.panningEnvelope.point, kEnvelopePoints - 1);
    if (!(pan.flags & kEnvelopeOn) && ch.panningEnvelope.tick >= pan.tick[panPoint])
        ch.panningEnvelope.tick = (pan.tick[panPoint] - 1) & 0xFFFF;
    const Envelope& vol = ins.volumeEnvelope;
    int32_t volPoint = std::min(ch.volumeEnvelope.point, kEnvelopePoints - 1);
    // With the envelope on, a position at or past the current point is pulled back to one tick
    // before it. Without the envelope, key-off silences at once with a quick ramp.
    if (vol.flags & kEnvelopeOn) {
        if (ch.volumeEnvelope.tick >= vol.tick[volPoint]) ch.volumeEnvelope.tick = (vol.tick[volPoint] - 1) & 0xFFFF;
    } else {
        ch.realVolume = ch.volume = 0;
        ch.quickRamp = true;
    }
}

void Replayer::NextPosition() {
    if (timer_ != 1) return;
    ++row_;
    if (patternDelay_ > 0) {
        patternDelayLeft_ = patternDelay_;
        patternDelay_ = 0;
    }
    // EE2 sets the count to 2, and it drops to 1 here, so row_ is held. At the next row end it
    // falls to 0 and playback advances, so the row plays three times.
    if (patternDelayLeft_ > 0 && --patternDelayLeft_ > 0) --row_;
    if (loopJump_) {
        loopJump_ = false;
        // The loop target is held in breakRow_ and is not cleared, so the next pattern also starts
        // there.
        row_ = breakRow_;
    }
    if (row_ < rows_ && !orderJump_) return;
    row_ = breakRow_;
    breakRow_ = 0;
    orderJump_ = false;
    int32_t next = order_ + 1;
    // A jump past the end starts again at order 0. Running off the list goes to the restart
    // position, or to 0 if that is out of range, and ends the song when not looping.
    if (jumpPastEnd_) {
        jumpPastEnd_ = false;
        next = 0;
    } else if (next >= song_.length) {
        if (!looping_) endPending_ = true;
        next = song_.restart < song_.length ? song_.restart : 0;
    }
    EnterOrder(next);
    // A pattern break or loop can point past the next pattern's last row.
    if (row_ >= rows_) row_ = 0;
}

}  // namespace xm
