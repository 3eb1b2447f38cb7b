/*
 * Derives the transfer function between two input channels, with phase and coherence beside the
 * magnitude. ProcessBlock picks the reference and the measured channel and sends the block through
 * one of two averagers, which both write `transfer` and `coherence`; ComputeLevels then makes the
 * curves. In channelMode the value 1 stands for phase and 2 for coherence, and these bits steer
 * the choice of averager, the computations and the columns of the cursor line and exports.
 * Settings, magnitude levels, overlay and cursor rules come from the base class, which reaches the
 * versions here through its virtual methods.
 */
#include "analyzer/ctf_model.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "dsp/fourier_math.h"
#include "platform/numbers.h"
#include "shell/ui/graph_helpers.h"

namespace {

// One entry per bin of the longest transform the base class accepts, 131072 / 2. Nothing here
// checks the length against this, so the two limits must change together.
constexpr int kMaxBins = 65536;
constexpr float kAutoFloor = 1e-30f;   // auto spectra of the cross-spectral estimate
constexpr float kBlockFloor = 1e-20f;  // the reference power of one block's ratio
constexpr int kAxisSmoothing = 2, kAxisBands = 3;
constexpr int kExponentialCount = 10;
constexpr double kDegrees = 57.29578;
constexpr const char* kDegreeSign = "\xc2\xb0";  // "°" in UTF-8

// Weights of the next average: a·new + b·previous.
void Weights(int count, double& a, double& b) {
    // The weights add up to 1: count 1 gives 1 and 0, so the previous value drops out, and count 4
    // gives 0.25 and 0.75, which continues a plain mean of four blocks. The count must be at least
    // 1.
    a = 1.0 / count;
    b = (count - 1) * a;
}

}  // namespace

CtfModel::CtfModel(const FrViewParams& settings, CSpectrumOverlay* overlayRecord)
    : CorrModel(settings, overlayRecord),
      sxx(kMaxBins, 0.0f),
      syy(kMaxBins, 0.0f),
      phase(kMaxBins, 0.0f),
      coherence(kMaxBins, 0.0f),
      smoothedPhase(FracOctaveBands::kMaxBands, 0.0f),
      smoothedCoherence(FracOctaveBands::kMaxBands, 0.0f) {}

bool CtfModel::ProcessBlock(const AnalyzerSetup& setup, const AcqInfo& acq, const GenParams& gen, const float* left,
                            const float* right, bool newData) {
    // Masking to two bits lets ApplyChannelMode compare modes directly and keeps the index into
    // the export heading tables within 0 to 3.
    channelMode = setup.channelMode & 3;
    periodicExcitation = gen.tfGenType == kGenPnWhite || gen.tfGenType == kGenPnPink ? 1 : 0;
    if (!TakeBlockSettings(setup, acq, setup.showDifferenceFr2)) return false;
    // Measured volts over reference volts at the two inputs, before the external gains.
    inputChannel = acq.inputChannel == 1 ? 1 : 0;
    const double l = acq.inFullScaleV, r = acq.in2FullScaleV;
    const double gl = acq.extLeftGain, gr = acq.extRightGain;
    // With full scales of 2 V left and 1 V right and gains of 1 left and 10 right, left over right
    // is (2 / 1)·(10 / 1) = 20: equal digital values mean 2 V on the left but 0.1 V on the right.
    TakeCalibration(inputChannel == 1 ? (r / l) * (gl / gr) : (l / r) * (gr / gl));
    // inputChannel names the measured channel y; the other one serves as reference x. ChannelText
    // prints them in the same order, measured over reference.
    const float* x = inputChannel == 1 ? left : right;
    const float* y = inputChannel == 1 ? right : left;

    if (!newData || x == nullptr || y == nullptr) return false;
    ++processedBlocks;
    // Ratios of single blocks carry no information about coherence, so they are used only for
    // periodic noise while coherence is not asked for. Otherwise the averaged cross and auto
    // spectra are needed.
    if (periodicExcitation && (channelMode & 2) == 0)
        AverageBlockResponses(x, y);
    else
        AverageCrossSpectra(x, y);
    ComputeLevels();
    if (cursorLin >= fftSize / 2) cursorLin = 0;
    if (cursorLog >= fftSize / 2) cursorLog = 0;
    return true;
}

void CtfModel::AverageCrossSpectra(const float* x, const float* y) {
    const int n = fftSize;
    if (n < 4 || x == nullptr || y == nullptr) return;
    const int half = n / 2;
    int count = averageCount;
    // Only the local count is forced to 1, which makes this block replace the average: without
    // averaging, or for the first block of the exponential kind.
    if (averagingType == 0 || (averagingType == 2 && count == 1)) count = 1;
    // The three averages must use the same count; with different weights the coherence below would
    // no longer be bounded by 1. That is why averageCount advances only after them.
    SpecCrossSpectrumAverage(count, n, x, y, cross.data());
    SpecPowerAverage(count, n, x, sxx.data(), kAutoFloor);
    SpecPowerAverage(count, n, y, syy.data(), kAutoFloor);
    if (averagingType == 1) {
        if (averageCount < INT_MAX) ++averageCount;
    } else if (averagingType == 2) {
        averageCount = kExponentialCount;
    }

    float* h = transfer.data();
    const float* s = cross.data();
    h[0] = h[1] = 0.0f;
    coherence[0] = 0.0f;
    for (int k = 1; k < half; ++k) {
        // A reference whose average fell below the floor divides as the floor.
        const double px = std::max(double(sxx[k]), double(kAutoFloor));
        // Dividing the averaged cross spectrum by the averaged reference power lets noise on the
        // measured channel that is unrelated to the reference average out.
        h[2 * k] = float(s[2 * k] / px);
        h[2 * k + 1] = float(s[2 * k + 1] / px);
        // In double: the floors' product underflows a float. A channel at its
        // floor is silent and coheres with nothing.
        if (sxx[k] <= kAutoFloor || syy[k] <= kAutoFloor) {
            coherence[k] = 0.0f;
        } else if (averagingType == 0) {
            // A single block satisfies |Sxy|² = Sxx·Syy, so its coherence is 1 by definition and
            // is set without computing.
            coherence[k] = 1.0f;
        } else {
            const double re = s[2 * k], im = s[2 * k + 1];
            // Two blocks with x = 1 and y = 1, then y = i, average to a cross spectrum of 0.5+0.5i
            // and auto spectra of 1, so the coherence is 0.5. Rounding can push the quotient
            // slightly above 1, hence the min.
            const double g = (re * re + im * im) / (double(sxx[k]) * double(syy[k]));
            coherence[k] = float(std::min(g, 1.0));
        }
    }
}

void CtfModel::AverageBlockResponses(const float* x, const float* y) {
    const int n = fftSize;
    if (n < 4 || x == nullptr || y == nullptr) return;
    const int half = n / 2;
    double a = 1, b = 0;
    // averageCount is 1 without averaging and for the first block, so the new ratio then replaces
    // the old one; at the exponential count of 10 the weights are 0.1 and 0.9.
    if (averageCount > 1) Weights(averageCount, a, b);
    float* h = transfer.data();
    h[0] = h[1] = 0.0f;
    for (int k = 1; k < half; ++k) {
        const double xr = x[2 * k], xi = x[2 * k + 1], yr = y[2 * k], yi = y[2 * k + 1];
        const double p = std::max(float(xr * xr + xi * xi), kBlockFloor);
        // This is conj(x)·y / |x|²: x = 1+i and y = 2i give 2/2 and 2/2, so H = 1+i.
        const double re = (xr * yr + xi * yi) / p, im = (xr * yi - xi * yr) / p;
        // `transfer` is itself the running average here, so nothing may scale or alter it between
        // blocks.
        h[2 * k] = float(a * re + b * h[2 * k]);
        h[2 * k + 1] = float(a * im + b * h[2 * k + 1]);
    }
    coherence[0] = 0.0f;
    // This path makes no coherence estimate; the bins are set to 1 so that no values from the
    // other averager linger.
    std::fill(coherence.begin() + 1, coherence.begin() + half, 1.0f);
    if (averagingType == 1) {
        if (averageCount < INT_MAX) ++averageCount;
    } else if (averagingType == 2) {
        averageCount = kExponentialCount;
    }
}

void CtfModel::ComputeLevels() {
    if (fftSize < 4) return;
    const int half = fftSize / 2;
    SpecPower(fftSize, transfer.data(), levels.data(), 1e-20f);
    if (channelMode & 1) {
        SpecPhase(fftSize, transfer.data(), phase.data());
        // For smoothing, the phase stays in radians and is unwrapped, because a mean across the
        // wrap is wrong: 179° and -179° would average to 0°, while 179° and 181° give 180°. The
        // other axes just get degrees.
        if (params.axisType == kAxisSmoothing)
            SpecUnwrapPhase(half, phase.data());
        else
            for (int k = 1; k < half; ++k) phase[k] = float(phase[k] * kDegrees);
    }
    if (overlay != nullptr && overlay->Exists()) ComputeOverlayLevels();
    ComputeMagnitudeLevels();
    // The smoothing below relies on the bands that ComputeMagnitudeLevels has just set up, so it
    // cannot move ahead of that call.
    if (params.axisType != kAxisSmoothing || bands.count <= 0) return;
    if (channelMode & 1) {
        bands.AverageBins(phase.data(), smoothedPhase.data(), 0);
        bands.SmoothLevels(smoothedPhase.data());
        for (int i = 0; i < bands.count; ++i) {
            const double v = smoothedPhase[i];
            // Sine and cosine discard whole turns, so atan2 brings the unwrapped mean back to
            // within ±180°: 190° becomes -170°.
            smoothedPhase[i] = float(std::atan2(std::sin(v), std::cos(v)) * kDegrees);
        }
    }
    if (channelMode & 2) {
        bands.AverageBins(coherence.data(), smoothedCoherence.data(), 0);
        bands.SmoothLevels(smoothedCoherence.data());
    }
}

bool CtfModel::ApplyChannelMode(int mode) {
    if ((mode & 3) == channelMode) return false;
    channelMode = mode & 3;
    // The phase is computed only while its bit is set, so a mode change needs a new pass. It works
    // from the stored spectra and does not wait for a block.
    ComputeLevels();
    return true;
}

std::string CtfModel::ChannelText() const {
    // averageCount is the count for the next block, one ahead of those already averaged: after
    // three linear blocks it is 4 and the text says 3.
    const std::string count = std::to_string(averageCount - 1);
    if (inputChannel == 1) return averagingType == 2 ? "Right/Left Avg:Exp" : "Right/Left  Avg:" + count;
    return averagingType == 2 ? "Left/Right  Avg:Exp" : "Left/Right  Avg:" + count;
}

void CtfModel::UpdateDivisions() {
    // FitGraphTop and the step methods of the base class reach this override, so the phase and
    // coherence axes below follow the same division count.
    divisions = RtLevelDivisions(params.magnRange, false);
    dbPerDivision = params.magnRange / float(divisions);
}

float CtfModel::PhaseAxisSpan() const {
    // The spans equal 90° times the divisions less two: 10 give 720°, 9 give 630°, 7 give 450°.
    // Eight, and any other count, get 540°.
    switch (divisions) {
        case 10: return 720.0f;
        case 9: return 630.0f;
        case 7: return 450.0f;
        default: return 540.0f;
    }
}

float CtfModel::CoherenceAxisTop() const {
    // Nine divisions, and ten through the default, come to 0.25 each; seven and eight come to 0.5
    // each.
    switch (divisions) {
        case 9: return 2.25f;
        case 8: return 4.0f;
        case 7: return 3.5f;
        default: return 2.5f;
    }
}

std::string CtfModel::CursorText() const {
    double f = 0, level = 0, diff = 0;
    int index = 0;
    if (!CursorValues(f, level, diff, index)) return {};
    auto fixed = [](double v, int decimals) { return plat::FormatFixed(v, decimals); };
    const bool showPhase = (channelMode & 1) != 0, showCoherence = (channelMode & 2) != 0;
    const bool linear = params.axisType == 0;
    std::string t;
    if (OctaveAxis()) {
        t = "Cursor:" + fixed(f, 1) + " Hz, " + fixed(level, 2) + " dB";
        // index is a band number on this path, so it may address only the smoothed arrays; the
        // fractional-octave band axis shows magnitude alone.
        if (params.axisType == kAxisSmoothing) {
            if (showPhase) t += ", " + fixed(smoothedPhase[index], 2) + kDegreeSign;
            if (showCoherence) t += ", Coh:" + fixed(smoothedCoherence[index], 2);
        }
        if (DifferenceShown()) t += ", Diff: " + fixed(diff, 2) + " dB";
        return t;
    }
    // Here index is a bin number, so the values come from the per-bin arrays.
    const std::string degrees = fixed(phase[index], 1) + kDegreeSign, coh = fixed(coherence[index], 2);
    const std::string magnitude = fixed(f, 1) + " Hz, " + fixed(level, 2) + " dB";
    if (showPhase && showCoherence)
        t = linear ? "Crs:" + magnitude + ", " + degrees + ", Coh:" + coh
                   : "Cursor:" + magnitude + ", " + degrees + ",Coh:" + coh;
    else if (showPhase)
        t = "Cursor:" + magnitude + ", " + degrees;
    else if (showCoherence)
        t = "Cursor:" + magnitude + ", Coh:" + coh;
    else
        t = "Cursor:" + magnitude;
    if (DifferenceShown()) t += (linear ? ", Diff: " : ", Diff:") + fixed(diff, 2) + " dB";
    return t;
}

std::string CtfModel::ExportContent(bool csv) const {
    std::string out;
    auto line = [&](std::string l) {
        if (csv) CsvLocalizeNumber(l);
        out += l;
        out += "\r\n";
    };
    auto fixed = [](double v, int decimals) { return plat::FormatFixed(v, decimals); };
    const bool showPhase = (channelMode & 1) != 0, showCoherence = (channelMode & 2) != 0;
    const int half = fftSize / 2;
    const std::string resolution = std::to_string(bands.bandsPerOctave), count = std::to_string(bands.count);

    if (params.axisType == kAxisBands) {
        line(csv ? "Octave Band, Response" : "Octave Band Response");
        line(csv ? "Resolution, 1/" + resolution + " octave" : "Resolution = 1/" + resolution + " octave");
        line(csv ? "Numpoints, " + count : "Numpoints = " + count);
        line(csv ? "Frequency(Hz), Magnitude(dB)" : "Frequency(Hz)   Magnitude(dB)");
        for (int i = 0; i < bands.count; ++i) line(fixed(bands.centres[i], 3) + ", " + fixed(bands.levels[i], 4));
        return out;
    }
    if (params.axisType == kAxisSmoothing) {
        std::string head = csv ? "Frequency(Hz), Magnitude(dB)" : "Frequency(Hz)   Magnitude(dB)";
        if (showPhase) head += ", Phase(deg)";
        // Each column of the CSV has its separator.
        if (showCoherence) head += csv ? ", Coherence" : "  Coherence";
        line(csv ? "Smoothed FR, Magnitude" : "Smoothed Frequency Response Magnitude");
        line(csv ? "Resolution, 1/" + resolution + " octave" : "Resolution = 1/" + resolution + " octave");
        line(csv ? "Numpoints, " + count : "Numpoints = " + count);
        line(head);
        for (int i = 0; i < bands.count; ++i) {
            std::string row = fixed(bands.centres[i], 3) + ", " + fixed(bands.levels[i], 4);
            if (showPhase) row += ", " + fixed(smoothedPhase[i], 4);
            if (showCoherence) row += ", " + fixed(smoothedCoherence[i], 4);
            line(row);
        }
        return out;
    }
    // The index is the channelMode value: 0 magnitude alone, 1 with phase, 2 with coherence, 3
    // with both. The rows append phase before coherence, so the headings must keep that order.
    static const char* const kTextHeads[4] = {
        "Frequency(Hz)   Magnitude(dB)", "Frequency(Hz)   Magnitude(dB)    Phase(deg)",
        "Frequency(Hz)   Magnitude(dB)    Coherence", "Frequency(Hz)   Magnitude(dB)    Phase(deg)        Coherence"};
    static const char* const kCsvHeads[4] = {
        "Frequency(Hz), Magnitude(dB)", "Frequency(Hz), Magnitude(dB), Phase(deg)",
        "Frequency(Hz), Magnitude(dB), Coherence", "Frequency(Hz), Magnitude(dB), Phase(deg), Coherence"};
    const int m = channelMode & 3;
    if (csv) {
        line("DFT FR, Magnitude");
        line("Numpoints, " + std::to_string(half));
        line("SamplingRate(Hz), " + fixed(sampleRate, 6));
        line(kCsvHeads[m]);
    } else {
        line("DFT Frequency Response Magnitude");
        line("Numpoints = " + std::to_string(half));
        line("SamplingRate = " + std::to_string(int(sampleRate)) + " Hz");
        line(kTextHeads[m]);
    }
    const char* sep = csv ? ", " : "\t ";
    // Unlike the base class export, both formats start at bin 0.
    for (int k = 0; k < half; ++k) {
        // The phase-only CSV gives the frequency four decimals.
        std::string row = fixed(double(k) * binWidth, csv && m == 1 ? 4 : 3) + sep + fixed(levels[k], 4);
        if (showPhase) row += sep + fixed(phase[k], 4);
        if (showCoherence) row += sep + fixed(coherence[k], 4);
        line(row);
    }
    return out;
}

bool CtfModel::MakeImpulseResponse(float* h, PirParams& p) const {
    if (!FillImpulseResponse(h, p, 2)) return false;
    // Zero delay between the channels at sample 300: the last 300 samples
    // (responses ahead of the reference) come first.
    const int n = fftSize;
    // No onset is searched for, so the delay between the channels is preserved. With 4096 points
    // the left turn is 3796: sample 0 lands at 300 and sample 3796 at 0. The modulo keeps the turn
    // within the buffer when a block is shorter than 300 samples.
    const int shift = kFrImpulseZero % n;
    std::rotate(h, h + (n - shift), h + n);
    return true;
}
