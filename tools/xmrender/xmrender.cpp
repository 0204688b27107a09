// xmrender [--interp nearest|linear|cubic|sinc] [--no-ramp] [--seconds S] IN.xm OUT.wav
// Renders one pass of a module to a 48 kHz 16-bit stereo WAV file.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "xm/Renderer.h"
#include "xm/XmLoader.h"
#include "tools/xmrender/WaveFile.h"

namespace {

// Given to both the renderer and the WAV header, so the file plays at the rate it was rendered.
constexpr int32_t kSampleRate = 48000;
constexpr int32_t kBlockFrames = 4096;  // rendered and written at a time
constexpr int32_t kExitUsage = 1, kExitBadModule = 2, kExitWriteFailed = 3;

struct Options {
    xm::RenderSettings settings;
    double seconds = 0;  // 0: no limit
    std::string in, out;
};

bool ParseInterpolation(const std::string& name, xm::Interpolation& to) {
    if (name == "nearest") to = xm::Interpolation::Nearest;
    else if (name == "linear") to = xm::Interpolation::Linear;
    else if (name == "cubic") to = xm::Interpolation::Cubic;
    else if (name == "sinc") to = xm::Interpolation::Sinc;
    else return false;
    return true;
}

// Options and the two file names may come in any order; the first name is the input, the second
// the output. A --interp or --seconds with no following value falls through to the dash test and
// fails, as does any unknown flag or a lone "-".
bool ParseOptions(int argc, char** argv, Options& o) {
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--interp" && i + 1 < argc) {
            if (!ParseInterpolation(argv[++i], o.settings.interpolation)) return false;
        } else if (a == "--no-ramp") {
            o.settings.volumeRamp = false;
        } else if (a == "--seconds" && i + 1 < argc) {
            // atof gives 0 for text that is not a number, so the check below rejects a bad value
            // along with zero and negatives.
            o.seconds = std::atof(argv[++i]);
            if (o.seconds <= 0) return false;
        } else if (!a.empty() && a[0] == '-') {
            return false;
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2) return false;
    o.in = files[0], o.out = files[1];
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: xmrender [--interp nearest|linear|cubic|sinc] [--no-ramp] [--seconds S] IN.xm OUT.wav\n");
        return kExitUsage;
    }
    std::ifstream file(o.in, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "%s: cannot open the file\n", o.in.c_str());
        return kExitBadModule;
    }
    std::vector<uint8_t> image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    xm::LoadResult loaded = xm::LoadSong(image.data(), image.size());
    if (!loaded.song) {
        std::fprintf(stderr, "%s: %s\n", o.in.c_str(), loaded.error.c_str());
        return kExitBadModule;
    }
    o.settings.sampleRate = kSampleRate;
    // One pass as FT2 plays it: on through the restart position, which can
    // replay rows with pattern loops still counting, until a row would replay
    // exactly as before.
    o.settings.looping = true;
    o.settings.stopOnRevisit = true;
    xm::Renderer renderer(*loaded.song, o.settings);
    WaveWriter wave;
    if (!wave.Open(o.out, kSampleRate)) {
        std::fprintf(stderr, "%s: cannot write the file\n", o.out.c_str());
        return kExitWriteFailed;
    }
    // The limit is in frames, truncated: 1.5 s gives 72000. Without --seconds it is effectively
    // unbounded.
    const int64_t limit = o.seconds > 0 ? static_cast<int64_t>(o.seconds * kSampleRate) : INT64_MAX;
    std::vector<int16_t> block(2 * kBlockFrames);
    int64_t frames = 0;
    bool written = true;
    // Stops at the first failed write, at the limit, or when the renderer reports its end.
    while (written && frames < limit && !renderer.Ended()) {
        // Only the last block can be short: with a 72000-frame limit, 17 full blocks reach 69632
        // and the 18th asks for 2368.
        int32_t want = static_cast<int32_t>(std::min<int64_t>(kBlockFrames, limit - frames));
        // Only the frames Render reports are written and counted, so the duration printed below is
        // what the file holds.
        int32_t got = renderer.Render(block.data(), want);
        written = wave.Write(block.data(), got);
        frames += got;
    }
    // Close runs even after a failed write so the file is closed; the failure kept by the writer
    // makes it return false here.
    if (!wave.Close()) {
        std::fprintf(stderr, "%s: cannot write the file\n", o.out.c_str());
        return kExitWriteFailed;
    }
    std::printf("\"%s\", %d channels, %.3f s\n", loaded.song->title.c_str(), loaded.song->channels,
                static_cast<double>(frames) / kSampleRate);
    return 0;
}
