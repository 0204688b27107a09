#pragma once
// Renders a loaded song as 16-bit stereo. With XmLoader.h, all that
// ModulePlayer, xmrender, the benchmarks and the fuzz targets use.

#include <cstdint>
#include <memory>

#include "xm/Interpolation.h"
#include "xm/XmSong.h"

namespace xm {

struct RenderSettings {
    int32_t sampleRate = 48000;
    Interpolation interpolation = Interpolation::Sinc;  // the product's choice: the best, and cheap enough
    bool volumeRamp = true;
    // At the end of the order list: go on at the restart position (true) or stop.
    bool looping = true;
    // Stop as soon as playback would come back to a row already played with
    // the same pattern-loop counts and break row, so it would replay the same
    // way (one pass; with looping it goes on through the restart position first).
    bool stopOnRevisit = false;
};

// Plays one song from its first order. The song must outlive the renderer.
class Renderer {
public:
    Renderer(const Song& song, const RenderSettings& settings);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Writes up to frames interleaved stereo frames (L, R). Returns how many
    // were written: fewer only once the song has ended. Allocates nothing.
    int32_t Render(int16_t* out, int32_t frames);
    bool Ended() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace xm
