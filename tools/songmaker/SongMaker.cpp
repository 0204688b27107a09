/*
 * Builds the finished XM bytes from score text, sized to exactly the byte count the score asks
 * for. Each instrument is first synthesized at its recipe's own length. Then the fit instrument is
 * synthesized again with whatever length makes the whole file come out at score.size. The written
 * bytes are checked against that size.
 */
#include "tools/songmaker/SongMaker.h"

#include <stdexcept>

#include "tools/songmaker/Score.h"

namespace songmaker {

std::vector<uint8_t> MakeSong(const std::string& scoreText) {
    Score score = ReadScore(scoreText);
    xmwriter::Module& m = score.module;
    for (size_t i = 0; i < m.instruments.size(); ++i) {
        xmwriter::Sample made = Synthesize(score.recipes[i]);
        // Keep what the score set; the recipe decides data, loop and octave.
        xmwriter::Sample& target = m.instruments[i].samples[0];
        target.frames = std::move(made.frames);
        target.loopStart = made.loopStart;
        target.loopLength = made.loopLength;
        target.loopType = made.loopType;
        target.relativeNote = made.relativeNote;
    }
    // Finish has already checked that fit names an instrument.
    xmwriter::Sample& fitted = m.instruments[score.fit].samples[0];
    const int32_t own = RecipeLength(score.recipes[score.fit]);
    // Every sample is 8-bit: a frame is a byte.
    const int64_t others = xmwriter::XmSizeWithoutSampleData(m) + [&] {
        int64_t bytes = 0;
        for (size_t i = 0; i < m.instruments.size(); ++i) {
            if (static_cast<int32_t>(i) != score.fit) bytes += m.instruments[i].samples[0].frames.size();
        }
        return bytes;
    }();
    // Example: a size of 40000 with 30000 bytes elsewhere leaves 10000 frames for the fit sample.
    // A recipe length of 8000 puts that within half to twice the recipe's length, so it is
    // accepted.
    const int64_t length = score.size - others;
    if (length < own / 2 || length > own * 2) {
        throw std::runtime_error("fitting " + m.instruments[score.fit].name + " to " + std::to_string(score.size) +
                                 " bytes needs " + std::to_string(length) + " samples, its recipe gives " +
                                 std::to_string(own));
    }
    // Only the frames and loop points are replaced here. The relative note and loop type copied in
    // the first pass stay.
    const xmwriter::Sample made = Synthesize(score.recipes[score.fit], static_cast<int32_t>(length));
    fitted.frames = made.frames;
    fitted.loopStart = made.loopStart;
    fitted.loopLength = made.loopLength;
    std::vector<uint8_t> bytes = xmwriter::WriteXm(m);
    // Confirms that the computed sizes matched what WriteXm actually produced.
    if (static_cast<int64_t>(bytes.size()) != score.size) throw std::runtime_error("size fit missed");
    return bytes;
}

}  // namespace songmaker
