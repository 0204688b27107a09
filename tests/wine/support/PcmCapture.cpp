#include "tests/wine/support/PcmCapture.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/WaveOut_win.h"
#include "xm/Renderer.h"
#include "xm/XmLoader.h"

namespace {

constexpr int32_t kBlockFrames = 2400;

// Over frames [from, from + frames) of the reference; 1 when both are silent.
double Correlation(const Pcm& capture, const Pcm& reference, int32_t offset, int32_t frames, int32_t from = 0) {
    double cross = 0, captureEnergy = 0, referenceEnergy = 0;
    const int16_t* c = capture.data() + 2 * (offset + from);
    const int16_t* r = reference.data() + 2 * from;
    for (int32_t i = 0; i < 2 * frames; ++i) {
        cross += double(c[i]) * r[i];
        captureEnergy += double(c[i]) * c[i];
        referenceEnergy += double(r[i]) * r[i];
    }
    if (captureEnergy == 0 && referenceEnergy == 0) return 1;
    double scale = std::sqrt(captureEnergy * referenceEnergy);
    return scale > 0 ? cross / scale : 0;
}

// Frames that must agree after a run of padding to be sure of it.
constexpr int32_t kResumeCheck = 240;

bool Silent(const Pcm& pcm, int32_t frame) { return pcm[2 * frame] == 0 && pcm[2 * frame + 1] == 0; }

bool SameFrames(const Pcm& capture, int32_t at, const Pcm& reference, int32_t from, int32_t frames) {
    if (at + frames > Frames(capture) || from + frames > Frames(reference)) return false;
    return std::equal(capture.begin() + 2 * at, capture.begin() + 2 * (at + frames), reference.begin() + 2 * from);
}

// The frames of padding to skip at capture frame `at`, where the reference
// is at `from`; 0 when the capture does not stop there for padding. Zeros
// that run to the end of the capture are padding too: the player was
// stopped while the device waited for its next buffer.
int32_t PaddingAt(const Pcm& capture, int32_t at, const Pcm& reference, int32_t from) {
    if (!Silent(capture, at) || Silent(reference, from)) return 0;
    int32_t zeros = 0;
    while (at + zeros < Frames(capture) && Silent(capture, at + zeros)) ++zeros;
    if (at + zeros == Frames(capture)) return zeros;
    for (int32_t skip = 1; skip <= zeros; ++skip) {
        if (SameFrames(capture, at + skip, reference, from, kResumeCheck)) return skip;
    }
    return 0;
}

// The capture from offset on with the padding taken out; its frame count in padding.
Pcm WithoutPadding(const Pcm& capture, const Pcm& reference, int32_t offset, int32_t& padding) {
    Pcm kept(capture.begin(), capture.begin() + 2 * offset);
    padding = 0;
    for (int32_t at = offset, from = 0; at < Frames(capture); ++at, ++from) {
        if (from < Frames(reference)) {
            const int32_t skip = PaddingAt(capture, at, reference, from);
            padding += skip;
            at += skip;
            if (at >= Frames(capture)) break;
        }
        kept.insert(kept.end(), capture.begin() + 2 * at, capture.begin() + 2 * at + 2);
    }
    return kept;
}

}  // namespace

Pcm RenderReference(const std::vector<uint8_t>& image, int32_t frames, Looping looping) {
    xm::LoadResult loaded = xm::LoadSong(image.data(), image.size());
    if (!loaded.song) return {};
    xm::RenderSettings settings;
    settings.looping = looping == Looping::Forever;
    xm::Renderer renderer(*loaded.song, settings);
    Pcm pcm(2 * static_cast<size_t>(frames), 0);
    renderer.Render(pcm.data(), frames);
    return pcm;
}

std::string CapturePath() {
    const char* path = std::getenv("VELLUMAR_CAPTURE");
    return path ? std::string("Z:") + path : std::string();
}

int64_t CaptureBytes() {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(CapturePath().c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

Pcm ReadCapture() {
    Pcm pcm;
    std::FILE* file = std::fopen(CapturePath().c_str(), "rb");
    if (!file) return pcm;
    int16_t block[4096];
    for (size_t got; (got = std::fread(block, sizeof block[0], 4096, file)) > 0;) {
        pcm.insert(pcm.end(), block, block + got);
    }
    std::fclose(file);
    pcm.resize(pcm.size() & ~size_t(1));
    return pcm;
}

PcmMatch FindReference(const Pcm& capture, const Pcm& reference, int32_t maxOffset) {
    PcmMatch best;
    // One buffer of the player: the device can run dry only between two of
    // them, so the first reaches the capture whole. A longer probe would
    // straddle the padding that may follow it and find a start that is none.
    int32_t probe = std::min(WaveOut::kBufferFrames, Frames(reference));
    double bestProbe = -2;
    for (int32_t offset = 0; offset <= maxOffset && offset + probe <= Frames(capture); ++offset) {
        double score = Correlation(capture, reference, offset, probe);
        if (score > bestProbe) {
            bestProbe = score;
            best.offset = offset;
        }
    }
    if (best.offset < 0) return best;
    const Pcm played = WithoutPadding(capture, reference, best.offset, best.padding);
    best.frames = std::min(Frames(reference), Frames(played) - best.offset);
    best.correlation = Correlation(played, reference, best.offset, best.frames);
    best.worstBlock = 1;
    for (int32_t from = 0; from + kBlockFrames <= best.frames; from += kBlockFrames) {
        double score = Correlation(played, reference, best.offset, kBlockFrames, from);
        if (score < best.worstBlock) {
            best.worstBlock = score;
            best.worstBlockAt = from;
        }
    }
    return best;
}

double Rms(const Pcm& pcm, int32_t from, int32_t to) {
    from = std::max(from, 0);
    to = std::min(to, Frames(pcm));
    if (to <= from) return 0;
    double sum = 0;
    for (int32_t i = 2 * from; i < 2 * to; ++i) sum += double(pcm[i]) * pcm[i];
    return std::sqrt(sum / (2.0 * (to - from)));
}
