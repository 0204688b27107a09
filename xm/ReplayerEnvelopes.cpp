// Fadeout, volume and panning envelopes, auto-vibrato: the end of every tick.

#include <algorithm>

#include "xm/PeriodTables.h"
#include "xm/Replayer.h"

namespace xm {
namespace {

constexpr int32_t kEnvelopeMax = 64 * 256;  // 8.8 fixed

// The index is clamped into the point arrays, so reading point + 1 at the last point returns the
// last point again.
int32_t PointTick(const Envelope& e, int32_t i) { return e.tick[std::clamp(i, 0, kEnvelopePoints - 1)]; }
int32_t PointValue(const Envelope& e, int32_t i) { return e.value[std::clamp(i, 0, kEnvelopePoints - 1)]; }

// Steps an envelope by one tick; returns its value 0..64*256.
int32_t StepEnvelope(const Envelope& e, Channel::EnvelopeState& s, bool sustained) {
    bool interpolated = false;
    int32_t value = 0;
    int32_t point = s.point;
    // The tick wraps in 16 bits. When it equals the current point's tick, the value snaps to that
    // point's value.
    s.tick = (s.tick + 1) & 0xFFFF;
    if (s.tick == PointTick(e, point)) {
        s.value = PointValue(e, point) << 8;
        // At the loop end it jumps back to the loop start. The only exception is when the loop end
        // is also the sustain point and the key has been released.
        if ((e.flags & kEnvelopeLoop) && point == e.loopEnd &&
            (!(e.flags & kEnvelopeSustain) || point != e.sustain || sustained)) {
            point = e.loopStart;
            s.tick = PointTick(e, point);
            s.value = PointValue(e, point) << 8;
        }
        ++point;
        if (point < e.points) {
            // While the key is down at the sustain point, s.point does not advance and the delta
            // is zero, so the value holds.
            if ((e.flags & kEnvelopeSustain) && sustained && point - 1 == e.sustain) {
                s.delta = 0;  // hold at the sustain point
            } else {
                s.point = point;
                s.delta = 0;
                int32_t span = PointTick(e, point) - PointTick(e, point - 1);
                if (span > 0) {
                    // This is the slope in 8.8 per tick. For example, (0, 0) to (10, 64) gives (64
                    // << 8) / 10 = 1638. This tick returns the point's own value; the slope is
                    // added from the next tick.
                    s.delta = ((PointValue(e, point) - PointValue(e, point - 1)) << 8) / span;
                    value = s.value;
                    interpolated = true;
                }
            }
        } else {
            s.delta = 0;
        }
    }
    if (!interpolated) {
        s.value += s.delta;
        value = s.value;
        // Only the returned value is clamped to 0..64*256. The stored value keeps its overshoot,
        // but with the delta zeroed it no longer moves.
        if (value > kEnvelopeMax || value < 0) {
            value = std::clamp(value, 0, kEnvelopeMax);
            s.delta = 0;
        }
    }
    return value;
}

// Lxx on one envelope: position it at tick, interpolating inside a segment.
void PlaceEnvelope(const Envelope& e, Channel::EnvelopeState& s, int32_t tick) {
    // The tick is set one early, so the next StepEnvelope increment lands exactly on tick.
    s.tick = (tick - 1) & 0xFFFF;
    int32_t point = 0;
    bool atPoint = true;
    int32_t left = tick;
    if (e.points > 1) {
        ++point;
        // The loop finds the first point whose tick lies beyond tick. Point then steps back to
        // that segment's start, and left becomes the offset into it.
        for (int32_t i = 0; i < e.points - 1; ++i, ++point) {
            if (left >= PointTick(e, point)) continue;
            --point;
            left -= PointTick(e, point);
            if (left == 0) {
                atPoint = false;
                break;
            }
            int32_t span = PointTick(e, point + 1) - PointTick(e, point);
            if (span <= 0) break;
            s.delta = static_cast<int16_t>((PointValue(e, point + 1) - PointValue(e, point)) << 8) / span;
            // The value is set one step short and point is set to the segment end, so the next
            // StepEnvelope adds the last delta. For example, a segment over ticks 0..10 rising
            // 0..64 at tick 5 gives delta 1638 and value 6552, then 8190 after the step.
            s.value = s.delta * (left - 1) + (PointValue(e, point) << 8);
            ++point;
            atPoint = false;
            break;
        }
        // With no later point, the loop has run point up to e.points, so this selects the last
        // point, held with no slope.
        if (atPoint) --point;
    }
    if (atPoint) {
        s.delta = 0;
        s.value = PointValue(e, point) << 8;
    }
    s.point = std::clamp(point, 0, std::max(0, e.points - 1));
}

int32_t AutoVibratoWave(int32_t type, int32_t position) {
    switch (type) {
    // The square gives ±64, and each ramp covers -64..63, moving one every two positions and
    // jumping across at the wrap.
    case 1: return position > 127 ? 64 : -64;                  // square
    case 2: return (((position >> 1) + 64) & 127) - 64;        // ramp up
    case 3: return (((0 - (position >> 1)) + 64) & 127) - 64;  // ramp down
    default: return AutoVibratoSine(position);
    }
}

}  // namespace

void Replayer::SetEnvelopePosition(Channel& ch) {
    const Instrument& ins = *ch.instrument;
    if (ins.volumeEnvelope.flags & kEnvelopeOn) PlaceEnvelope(ins.volumeEnvelope, ch.volumeEnvelope, ch.param);
    // FT2 checks the volume envelope's sustain flag for the panning envelope.
    if (ins.volumeEnvelope.flags & kEnvelopeSustain) PlaceEnvelope(ins.panningEnvelope, ch.panningEnvelope, ch.param);
}

void Replayer::UpdateEnvelopesAndVibrato(Channel& ch) {
    const Instrument& ins = *ch.instrument;
    if (!ch.sustained) {
        // Fadeout runs only after release. On underflow both fields are zeroed, so it stays silent
        // and stops counting.
        if (ch.fadeoutVolume >= ch.fadeoutSpeed) {
            ch.fadeoutVolume -= ch.fadeoutSpeed;
        } else {
            ch.fadeoutVolume = 0;
            ch.fadeoutSpeed = 0;
        }
    }
    int64_t volume = int64_t{globalVolume_} * ch.volume * ch.fadeoutVolume;  // 0..2^27
    if (ins.volumeEnvelope.flags & kEnvelopeOn) {
        int64_t envelope = StepEnvelope(ins.volumeEnvelope, ch.volumeEnvelope, ch.sustained);
        // Both branches scale a full product to 65536: with the envelope at 64*256 it is 2^27 *
        // 2^21 >> 32, and without it 2^27 >> 11. The min then caps this at 65535.
        volume = (volume * (envelope << 7)) >> 32;
    } else {
        volume >>= 11;
    }
    ch.finalVolume = static_cast<int32_t>(std::min<int64_t>(volume, 65535));

    if (ins.panningEnvelope.flags & kEnvelopeOn) {
        int32_t envelope = StepEnvelope(ins.panningEnvelope, ch.panningEnvelope, ch.sustained) - 32 * 256;
        // Room is the distance to the nearer edge. For example, at panning 192 the room is 64, and
        // an envelope at 64 (+8192) adds (8192*64) >> 13 = 64, giving 256, which is clamped to
        // 255.
        int32_t room = 128 - std::abs(ch.panning - 128);
        ch.finalPanning = std::clamp(ch.panning + ((envelope * room) >> 13), 0, 255);
    } else {
        ch.finalPanning = ch.panning;
    }

    if (ins.vibratoDepth == 0) {
        ch.finalPeriod = ch.period;
        return;
    }
    int32_t depth = ch.autoVibratoDepth;
    if (ch.autoVibratoSweep > 0) {
        // While the key is held the depth sweeps up; once released FT2 uses the sweep step itself.
        depth = ch.autoVibratoSweep;
        if (ch.sustained) {
            depth += ch.autoVibratoDepth;
            // The depth is 8.8 here, so the instrument depth is compared in whole units and stored
            // as depth << 8 when it caps.
            if ((depth >> 8) > ins.vibratoDepth) {
                depth = ins.vibratoDepth << 8;
                ch.autoVibratoSweep = 0;
            }
            ch.autoVibratoDepth = depth;
        }
    }
    ch.autoVibratoPosition = (ch.autoVibratoPosition + ins.vibratoRate) & 0xFF;
    int32_t wave = AutoVibratoWave(ins.vibratoType, ch.autoVibratoPosition) * 4;
    // A result of 32000 or more, read as unsigned, is period 0: no sound.
    auto period = static_cast<uint16_t>(ch.period + static_cast<int16_t>((wave * static_cast<int16_t>(depth)) >> 16));
    ch.finalPeriod = period >= kPeriodLimit ? 0 : period;
}

}  // namespace xm
