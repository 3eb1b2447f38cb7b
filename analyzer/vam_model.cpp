#include "analyzer/vam_model.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "dsp/fourier_math.h"
#include "dsp/levels.h"
#include "dsp/window.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "audio/fr_comp.h"
#include "shell/ui/graph_colors.h"
#include "shell/ui/graph_helpers.h"

namespace {

constexpr float kPowerFloor = 1e-24f;
constexpr int kAxisSmoothing = 2, kAxisBands = 3;
constexpr int kScalingFs = 0, kScalingPsd = 2;

bool FinitePositive(float v) { return std::isfinite(v) && v > 0.0f; }

// label followed by the value with 2 to 7 decimals, more the smaller it is.
std::string Adaptive(const char* label, double v) {
    int decimals = 7;
    if (v > 0.1)
        decimals = 2;
    else if (v > 0.01)
        decimals = 3;
    else if (v > 0.001)
        decimals = 4;
    else if (v > 0.0001)
        decimals = 5;
    else if (v > 0.00001)
        decimals = 6;
    return label + plat::FormatFixed(v, decimals);
}

// "%+6.1f".
std::string SignedLevel(double v) {
    std::string s = plat::FormatFixed(v, 1);
    if (s.empty() || s[0] != '-') s.insert(s.begin(), '+');
    if (s.size() < 6) s.insert(s.begin(), 6 - s.size(), ' ');
    return s;
}

const char* WeightingSuffix(int weighting) {
    switch (weighting) {
        case 1: return "(A)";
        case 2: return "(B)";
        case 3: return "(C)";
        default: return "";
    }
}

// Level reference of the dB (V, SPL) units, without PSD: the RMS of a
// full-scale peak (volts) less the microphone's sensitivity in the view's
// pressure unit, or the dBu reference without a microphone.
double VoltsReference(float volts, bool mic, float sensitivity, int pressureUnit, int voltageUnit) {
    double r = 20.0 * std::log10(double(volts)) + 3.0;
    if (mic)
        r -= pressureUnit == 0 ? 20.0 * std::log10(sensitivity * 0.00002) : 20.0 * std::log10(double(sensitivity));
    else if (voltageUnit == 1)
        r -= 20.0 * std::log10(0.775);
    return r;
}

}  // namespace

VamModel::VamModel(const VamViewParams& settings, CSpectrumOverlay* overlayRecord)
    : params(settings),
      overlay(overlayRecord),
      power(kVamMaxFftSize / 2, 0.0f),
      levels(kVamMaxFftSize / 2, 0.0f) {}

bool VamModel::ProcessBlock(const AnalyzerSetup& setup, const AcqInfo& acq, const GenParams& gen,
                            const float* left, const float* right, bool newData) {
    const int n = setup.fftLength;
    const float rate = float(acq.sampleRate);
    if (n < 4 || n > kVamMaxFftSize || (n & (n - 1)) != 0 || !FinitePositive(rate)) return false;
    if (resetRequest || setup.averagingType != averagingType || n != fftSize || rate != sampleRate) {
        averageCount = 1;
        resetRequest = 0;
    }
    averagingType = setup.averagingType;
    fftSize = n;
    sampleRate = rate;
    binWidth = rate / float(n);
    windowType = setup.windowType;

    micUsed = acq.inputChannel != acq.micChannel ? 0 : acq.micUsed;
    // A sensitivity, full scale or gain of 0 (or not a number) would give
    // infinite levels: the last usable value stays.
    if (FinitePositive(acq.micSensVPa)) micSensitivity = acq.micSensVPa;
    channel = acq.inputChannel == 0 ? 0 : 1;
    const float volts = channel == 0 ? acq.inFullScaleV / acq.extLeftGain : acq.in2FullScaleV / acq.extRightGain;
    if (FinitePositive(volts)) fullScaleVolts = volts;
    spectrum = channel == 0 ? left : right;

    if (!newData || spectrum == nullptr) return false;
    ++processedBlocks;
    AveragePower(spectrum);
    ComputeReadouts(gen);
    ComputeLevels();
    axisTypeComputed = params.freqAxisType;
    fractionComputed = params.frSmoothing;
    if (cursorLin >= n / 2) cursorLin = 0;
    if (cursorLog >= n / 2) cursorLog = 0;
    return true;
}

void VamModel::OnReset() {
    resetRequest = 1;
    averageCount = 1;
}

void VamModel::AveragePower(const float* packed) {
    if (fftSize < 4 || packed == nullptr) return;
    float* p = power.data();
    switch (averagingType) {
        case 1:
            SpecPowerAverage(averageCount, fftSize, packed, p, kPowerFloor);
            if (averageCount < INT_MAX) ++averageCount;
            break;
        case 2:
            if (averageCount == 1) {
                SpecPower(fftSize, packed, p, kPowerFloor);
                averageCount = 8;
            } else {
                SpecPowerAverage(averageCount, fftSize, packed, p, kPowerFloor);
            }
            break;
        case 3:
            SpecPowerPeakHold(averageCount, fftSize, packed, p, kPowerFloor);
            if (averageCount < INT_MAX) ++averageCount;
            break;
        default:
            SpecPower(fftSize, packed, p, kPowerFloor);
            break;
    }
}

float VamModel::LevelOffset() const {
    const bool rms = params.spectrumMode == kScalingPsd || params.freqAxisType == kAxisSmoothing ||
                     params.freqAxisType == kAxisBands;
    const float c = WinCorrection(windowType, rms ? 1 : 2);
    double r = 6.0;
    if (params.spectrumMode != kScalingFs) {
        r = VoltsReference(fullScaleVolts, micUsed != 0, micSensitivity, params.splUnits, params.levelUnits);
        if (params.spectrumMode == kScalingPsd && binWidth > 0) r -= 10.0 * std::log10(double(binWidth));
    }
    return float(20.0 * std::log10(double(c)) + r);
}

float VamModel::OverlayLevelOffset() const {
    if (overlay == nullptr || params.spectrumMode == kScalingFs) return 6.0f;
    double r = VoltsReference(overlay->levelFactor, overlay->micUsed == 1, overlay->micSensitivity, params.splUnits,
                              params.levelUnits);
    if (params.spectrumMode == kScalingPsd && overlay->binWidth > 0) r -= 10.0 * std::log10(double(overlay->binWidth));
    return float(r);
}

void VamModel::FillBands(FracOctaveBands& b, float rate, int size, const float* p, float offset) {
    b.logGrid = params.freqAxisType == kAxisSmoothing ? 1 : 0;
    b.filterShaped = params.filteredSmoothing;
    b.bandMean = params.spectrumMode == kScalingPsd ? 1 : 0;
    b.SetupSpectrum(params.frSmoothing, rate, size);
    b.BandPowerLevels(p, offset);
}

void VamModel::ComputeLevels() {
    if (overlay != nullptr && overlay->Exists()) ComputeOverlayLevels();
    if (fftSize < 4) return;
    const float offset = LevelOffset();
    if (params.freqAxisType == kAxisSmoothing || params.freqAxisType == kAxisBands) {
        FillBands(bands, sampleRate, fftSize, power.data(), offset);
        if (theFrComp.useComp) theFrComp.SubtractFromCurve(bands.centres, bands.levels, bands.count);
        if (bands.count > 0) {
            const auto [lo, hi] = std::minmax_element(bands.levels, bands.levels + bands.count);
            minLevel = *lo;
            maxLevel = *hi;
        }
        return;
    }
    const int half = fftSize / 2;
    const float* table = theFrComp.useComp ? SorvMicCompTableGet() : nullptr;
    for (int i = 1; i < half; ++i) {
        float l = float(offset + 10.0 * std::log10(double(power[i])));
        if (table != nullptr && l > -200.0f && l < 200.0f) l -= table[i];
        levels[i] = l;
    }
    const auto [lo, hi] = std::minmax_element(levels.begin() + 1, levels.begin() + half);
    minLevel = *lo;
    maxLevel = *hi;
}

void VamModel::ComputeOverlayLevels() {
    if (overlay == nullptr || !overlay->Exists()) return;
    CSpectrumOverlay& o = *overlay;
    const float offset = OverlayLevelOffset();
    if (params.freqAxisType == kAxisSmoothing || params.freqAxisType == kAxisBands) {
        FillBands(overlayBands, o.sampleRate, o.pointCount, o.power, offset);
        return;
    }
    float* curve = o.buffer.get();
    for (int i = 1; i < o.pointCount / 2; ++i)
        curve[i] = float(offset + 10.0 * std::log10(std::max(double(o.power[i]), 1e-30)));
}

void VamModel::ComputeReadouts(const GenParams& gen) {
    const int n = fftSize / 2;
    if (n < 2) return;
    const float w = binWidth;
    const float* P = power.data();
    const double total = SpecWeightedPower(P, n, w, params.stdWeighting);
    rmsLevel = total == 0.0 ? -200.0 : 10.0 * std::log10(total);
    thdnText.clear();
    thdText.clear();
    imdText.clear();
    const int distWeighting = params.distFrWeighted ? params.stdWeighting : 0;

    if (gen.spectrumGenType == kGenMultitone && params.showMultitoneDist) {
        const int count = std::clamp(int(gen.multitoneCount), 0, kMultitoneMaxFreqs);
        tdN = SpecTdn(P, n, w, distWeighting, count, gen.multitoneFreqs);
        thdnText = Adaptive("TD+N =", tdN) + "%";
        if (params.stdWeighting == 1) thdnText += " (A)";
    } else if (gen.spectrumGenType == kGenTwoSine) {
        float lower = 13000.0f, upper = 14000.0f;
        if (gen.twoSineType == 2) {
            lower = std::min(gen.twoSineFreq1, gen.twoSineFreq2);
            upper = std::max(gen.twoSineFreq1, gen.twoSineFreq2);
        } else if (gen.twoSineType == 1) {
            lower = 250.0f;
            upper = 8000.0f;
        }
        const double ratio = double(upper) / lower;
        const bool dfd = ratio < 2, smpte = !(ratio < 7);
        double a = 0, b = 0;
        if (dfd)
            imd = SpecImdDfd(P, n, w, lower, upper, a, b);
        else if (!smpte)
            imd = SpecImdSidebands(P, n, w, lower, upper);
        else
            imd = SpecImdSmpte(P, n, w, lower, upper, a, b);
        if (imd != 0 && params.showImd) imdText = Adaptive(smpte ? "SMPTE IMD =" : "IMD =", imd) + "%";
        if (params.showLowOrderImd && (dfd || smpte)) {
            imdText += "  " + Adaptive(smpte ? "MD2 =" : "DFD2 =", a) + "%";
            if (b != 0) imdText += "  " + Adaptive(smpte ? "MD3 =" : "DFD3 =", b) + "%";
        }
    } else {
        if (params.showThd) {
            thd = SpecThd(P, n, w, params.normalizeThdFullPower);
            thdText = Adaptive("THD =", thd) + "%";
        }
        if (params.showThdA) {
            thdN = SpecThdN(P, n, w, distWeighting, params.thdnLowFr);
            thdnText = Adaptive("THD+N =", thdN) + "%" + WeightingSuffix(params.stdWeighting);
        }
    }
}

std::string VamModel::FormatRmsText(double level) const {
    const double c = 20.0 * std::log10(double(WinCorrection(windowType, 1)));
    const char* suffix = WeightingSuffix(params.stdWeighting);
    if (params.spectrumMode == kScalingFs) return "RMS = " + SignedLevel(level + c + 6.0) + " dBFS" + suffix;
    const double v = level + c + VoltsReference(fullScaleVolts, micUsed != 0, micSensitivity, params.splUnits,
                                                params.levelUnits);
    const char* unit = micUsed ? (params.splUnits == 0 ? " dB re 20uPa" : " dB re 1Pa")
                               : (params.levelUnits == 1 ? " dBu" : " dBV");
    return "RMS = " + SignedLevel(v) + unit + suffix;
}

std::string VamModel::ChannelText() const {
    if (channel == 0)
        return averagingType == 2 ? "Left  Avg:Exp" : "Left  Avg:" + std::to_string(averageCount - 1);
    return averagingType == 2 ? "Right Avg:Exp" : "Right  Avg:" + std::to_string(averageCount - 1);
}

// ---- The graph's rules ------------------------------------------------------------

namespace {

constexpr float kTopLimit = 200.0f;
constexpr float kFreqMax = 100000.0f, kFreqMin = 0.1f;

// "%*.*f": fixed decimals, right-aligned in width characters.
std::string Padded(double v, int width, int decimals) {
    std::string s = plat::FormatFixed(v, decimals);
    if (int(s.size()) < width) s.insert(0, width - s.size(), ' ');
    return s;
}

int RoundToInt(double v) { return int(std::lround(std::clamp(v, -1e9, 1e9))); }

}  // namespace

float VamLinearGridStep(float low, float high) {
    double s = (double(high) - low) / 10.0;
    double unit = 0;
    if (s > 10000) unit = 10000;
    else if (s >= 1000) unit = 1000;
    else if (s >= 100) unit = 100;
    else if (s >= 10) unit = 10;
    else if (s >= 1) unit = 1;
    else if (s >= 0.1) unit = 0.1;
    else if (s >= 0.01) unit = 0.01;
    if (unit > 0) {
        // Whole units, with float noise (0.30000001 of 0.1) not counted as one more.
        const double n = std::ceil(s / unit - 1e-6);
        s = n * unit;
    }
    return float(s);
}

std::string VamLevelLabel(float level, float range) {
    return Padded(level, 6, range < 2.0f ? 2 : 1);
}

void VamModel::UpdateDivisions() {
    const float r = params.levelRange;
    auto in = [r](std::initializer_list<float> list) {
        for (float v : list)
            if (r == v) return true;
        return false;
    };
    if (in({120.0f, 80.0f, 40.0f, 12.0f, 8.0f, 4.0f, 1.2f, 0.8f, 0.4f})) divisions = 8;
    else if (in({90.0f, 45.0f, 9.0f, 0.9f})) divisions = 9;
    else if (in({140.0f, 70.0f, 35.0f, 14.0f, 7.0f, 3.5f, 1.4f, 0.7f, 0.35f})) divisions = 7;
    else divisions = 10;
    dbPerDivision = r / float(divisions);
}

float VamModel::FitTop() const {
    const float d = params.levelRange / float(divisions);
    const float top = params.levelTop;
    if (top > maxLevel && maxLevel >= top - d) return top;
    return RoundAxisMax(maxLevel, d);
}

void VamModel::FitGraphTop() {
    UpdateDivisions();
    float top = std::min(FitTop(), kTopLimit);
    const float range = params.levelRange;
    levelBottom = top - range;
    if (levelBottom < -kTopLimit) {
        levelBottom = -kTopLimit;
        top = range - kTopLimit;
    }
    params.levelTop = top;
    if (record) record->levelTop = top;
}

void VamModel::AutoFitTop() {
    if (processedBlocks == 2) {
        FitGraphTop();
        ++processedBlocks;
    } else {
        levelBottom = params.levelTop - params.levelRange;
    }
}

void VamModel::StepLevelTop(int direction) {
    UpdateDivisions();
    const float d = dbPerDivision;
    float step = d;
    if (d < 0.1f) step = 0.1f;
    else if (d > 1.0f && d < 5.0f) step = 1.0f;
    float& top = params.levelTop;
    if (direction < 0) {
        if (top < kTopLimit) top = RoundAxisMax(top + step, d);
    } else if (top - params.levelRange > -kTopLimit) {
        top = float(std::ceil(double(top - step) * 10.0) / 10.0);
    }
    levelBottom = top - params.levelRange;
}

void VamModel::StepLevelRange(int direction) {
    const float r = direction >= 0 ? StepDownDbRange(params.levelRange) : StepUpDbRange(params.levelRange);
    if (direction >= 0 ? r < 0.5f : r > 200.0f) return;
    params.levelRange = r;
    if (record) record->levelRange = r;
    UpdateDivisions();
    levelBottom = params.levelTop - r;
}

void VamModel::StepFreqLow(int direction) {
    float& low = params.freqLow;
    const float high = params.freqHigh;
    if (params.freqAxisType != 0) {
        float v;
        if (direction <= 0) {
            v = StepUpDecadeValue(low);
            if (v > high / 2) return;
        } else {
            v = StepDownDecadeValue(low);
        }
        if (v == low) return;
        low = v;
        if (record) record->freqLow = v;
        return;
    }
    if (direction <= 0) {
        const float v = low + (high - low) / 10;
        if (v > high - 1) return;
        low = v;
    } else {
        low = std::max(low - (high - low) / 10, kFreqMin);
    }
}

void VamModel::StepFreqHigh(int direction) {
    float& high = params.freqHigh;
    const float low = params.freqLow;
    if (params.freqAxisType == 0) {
        if (direction <= 0) {
            const float v = high + (high - low) / 10;
            if (v > kFreqMax) return;
            high = v;
        } else {
            const float v = high - (high - low) / 10;
            if (v < low + 1) return;
            high = v;
        }
        return;
    }
    float v;
    if (direction <= 0) {
        v = StepUpDecadeValue(high);
    } else {
        v = StepDownDecadeValue(high);
        if (v < 2 * low) return;
    }
    if (v == high) return;
    high = v;
    if (record) record->freqHigh = v;
}

void VamModel::PickPeakLinear(int x, const VamXMapping& map) {
    const int half = fftSize / 2;
    if (half < 2 || binWidth <= 0 || !map.pixelToWorld) return;
    auto bin = [&](double f) { return std::clamp(RoundToInt(f / binWidth), 1, half - 1); };
    const int b0 = bin(map.pixelToWorld(x)), lo = bin(map.pixelToWorld(x - 1)), hi = bin(map.pixelToWorld(x + 1));
    cursorLin = b0;
    if (lo < hi) cursorLin = int(std::max_element(levels.begin() + lo, levels.begin() + hi + 1) - levels.begin());
}

void VamModel::PickPeakLog(int x, const VamXMapping& map) {
    const int half = fftSize / 2;
    if (half < 2 || binWidth <= 0 || !map.pixelToWorld || !map.worldToPixel) return;
    double f = std::pow(10.0, map.pixelToWorld(x));
    f = std::clamp(f, double(binWidth), double(half - 1) * binWidth);
    f = std::clamp(f, double(params.freqLow), std::max(double(params.freqLow), double(params.freqHigh)));
    const int b = RoundToInt(f / binWidth);
    if (b <= 1) {
        cursorLog = 1;
        return;
    }
    if (b >= half - 1) {
        cursorLog = half - 1;
        return;
    }
    const int p = map.worldToPixel(std::log10(double(b) * binWidth));
    const double m = std::pow(10.0, map.pixelToWorld(p)), l = std::pow(10.0, map.pixelToWorld(p - 1)),
                 h = std::pow(10.0, map.pixelToWorld(p + 1));
    const int from = std::max(RoundToInt(std::sqrt(l * m) / binWidth), 1);
    const int to = std::min(RoundToInt(std::sqrt(m * h) / binWidth), half - 1);
    cursorLog = b;
    if (from <= to) cursorLog = int(std::max_element(levels.begin() + from, levels.begin() + to + 1) - levels.begin());
}

void VamModel::BinRange(int n, float rate, int& i0, int& i1) const {
    const float bw = n > 0 ? rate / float(n) : 0.0f;
    if (bw <= 0) {
        i0 = i1 = 0;
        return;
    }
    i0 = std::max(1, int(std::clamp(params.freqLow / bw, 0.0f, 1e9f)));
    if (params.freqHigh < rate / 2 - 2 * bw) i1 = int(std::clamp(params.freqHigh / bw, 0.0f, 1e9f));
    else i1 = n / 2 - 2;
    i1 = std::min(i1, n / 2);
}

bool VamModel::DifferenceShown(int differenceFlag) const {
    return differenceFlag != 0 && overlay != nullptr && overlay->Exists() && (overlay->kind == 0 || overlay->kind == 1) &&
           overlay->pointCount == fftSize && overlay->sampleRate == sampleRate;
}

std::string VamModel::AxisTitle() const {
    std::string t = params.spectrumMode == kScalingPsd ? "Spectral density " : "Spectrum magnitude ";
    if (params.spectrumMode == kScalingFs) t += "dBFS";
    else if (micUsed) t += params.splUnits == 1 ? "dB re 1Pa" : "dB re 20uPa";
    else t += params.levelUnits == 1 ? "dBu" : "dBV";
    if (params.spectrumMode == kScalingPsd) t += "/sqrt(Hz)";
    if (params.freqAxisType == kAxisSmoothing || params.freqAxisType == kAxisBands)
        t += " (1/" + std::to_string(params.frSmoothing) + " oct)";
    return t;
}

void VamModel::ApplyScaling(const VamViewParams& r, const GenParams& gen) {
    if (r.spectrumMode != params.spectrumMode) processedBlocks = 2;
    params.spectrumMode = r.spectrumMode;
    params.stdWeighting = r.stdWeighting;
    params.levelUnits = r.levelUnits;
    params.splUnits = r.splUnits;
    params.showRms = r.showRms;
    params.showThd = r.showThd;
    params.showThdA = r.showThdA;
    params.showImd = r.showImd;
    params.showLowOrderImd = r.showLowOrderImd;
    params.showMultitoneDist = r.showMultitoneDist;
    params.distFrWeighted = r.distFrWeighted;
    params.normalizeThdFullPower = r.normalizeThdFullPower;
    params.thdnLowFr = r.thdnLowFr;
    ComputeLevels();
    ComputeReadouts(gen);
}

std::string VamModel::ExportContent(bool csv) const {
    std::string out;
    auto line = [&](std::string l) {
        if (csv) CsvLocalizeNumber(l);
        out += l;
        out += "\r\n";
    };
    const char* sep = csv ? ", " : "\t";
    const bool perBin = params.freqAxisType != kAxisSmoothing && params.freqAxisType != kAxisBands;
    if (perBin) {
        const int half = fftSize / 2;
        if (csv) {
            line("DFT Spectrum,  -");
            line("Numpoints, " + std::to_string(half));
            line("SamplingRate(Hz), " + plat::FormatFixed(sampleRate, 6));
            line("DFTresolution(Hz), " + plat::FormatFixed(binWidth, 6));
            line("Frequency(Hz), Magnitude(dB)");
        } else {
            line("DFT Spectrum Magnitude Level");
            line("Numpoints = " + std::to_string(half));
            line("SamplingRate = " + std::to_string(int(sampleRate)) + " Hz");
            line("DFTresolution = " + plat::FormatFixed(binWidth, 6) + " Hz");
            line("Frequency(Hz)   Magnitude(dB)");
        }
        for (int i = 1; i < half; ++i)
            line(Padded(double(i) * binWidth, 9, 3) + sep + plat::FormatFixed(levels[std::size_t(i)], 6));
        return out;
    }
    const bool smoothing = params.freqAxisType == kAxisSmoothing;
    if (csv) {
        line(smoothing ? "Sweeped Octave, -" : "Octave Bands, -");
        line("Resolution, 1/" + std::to_string(bands.bandsPerOctave) + " octave");
        line("Numpoints, " + std::to_string(bands.count));
        line("Frequency(Hz), Magnitude(dB)");
    } else {
        line(smoothing ? "Sweeped Octave Level" : "Octave Band Level");
        line("Resolution = 1/" + std::to_string(bands.bandsPerOctave) + " octave");
        line("Numpoints = " + std::to_string(bands.count));
        line("Frequency(Hz)   Magnitude(dB)");
    }
    for (int i = 0; i < bands.count; ++i) line(Padded(bands.centres[i], 9, 3) + sep + plat::FormatFixed(bands.levels[i], 6));
    return out;
}

bool VamModel::ExportText(const std::filesystem::path& path) const {
    return plat::WriteFileAtomically(path, ExportContent(false));
}

bool VamModel::ExportCsv(const std::filesystem::path& path) const {
    return plat::WriteFileAtomically(path, ExportContent(true));
}
