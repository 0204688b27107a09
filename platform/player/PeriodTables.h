#pragma once
// FT2's note-to-period tables, vibrato waveforms and the period-to-pitch rule.

#include <cstdint>

namespace xm {

constexpr int32_t kPeriodTableSize = 1936;  // 121 notes x 16 finetune steps
// Slides down in pitch stop below this period (compared as signed);
// auto-vibrato silences a result from here up.
constexpr int32_t kPeriodLimit = 32000;

// Period of table index (note * 16 + finetune / 8 + 16), clamped to the table.
int32_t NotePeriod(bool linear, int32_t index);
// Playback rate in Hz of a 16-bit period; 0 for period 0. Linear periods
// above 9216 wrap round FT2's octave arithmetic to very low or very high rates.
double PeriodToHz(bool linear, uint16_t period);
// Half a sine, 0..255, in 32 steps: vibrato and tremolo depth.
uint8_t VibratoSine(int32_t step);
// A full sine, -64..64, in 256 steps: the instrument's auto-vibrato.
int32_t AutoVibratoSine(int32_t step);

}  // namespace xm
