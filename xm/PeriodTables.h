#pragma once
// FT2's note-to-period tables, vibrato waveforms and the period-to-pitch rule.

#include <cstdint>

namespace xm {

constexpr int32_t kPeriodTableSize = 1936;  // 121 notes x 16 finetune steps
// Slides down in pitch stop below this period (compared as signed);
// auto-vibrato silences a result from here up.
constexpr int32_t kPeriodLimit = 32000;

// The table's column for a finetune of -128..127, 0..31: FT2 ignores the
// finetune's lowest three bits.
constexpr int32_t FinetuneColumn(int32_t finetune) { return (finetune >> 3) + 16; }
// Table index of a note (1 = C-0, the relative note added) at a finetune.
// Notes past the table's last give indexes past its end: callers check.
constexpr int32_t NotePeriodIndex(int32_t note, int32_t finetune) {
    return ((note - 1) << 4) + FinetuneColumn(finetune);
}
// Period of a table index, clamped to the table.
int32_t NotePeriod(bool linear, int32_t index);
// Playback rate in Hz of a 16-bit period; 0 for period 0. Linear periods
// above 9216 wrap round FT2's octave arithmetic to very low or very high rates.
double PeriodToHz(bool linear, uint16_t period);
// Half a sine, 0..255, in 32 steps: vibrato and tremolo depth.
uint8_t VibratoSine(int32_t step);
// A full sine, -64..64, in 256 steps: the instrument's auto-vibrato.
int32_t AutoVibratoSine(int32_t step);

}  // namespace xm
