/*
 * Judges whether a span of a render sounds as a Stretch describes it. CheckStretch turns the
 * span's seconds into frame indices clamped to the render, measures each channel's RMS level in
 * dBFS with Dbfs, and passes both levels to Holds, which applies the fixed thresholds for the
 * chosen Heard. An empty string means the span passed; otherwise the returned text gives the span
 * and both measured levels.
 */
#include "tests/native/xm/corpus/Stretches.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

constexpr double kSilentDbfs = -60, kSoundingDbfs = -40, kCentredDb = 0.5, kOneSideDb = 12;

// RMS over frames [from, to) in dBFS; an empty range or all-zero samples give minus infinity,
// which every "below" threshold accepts.
double Dbfs(const std::vector<float>& x, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double{x[i]} * x[i];
    double rms = to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
    return rms > 0 ? 20 * std::log10(rms) : -std::numeric_limits<double>::infinity();
}

bool Holds(Heard heard, double left, double right) {
    switch (heard) {
    case Heard::Silent: return left < kSilentDbfs && right < kSilentDbfs;
    case Heard::Sounding: return left > kSoundingDbfs && right > kSoundingDbfs;
    case Heard::Centred: return left > kSoundingDbfs && std::abs(left - right) <= kCentredDb;
    case Heard::LeftOnly: return left > kSoundingDbfs && right < kSilentDbfs;
    case Heard::RightLouder: return right - left >= kOneSideDb;
    }
    return false;
}

}  // namespace

std::string CheckStretch(const StereoSignal& render, const Stretch& stretch) {
    // Seconds are scaled by the render's own rate and clamped to its length, so 1.5 s at 48000 Hz
    // gives frame 72000, and a span past the end shrinks or becomes empty.
    const size_t from = std::min(render.Frames(), static_cast<size_t>(stretch.from * render.sampleRate));
    const size_t to = std::min(render.Frames(), static_cast<size_t>(stretch.to * render.sampleRate));
    const double left = Dbfs(render.left, from, to), right = Dbfs(render.right, from, to);
    // An empty span fails even when its minus-infinity levels would satisfy Silent.
    if (to > from && Holds(stretch.heard, left, right)) return "";
    char text[96];
    std::snprintf(text, sizeof text, "%.2f-%.2f s: left %.1f dBFS, right %.1f dBFS", stretch.from, stretch.to, left,
                  right);
    return text;
}
