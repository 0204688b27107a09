#pragma once
// What a stretch of a render should sound like: silent, centred, on one
// side. Judges tests whose design is told by the level and place of their
// notes rather than by a recording.

#include <string>

#include "tests/native/xm/corpus/Wav.h"

enum class Heard {
    Silent,       // both channels below -60 dBFS
    Sounding,     // both channels above -40 dBFS
    Centred,      // sounding, the channels within 0.5 dB
    LeftOnly,     // left sounding, right silent
    RightLouder,  // right at least 12 dB above left
};

struct Stretch {
    double from, to;  // seconds
    Heard heard;
};

// Empty when the render sounds as the stretch says, else what was heard.
std::string CheckStretch(const StereoSignal& render, const Stretch& stretch);
