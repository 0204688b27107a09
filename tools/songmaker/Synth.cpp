/*
 * Renders instrument samples from recipes. Render reads a recipe's parameters through Params,
 * dispatches on the recipe kind to the drum, noise or wave generator, then rejects any parameter
 * that generator never read. Each generator works at the rate C-4 plays at for the recipe's octave
 * and returns doubles plus optional loop points. Synthesize fades one-shot tails, scales the wave
 * so its peak equals gain, and stores it as 8-bit levels. RecipeLength renders the same way to
 * report the natural length.
 */
#include "tools/songmaker/Synth.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <stdexcept>

namespace songmaker {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMiddleC = 261.6256;  // Hz
constexpr double kC4Rate = 8363.0;     // samples per second of C-4 at relative note 0
constexpr uint8_t kForwardLoop = 1;    // sample type bits

// Reads parameters and remembers which were asked for.
class Params {
public:
    explicit Params(const Recipe& recipe) : recipe_(recipe) {}
    // Marks the key as used even when it is absent, so optional keys are never reported as
    // unknown. A given value must parse in full.
    double Number(const std::string& key, double fallback) {
        used_.insert(key);
        auto it = recipe_.params.find(key);
        if (it == recipe_.params.end()) return fallback;
        size_t end = 0;
        double value = std::stod(it->second, &end);
        if (end != it->second.size()) throw std::runtime_error("bad number " + key + "=" + it->second);
        return value;
    }
    std::string Word(const std::string& key, const std::string& fallback) {
        used_.insert(key);
        auto it = recipe_.params.find(key);
        return it == recipe_.params.end() ? fallback : it->second;
    }
    // Takes a comma-separated list; an absent key gives an empty list.
    std::vector<double> Numbers(const std::string& key) {
        used_.insert(key);
        std::vector<double> values;
        auto it = recipe_.params.find(key);
        if (it == recipe_.params.end()) return values;
        std::stringstream in(it->second);
        std::string item;
        while (std::getline(in, item, ',')) values.push_back(std::stod(item));
        return values;
    }
    // Called after rendering, so a key counts as known only if the chosen generator read it. For
    // example, a drum parameter given to a wave recipe is an error.
    void CheckAllUsed() const {
        for (const auto& [key, value] : recipe_.params) {
            if (!used_.count(key)) throw std::runtime_error("unknown parameter " + key + " for " + recipe_.kind);
        }
    }

private:
    const Recipe& recipe_;
    std::set<std::string> used_;
};

// Deterministic white noise, the same on every machine.
class Noise {
public:
    // Xorshift with shifts 13, 17 and 5; from a nonzero seed the state never becomes zero.
    // Dividing by 2^31 and subtracting 1 maps the 32-bit state onto [-1, 1). Each instance starts
    // from the same seed, so repeated renders match.
    double Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483648.0 - 1.0;
    }

private:
    uint32_t state_ = 0x9E3779B9u;
};

// One-pole low-pass; cutoff in Hz at the given rate.
class LowPass {
public:
    // k = 1 - exp(-2*pi*cutoff/rate). The output moves that fraction of the way toward the input
    // each sample, so a higher cutoff follows the input faster.
    LowPass(double cutoff, double rate) : k_(1.0 - std::exp(-2.0 * kPi * cutoff / rate)) {}
    double Run(double x) {
        y_ += k_ * (x - y_);
        return y_;
    }

private:
    double k_;
    double y_ = 0.0;
};

struct Rendered {
    std::vector<double> wave;
    int32_t loopStart = 0, loopLength = 0;
};

// length is required even when a length is imposed, since RecipeLength relies on it. A positive
// imposed length overrides it.
int32_t Length(Params& p, int32_t imposed) {
    const int32_t own = static_cast<int32_t>(p.Number("length", 0));
    if (own <= 0) throw std::runtime_error("recipe needs length");
    return imposed > 0 ? imposed : own;
}

// Saturation that keeps the peak at 1 for drive > 0.
double Drive(double x, double drive) { return drive > 0 ? std::tanh(drive * x) / std::tanh(drive) : x; }

Rendered Drum(Params& p, double rate, int32_t imposed) {
    const int32_t n = Length(p, imposed);
    const double f0 = p.Number("f0", 150), f1 = p.Number("f1", 50), sweep = p.Number("sweep", 0.03);
    const double decay = p.Number("decay", 0.2), noise = p.Number("noise", 0),
                 noiseDecay = p.Number("noisedecay", 0.005);
    const double drive = p.Number("drive", 0);
    Noise white;
    Rendered r;
    double phase = 0;
    for (int32_t i = 0; i < n; ++i) {
        const double t = i / rate;
        // Pitch glides from f0 toward f1 with time constant sweep. Accumulating the phase keeps
        // the waveform continuous while the frequency changes.
        const double f = f1 + (f0 - f1) * std::exp(-t / sweep);
        phase += 2 * kPi * f / rate;
        const double tone = std::sin(phase) * std::exp(-t / decay);
        // The noise click decays on its own time constant: 5 ms by default, against the tone's 0.2
        // s.
        const double click = noise * white.Next() * std::exp(-t / noiseDecay);
        r.wave.push_back(Drive(tone + click, drive));
    }
    return r;
}

// Decay of a burst that started at t0, zero before it.
double Burst(double t, double t0, double decay) { return t < t0 ? 0.0 : std::exp(-(t - t0) / decay); }

Rendered NoiseRecipe(Params& p, double rate, int32_t imposed) {
    const int32_t n = Length(p, imposed);
    const double decay = p.Number("decay", 0.1), attack = p.Number("attack", 0);
    const double hp = p.Number("hp", 20), lp = p.Number("lp", rate / 2);
    const double tone = p.Number("tone", 0), toneMix = p.Number("tonemix", 0), toneDecay = p.Number("tonedecay", 0.05);
    const int32_t bursts = static_cast<int32_t>(p.Number("bursts", 1));
    const double spacing = p.Number("spacing", 0.01);
    // A loop over the sample's last looplen samples holds the level reached
    // there, so the envelope can carry the tail (cymbals, hiss).
    const int32_t loopLength = std::min(n, static_cast<int32_t>(p.Number("looplen", 0)));
    const int32_t hold = loopLength > 0 ? n - loopLength : n;
    Noise white;
    LowPass low(lp, rate), high(hp, rate);
    Rendered r;
    for (int32_t i = 0; i < n; ++i) {
        // Time freezes at hold. The envelope level reached at the loop start therefore holds
        // through the loop, and the loop repeats without a jump in level.
        const double t = std::min(i, hold) / rate;
        // The main burst starts at the last spacing step and decays with decay; earlier bursts
        // decay in spacing/3, and the loudest wins. Example: bursts=3 and spacing=0.01 give short
        // hits at 0 and 0.01 s and the main burst at 0.02 s.
        const double last = (bursts - 1) * spacing;
        double amp = decay > 0 ? Burst(t, last, decay) : 1.0;
        for (int32_t b = 0; b + 1 < bursts; ++b) amp = std::max(amp, Burst(t, b * spacing, spacing / 3));
        if (attack > 0) amp *= std::min(1.0, t / attack);
        const double lowPassed = low.Run(white.Next());
        // Subtracting a low-pass at hp from the lp-filtered noise leaves the band between hp and
        // lp.
        double s = (lowPassed - high.Run(lowPassed)) * amp;
        if (tone > 0) s = s * (1 - toneMix) + toneMix * std::sin(2 * kPi * tone * t) * std::exp(-t / toneDecay);
        r.wave.push_back(s);
    }
    if (loopLength > 0) {
        r.loopStart = hold;
        r.loopLength = loopLength;
    }
    return r;
}

// Harmonic amplitudes of a named shape, cut at the given count.
std::vector<double> Harmonics(Params& p, int32_t count) {
    const std::string shape = p.Word("shape", "saw");
    const double width = p.Number("width", 0.5);
    std::vector<double> h = p.Numbers("harmonics");
    // An explicit list replaces the shape, so only the default shape may be combined with it. The
    // list is also cut to count.
    if (!h.empty()) {
        if (shape != "saw") throw std::runtime_error("harmonics replace the shape");
        h.resize(std::min<size_t>(h.size(), count));
        return h;
    }
    // Triangle partials alternate in sign: k=1 gives 1, k=3 gives -1/9 and k=5 gives 1/25.
    for (int32_t k = 1; k <= count; ++k) {
        double a = 0;
        if (shape == "saw") a = 1.0 / k;
        else if (shape == "square") a = (k % 2) ? 1.0 / k : 0.0;
        else if (shape == "triangle") a = (k % 2) ? ((k / 2) % 2 ? -1.0 : 1.0) / (k * k) : 0.0;
        else if (shape == "pulse") a = std::sin(kPi * k * width) / k;
        else if (shape == "sine") a = k == 1 ? 1.0 : 0.0;
        else throw std::runtime_error("unknown shape " + shape);
        h.push_back(a);
    }
    return h;
}

Rendered Wave(Params& p, int32_t cycle, int32_t imposed) {
    // A wave's length is fixed by its cycle, so a wave cannot be the fit instrument.
    if (imposed > 0) throw std::runtime_error("a wave's length follows from its cycle");
    const int32_t cycles = static_cast<int32_t>(p.Number("cycles", 1));
    const int32_t bright = static_cast<int32_t>(p.Number("bright", cycle / 4));
    const double detune = p.Number("detune", 0);  // mix of a copy one cycle per loop sharper
    // A cycle is 32 samples shifted up by the octave, and the loop covers all n samples.
    const int32_t n = cycle * cycles;
    // Every partial, the sharper copy's included, stays below half the rate.
    const int32_t fastest = detune > 0 ? cycles + 1 : cycles;
    // Partial k of the sharper copy completes k*(cycles+1) periods in n samples, so keeping
    // k*fastest below n/2 stays under half the rate. Example: cycle 32, cycles 1 and no detune
    // give min(8, 15) = 8 harmonics.
    const std::vector<double> h = Harmonics(p, std::min(bright, (n / 2 - 1) / fastest));
    Rendered r;
    for (int32_t i = 0; i < n; ++i) {
        double main = 0, sharp = 0;
        for (size_t k = 0; k < h.size(); ++k) {
            const double harmonic = static_cast<double>(k + 1);
            main += h[k] * std::sin(2 * kPi * harmonic * cycles * i / n);
            // The copy's phase offset keeps the two from cancelling at the start.
            sharp += h[k] * std::sin(2 * kPi * harmonic * (cycles + 1) * i / n + harmonic);
        }
        // Both copies complete whole periods within the n samples, so the loop joins without a
        // jump whatever the detune mix.
        r.wave.push_back(main * (1 - detune) + sharp * detune);
    }
    r.loopLength = n;
    return r;
}

Rendered Render(const Recipe& recipe, int32_t imposed, int32_t& oct, double& gain) {
    Params p(recipe);
    oct = static_cast<int32_t>(p.Number("oct", 0));
    gain = p.Number("gain", 0.9);
    // Rendering at 8363 Hz times 2^oct, with relative note 12*oct set in Synthesize, makes C-4
    // replay the sample at the rate it was rendered at.
    const double rate = kC4Rate * std::pow(2.0, oct);
    Rendered r;
    if (recipe.kind == "drum") r = Drum(p, rate, imposed);
    else if (recipe.kind == "noise") r = NoiseRecipe(p, rate, imposed);
    else if (recipe.kind == "wave") r = Wave(p, 32 << oct, imposed);
    else throw std::runtime_error("unknown recipe " + recipe.kind);
    p.CheckAllUsed();
    if (r.wave.empty()) throw std::runtime_error("recipe made no sample");
    return r;
}

}  // namespace

xmwriter::Sample Synthesize(const Recipe& recipe, int32_t length) {
    int32_t oct = 0;
    double gain = 0;
    Rendered r = Render(recipe, length, oct, gain);
    const int32_t n = static_cast<int32_t>(r.wave.size());
    if (r.loopLength == 0) {
        // A one-shot ends in silence, not a click.
        const int32_t fade = std::min(256, n / 8);
        for (int32_t i = 0; i < fade; ++i) r.wave[n - 1 - i] *= static_cast<double>(i) / fade;
    }
    double peak = 0;
    for (double v : r.wave) peak = std::max(peak, std::fabs(v));
    xmwriter::Sample s;
    s.eightBit = true;
    s.relativeNote = static_cast<int8_t>(12 * oct);
    s.loopStart = r.loopStart;
    s.loopLength = r.loopLength;
    s.loopType = r.loopLength > 0 ? kForwardLoop : 0;
    for (double v : r.wave) {
        // Scales so the peak becomes gain, then maps to -127..127. For example, gain 0.9 puts the
        // peak at 114.
        const long level = std::lround(std::clamp(v / peak * gain, -1.0, 1.0) * 127);
        // The 8-bit level goes in the high byte of the 16-bit frame, so 114 becomes 29184.
        s.frames.push_back(static_cast<int16_t>(level * 256));
    }
    return s;
}

// Renders with no imposed length just to count samples. For a wave this count is cycle times
// cycles.
int32_t RecipeLength(const Recipe& recipe) {
    int32_t oct = 0;
    double gain = 0;
    return static_cast<int32_t>(Render(recipe, 0, oct, gain).wave.size());
}

}  // namespace songmaker
