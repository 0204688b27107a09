// libFuzzer target: load, then render under ASan and UBSan. A low sample rate
// and a budget of frames keep each input short, so the fuzzer reaches many
// rows and effects per second; a faster tempo buys more ticks in the budget.
// The render settings come from the image length so that every
// interpolation, ramping and looping mode gets inputs.
#include "tests/fuzz/CheckedLoad.h"
#include "xm/Renderer.h"

namespace {

constexpr int32_t kRate = 8000;     // the lowest the renderer takes
constexpr int32_t kBudget = 16000;  // frames: 100 ticks at tempo 125
constexpr int32_t kBlock = 400;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<const xm::Song> song = xmfuzz::CheckedLoad(data, size);
    if (!song) return 0;
    static const xm::Interpolation kModes[] = {xm::Interpolation::Nearest, xm::Interpolation::Linear,
                                               xm::Interpolation::Cubic, xm::Interpolation::Sinc};
    xm::RenderSettings settings;
    settings.sampleRate = kRate;
    settings.interpolation = kModes[size % 4];
    settings.volumeRamp = (size / 4) % 2 == 0;
    settings.looping = (size / 8) % 2 == 0;
    settings.stopOnRevisit = !settings.looping;
    xm::Renderer renderer(*song, settings);
    int16_t block[2 * kBlock];
    for (int32_t done = 0; done < kBudget && !renderer.Ended(); done += kBlock) {
        int32_t got = renderer.Render(block, kBlock);
        if (got < 0 || got > kBlock) __builtin_trap();
        if (got < kBlock && !renderer.Ended()) __builtin_trap();  // short only once the song has ended
    }
    return 0;
}
