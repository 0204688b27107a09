/*
 * Maps a possibly missing or out-of-range alpha to one the platform takes, and a slider position
 * to an alpha.
 */
#include "opacity/Alpha.h"

int32_t EffectiveAlpha(std::optional<int32_t> alpha) {
    if (!alpha || *alpha < 0 || *alpha > 255) return kOpaqueAlpha;
    return *alpha;
}

bool ScrollCodeActs(int32_t notificationCode) { return notificationCode != kEndTrackCode; }

// The reversed scale puts full opacity at the slider's low end: position 1 gives 254, position 255
// gives 0.
int32_t AlphaFromPosition(int32_t maximum, int32_t position) {
    return static_cast<int32_t>(static_cast<double>(maximum) - static_cast<double>(position));
}
