#pragma once
// The effect column's numbers (0-9, then A-Z as 10-35) and the volume
// column's ranges, as the replayer's two halves read them.

#include <cstdint>

namespace xm {

// clang-format off
enum Effect : uint8_t {
    kArpeggio = 0x0, kPortaUp = 0x1, kPortaDown = 0x2, kTonePorta = 0x3, kVibrato = 0x4,
    kTonePortaVolumeSlide = 0x5, kVibratoVolumeSlide = 0x6, kTremolo = 0x7, kSetPanning = 0x8,
    kSampleOffset = 0x9, kVolumeSlide = 0xA, kPositionJump = 0xB, kSetVolume = 0xC, kPatternBreak = 0xD,
    kExtended = 0xE, kSetSpeed = 0xF, kSetGlobalVolume = 0x10, kGlobalVolumeSlide = 0x11,
    kKeyOff = 0x14, kSetEnvelopePosition = 0x15, kPanningSlide = 0x19, kMultiRetrig = 0x1B,
    kTremor = 0x1D, kExtraFinePorta = 0x21, kEffectCount = 36,
};
// clang-format on

// Parameters of the extended effect (Exy) that the row reading treats apart.
constexpr uint8_t kNoteDelayFirst = 0xD1, kNoteDelayLast = 0xDF, kRetrigZero = 0x90;

// The volume column: 10..50 sets the volume, Cx the panning (x times 16),
// Fx is a tone portamento; the other high nibbles are per-tick effects.
constexpr uint8_t kVolumeColumnSetVolume = 0x10, kVolumeColumnSetVolumeLast = 0x50;
constexpr uint8_t kVolumeColumnSetPanning = 0xC, kVolumeColumnTonePorta = 0xF;  // high nibbles

}  // namespace xm
