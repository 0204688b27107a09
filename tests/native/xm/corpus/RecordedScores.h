#pragma once
// Each corpus file's scores as last recorded, under the figures its judge
// uses (the columns of the corpus table). A change that lowers one by more
// than the tolerance fails the corpus test; a change meant to raise one
// records the new score here in the same commit.

#include <span>

struct RecordedScore {
    const char* file;
    const char* figure;  // "ours L/R", "no ramp", "vs mpt n" or "vs mpt l"
    double score;
};

// The scores repeat exactly from run to run: the tolerance is room for
// another compiler or FFT library, not for noise.
constexpr double kRecordedScoreTolerance = 0.002;

std::span<const RecordedScore> RecordedScores();
