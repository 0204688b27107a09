/*
 * Scores how alike two stereo renders sound. Compare first takes both signals' RMS over 10 ms
 * windows to find one gain, clamped to ±20 dB, that matches test's level to the reference's. It
 * then steps Hann frames over the reference's length, skips frames at or below -60 dBFS, and
 * averages the cosine of the log-magnitude mid and side spectra of each. LogSpectra owns the FFTW
 * buffers and plan, and takes a shared mutex around planning and destroying. CompareLeftWithRight
 * reuses this path with one channel fed as both sides, so its side spectra are zero.
 */
#include "tests/native/xm/corpus/SpectralSimilarity.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

namespace {

constexpr int32_t kFrame = 2048;
constexpr int32_t kHop = 1024;
constexpr int32_t kBins = kFrame / 2 + 1;
constexpr double kFloorDb = -30.0;
constexpr double kSilenceDb = -60.0;
constexpr double kEnvelopeMs = 10.0;
constexpr double kMaxGainDb = 20.0;
constexpr double kOutlierDb = 6.0;  // level windows this far off the median ratio are left out

// -60 dB as a linear amplitude, 0.001 of full scale.
const double kSilence = std::pow(10.0, kSilenceDb / 20.0);

// Two channels of one signal, read as zero past their end.
struct Channels {
    const float* left;
    const float* right;
    size_t frames;
    double gain;  // applied to every sample read
    // Reads past the end give 0, so a frame overlapping the end is zero-padded.
    double L(size_t i) const { return i < frames ? gain * left[i] : 0.0; }
    double R(size_t i) const { return i < frames ? gain * right[i] : 0.0; }
};

// RMS of both channels over consecutive windows of `width` samples.
std::vector<double> WindowLevels(const Channels& x, size_t windows, size_t width) {
    std::vector<double> levels(windows);
    for (size_t w = 0; w < windows; ++w) {
        double sum = 0;
        for (size_t i = w * width; i < (w + 1) * width; ++i) sum += x.L(i) * x.L(i) + x.R(i) * x.R(i);
        // Divided by 2 * width because both channels count: full-scale 1.0 in both channels gives
        // 1.0.
        levels[w] = std::sqrt(sum / (2.0 * width));
    }
    return levels;
}

double Median(std::vector<double> v) {
    size_t mid = v.size() / 2;
    // nth_element leaves every smaller value before mid, so for an even count the lower median is
    // the largest of those: {1, 2, 3, 4} gives upper 3, lower 2, result 2.5.
    std::nth_element(v.begin(), v.begin() + mid, v.end());
    double upper = v[mid];
    if (v.size() % 2 != 0) return upper;
    double lower = *std::max_element(v.begin(), v.begin() + mid);
    return (lower + upper) / 2;
}

// Level of test against reference over the windows where both sound,
// leaving out the windows far from the median ratio (a few differing notes).
double MatchGainDb(const std::vector<double>& ref, const std::vector<double>& test) {
    std::vector<double> ratios;
    for (size_t w = 0; w < ref.size(); ++w)
        if (ref[w] > kSilence && test[w] > kSilence) ratios.push_back(20 * std::log10(test[w] / ref[w]));
    if (ratios.empty()) return 0;
    double median = Median(ratios);
    double refPower = 0, testPower = 0;
    for (size_t w = 0; w < ref.size(); ++w) {
        if (!(ref[w] > kSilence && test[w] > kSilence)) continue;
        // The gain is a power ratio over the kept windows, not the median itself: with window
        // ratios 0, 0 and +10 dB the median is 0 and the +10 dB window is left out.
        if (std::fabs(20 * std::log10(test[w] / ref[w]) - median) >= kOutlierDb) continue;
        refPower += ref[w] * ref[w];
        testPower += test[w] * test[w];
    }
    return std::clamp(10 * std::log10(testPower / refPower), -kMaxGainDb, kMaxGainDb);
}

// RMS over the reference's sounding windows: a sine of that RMS puts this
// much in its peak Hann bin, 30 dB below which the log floor sits.
// (A periodic Hann window of N samples sums to N / 2.)
double LogFloor(const std::vector<double>& refLevels) {
    double sum = 0;
    size_t loud = 0;
    for (double e : refLevels)
        if (e > kSilence) sum += e * e, ++loud;
    double level = loud ? std::sqrt(sum / loud) : kSilence;
    // A sine of RMS level has amplitude √2·level, and its peak bin in an N-sample periodic Hann
    // frame is N/4 of that; e.g. level 0.1 gives about 72.4, and 30 dB lower, about 2.29, is the
    // floor.
    return kFrame / 4.0 * std::sqrt(2.0) * level * std::pow(10.0, kFloorDb / 20.0);
}

double Cosine(const std::vector<double>& x, const std::vector<double>& y) {
    double xx = 0, yy = 0, xy = 0;
    for (size_t i = 0; i < x.size(); ++i) xx += x[i] * x[i], yy += y[i] * y[i], xy += x[i] * y[i];
    // Two silent spectra count as identical, one silent against one sounding as unrelated.
    if (xx == 0 && yy == 0) return 1;
    if (xx == 0 || yy == 0) return 0;
    return xy / std::sqrt(xx * yy);
}

// FFTW's planner is not thread-safe; executing a finished plan is.
std::mutex PlannerLock;

class LogSpectra {
public:
    explicit LogSpectra(double floor) : floor_(floor), window_(kFrame) {
        // Divides by kFrame, not kFrame - 1: the periodic Hann window.
        for (int32_t k = 0; k < kFrame; ++k) window_[k] = 0.5 - 0.5 * std::cos(2 * M_PI * k / kFrame);
        in_ = fftw_alloc_real(kFrame);
        out_ = fftw_alloc_complex(kBins);
        std::lock_guard<std::mutex> hold(PlannerLock);
        plan_ = fftw_plan_dft_r2c_1d(kFrame, in_, out_, FFTW_ESTIMATE);
    }
    ~LogSpectra() {
        {
            std::lock_guard<std::mutex> hold(PlannerLock);
            fftw_destroy_plan(plan_);
        }
        fftw_free(in_);
        fftw_free(out_);
    }
    LogSpectra(const LogSpectra&) = delete;
    LogSpectra& operator=(const LogSpectra&) = delete;

    // [mid bins, side bins] of the frame starting at `start`, log-compressed.
    void MidSide(const Channels& x, size_t start, std::vector<double>& out) {
        out.resize(2 * kBins);
        for (int32_t half = 0; half < 2; ++half) {
            double sign = half == 0 ? 1.0 : -1.0;
            // Pass 0 fills the buffer with the windowed mid (L + R) / 2, pass 1 with the side (L -
            // R) / 2.
            for (int32_t k = 0; k < kFrame; ++k) in_[k] = window_[k] * (x.L(start + k) + sign * x.R(start + k)) / 2;
            fftw_execute(plan_);
            for (int32_t b = 0; b < kBins; ++b)
                out[half * kBins + b] = std::log1p(std::hypot(out_[b][0], out_[b][1]) / floor_);
        }
    }

private:
    double floor_;
    std::vector<double> window_;
    double* in_;
    fftw_complex* out_;
    fftw_plan plan_;
};

double FrameRms(const Channels& x, size_t start) {
    double sum = 0;
    for (size_t i = start; i < start + kFrame; ++i) sum += x.L(i) * x.L(i) + x.R(i) * x.R(i);
    return std::sqrt(sum / (2.0 * kFrame));
}

Similarity Compare(const Channels& ref, Channels test, int32_t sampleRate) {
    Similarity result;
    // At 48000 Hz a window is 480 samples; the max keeps it at least 1 at very low rates.
    size_t width = std::max<size_t>(1, static_cast<size_t>(std::lround(kEnvelopeMs * sampleRate / 1000)));
    // Windows span the longer signal, the shorter one reading as zeros there; a remainder shorter
    // than one window is not measured.
    size_t windows = std::max(ref.frames, test.frames) / width;
    std::vector<double> refLevels = WindowLevels(ref, windows, width);
    result.gainDb = MatchGainDb(refLevels, WindowLevels(test, windows, width));
    // Scaling by the inverse gain undoes the measured level: gainDb +6 scales test by about 0.501.
    test.gain = std::pow(10.0, -result.gainDb / 20);
    // TEST is judged over REF's length: sound it lacks there scores 0.
    test.frames = std::min(test.frames, std::max<size_t>(ref.frames, kFrame));

    LogSpectra spectra(LogFloor(refLevels));
    size_t length = std::max<size_t>(ref.frames, kFrame);
    // A 4096-frame reference gives 3 frames starting at 0, 1024 and 2048; one shorter than 2048
    // gives a single zero-padded frame.
    size_t frameCount = 1 + (length - kFrame) / kHop;
    std::vector<double> refSpectrum, testSpectrum;
    double sum = 0;
    for (size_t f = 0; f < frameCount; ++f) {
        size_t start = f * kHop;
        // Frames at or below the silence level are neither scored nor counted.
        if (!(FrameRms(ref, start) > kSilence)) continue;
        spectra.MidSide(ref, start, refSpectrum);
        spectra.MidSide(test, start, testSpectrum);
        sum += Cosine(refSpectrum, testSpectrum);
        ++result.frames;
    }
    result.scored = result.frames > 0;
    // With no frame scored, score stays 0 and scored is false.
    result.score = result.scored ? sum / result.frames : 0;
    return result;
}

Channels Both(const StereoSignal& s) { return {s.left.data(), s.right.data(), s.Frames(), 1.0}; }

}  // namespace

Similarity CompareSpectra(const StereoSignal& reference, const StereoSignal& test) {
    return Compare(Both(reference), Both(test), reference.sampleRate);
}

Similarity CompareLeftWithRight(const StereoSignal& render) {
    // Right is passed as the reference, so the gain match, log floor and silence test all come
    // from the right channel.
    Channels right{render.right.data(), render.right.data(), render.Frames(), 1.0};
    Channels left{render.left.data(), render.left.data(), render.Frames(), 1.0};
    return Compare(right, left, render.sampleRate);
}

double RmsDbfsWithoutDc(const StereoSignal& signal) {
    size_t n = signal.Frames();
    if (n == 0) return -std::numeric_limits<double>::infinity();
    double sum = 0;
    for (const std::vector<float>* channel : {&signal.left, &signal.right}) {
        double mean = 0;
        for (float v : *channel) mean += v;
        mean /= n;
        // Each channel's own mean is taken out before squaring, so a DC offset adds nothing to the
        // level.
        for (float v : *channel) sum += (v - mean) * (v - mean);
    }
    // Mean square over both channels, in dB relative to full scale 1.0; an all-constant signal
    // gives log10(0), minus infinity.
    return 10 * std::log10(sum / (2.0 * n));
}
