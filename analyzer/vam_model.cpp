/*
 * Turns packed spectra into a power array and derives from it what is displayed and exported.
 * ProcessBlock takes over the block's setup, averages the power, then computes the read-outs and
 * the levels. The power array holds no units: references, window correction and PSD scaling are
 * added as one dB offset when levels are computed, so a changed setting needs only a
 * recomputation, not a new block. The axis type decides whether the results land in levels or in
 * bands, and the fitting, cursor and export methods work on the last computed ones.
 */
#include "analyzer/vam_model.h"

#include "analyzer/rt_levels.h"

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

// Floor handed to every averaging routine; as a level it is 10·log10(1e-24) = -240 dB.
constexpr float kPowerFloor = 1e-24f;
constexpr int kAxisSmoothing = 2, kAxisBands = 3;
constexpr int kScalingFs = 0, kScalingPsd = 2;

bool FinitePositive(float v) { return std::isfinite(v) && v > 0.0f; }

// label followed by the value with 2 to 7 decimals, more the smaller it is.
std::string Adaptive(const char* label, double v) {
    // The comparisons are strict: 0.05 gets 3 decimals (0.050), and exactly 0.1 also gets 3, not
    // 2. Zero passes none of them and is shown with 7.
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
    // The sign goes in before the padding, so the blanks stand in front of it: 12.5 becomes "
    // +12.5" and -3 becomes "  -3.0". A longer text such as -200.0 already fills the six places
    // and stays as it is.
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
    // With 1 V and dBV this gives 3 dB, against the 6 dB used for dBFS, so a full-scale sine that
    // reads 0 dBFS reads -3 dBV, its RMS value. Subtracting the logarithm of 0.775 adds about 2.2
    // dB for dBu. With a microphone the voltage unit is ignored, and levels re 20 uPa come out
    // about 94 dB above those re 1 Pa.
    double r = 20.0 * std::log10(double(volts)) + 3.0;
    if (mic)
        r -= pressureUnit == 0 ? 20.0 * std::log10(sensitivity * 0.00002) : 20.0 * std::log10(double(sensitivity));
    else if (voltageUnit == 1)
        r -= 20.0 * std::log10(0.775);
    return r;
}

}  // namespace

// Both arrays get their largest size here and ProcessBlock does not resize them; its upper limit
// on the FFT size is what keeps n/2 values within them.
VamModel::VamModel(const VamViewParams& settings, CSpectrumOverlay* overlayRecord)
    : params(settings),
      overlay(overlayRecord),
      power(kVamMaxFftSize / 2, 0.0f),
      levels(kVamMaxFftSize / 2, 0.0f) {}

bool VamModel::ProcessBlock(const AnalyzerSetup& setup, const AcqInfo& acq, const GenParams& gen,
                            const float* left, const float* right, bool newData) {
    const int n = setup.fftLength;
    const float rate = float(acq.sampleRate);
    // A power of two has a single bit set, so 1024 & 1023 is 0 while 1000 & 999 is not. A refused
    // block returns before any member changes, so a pending reset request survives it.
    if (n < 4 || n > kVamMaxFftSize || (n & (n - 1)) != 0 || !FinitePositive(rate)) return false;
    // The comparison needs the values of the previous block, so it has to come before the members
    // are overwritten below.
    if (resetRequest || setup.averagingType != averagingType || n != fftSize || rate != sampleRate) {
        averageCount = 1;
        resetRequest = 0;
    }
    averagingType = setup.averagingType;
    fftSize = n;
    sampleRate = rate;
    binWidth = rate / float(n);
    windowType = setup.windowType;

    // The microphone counts only when the analysed channel is the one it is connected to;
    // otherwise levels are in volts units.
    micUsed = acq.inputChannel != acq.micChannel ? 0 : acq.micUsed;
    // A sensitivity, full scale or gain of 0 (or not a number) would give
    // infinite levels: the last usable value stays.
    if (FinitePositive(acq.micSensVPa)) micSensitivity = acq.micSensVPa;
    channel = acq.inputChannel == 0 ? 0 : 1;
    // Dividing by the external gain refers full scale to the input ahead of it: 1 V with a gain of
    // 10 gives 0.1 V. A zero gain gives a non-finite value, which the next line rejects.
    const float volts = channel == 0 ? acq.inFullScaleV / acq.extLeftGain : acq.in2FullScaleV / acq.extRightGain;
    if (FinitePositive(volts)) fullScaleVolts = volts;
    // Only the pointer is kept, so it is valid no longer than the caller's buffer.
    spectrum = channel == 0 ? left : right;

    // The setup above is taken over even without new data. A reset consumed by such a call is not
    // lost, because averageCount stays 1 until a spectrum is averaged.
    if (!newData || spectrum == nullptr) return false;
    ++processedBlocks;
    // Averaging must come first, since both the read-outs and the levels are computed from the
    // power array.
    AveragePower(spectrum);
    ComputeReadouts(gen);
    ComputeLevelsForNewSpectrum();
    return true;
}

void VamModel::ComputeLevelsForNewSpectrum() {
    ComputeLevels();
    axisTypeComputed = params.freqAxisType;
    fractionComputed = params.frSmoothing;
    // After a change from 4096 to 1024 points, a cursor on bin 600 would lie beyond the 512 bins
    // in use, so it returns to 0.
    if (cursorLin >= fftSize / 2) cursorLin = 0;
    if (cursorLog >= fftSize / 2) cursorLog = 0;
}

void VamModel::OnReset() {
    resetRequest = 1;
    averageCount = 1;
}

void VamModel::AveragePower(const float* packed) {
    if (fftSize < 4 || packed == nullptr) return;
    float* p = power.data();
    // Type 1 passes a count that grows with each block and stops at INT_MAX, where another
    // increment would overflow. Type 2 stores the first spectrum as it is and then keeps the count
    // at 8, so later blocks all enter with the same count. Type 3 holds peaks and also counts its
    // blocks. Other types replace the power with each block.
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
    // PSD and the two band axes take window correction 1, which FormatRmsText also uses; plain bin
    // levels take correction 2.
    const bool rms = params.spectrumMode == kScalingPsd || params.freqAxisType == kAxisSmoothing ||
                     params.freqAxisType == kAxisBands;
    const float c = WinCorrection(windowType, rms ? 1 : 2);
    double r = 6.0;
    if (params.spectrumMode != kScalingFs) {
        r = VoltsReference(fullScaleVolts, micUsed != 0, micSensitivity, params.splUnits, params.levelUnits);
        // Dividing power by the bin width makes it a density per hertz: 48000 Hz over 4096 points
        // gives 11.72 Hz bins, so 10.69 dB are subtracted.
        if (params.spectrumMode == kScalingPsd && binWidth > 0) r -= 10.0 * std::log10(double(binWidth));
    }
    return float(20.0 * std::log10(double(c)) + r);
}

float VamModel::OverlayLevelOffset() const {
    // No window term appears here, unlike in LevelOffset, because SetAsOverlay hands the
    // correction to SetFromPower when the overlay is stored.
    if (overlay == nullptr || params.spectrumMode == kScalingFs) return 6.0f;
    double r = VoltsReference(overlay->levelFactor, overlay->micUsed == 1, overlay->micSensitivity, params.splUnits,
                              params.levelUnits);
    if (params.spectrumMode == kScalingPsd && overlay->binWidth > 0) r -= 10.0 * std::log10(double(overlay->binWidth));
    return float(r);
}

// The live spectrum and the overlay both pass through here, so they share the fraction, the grid
// and the band mode; only rate, size, power and offset differ.
void VamModel::FillBands(FracOctaveBands& b, float rate, int size, const float* p, float offset) {
    b.logGrid = params.freqAxisType == kAxisSmoothing ? 1 : 0;
    b.filterShaped = params.filteredSmoothing;
    b.bandMean = params.spectrumMode == kScalingPsd ? 1 : 0;
    b.SetupSpectrum(params.frSmoothing, rate, size);
    b.BandPowerLevels(p, offset);
}

void VamModel::ComputeLevels() {
    // The overlay comes before the size check so that its curve follows the settings even while
    // there is no live spectrum.
    if (overlay != nullptr && overlay->Exists()) ComputeOverlayLevels();
    if (fftSize < 4) return;
    const float offset = LevelOffset();
    // On these axes the results go to bands and the method returns early, leaving the levels array
    // with its earlier content.
    if (params.freqAxisType == kAxisSmoothing || params.freqAxisType == kAxisBands) {
        FillBands(bands, sampleRate, fftSize, power.data(), offset);
        RtCompensateBands(bands, minLevel, maxLevel);
        return;
    }
    RtBinLevels(power.data(), levels.data(), fftSize, offset, minLevel, maxLevel);
}

void VamModel::ComputeOverlayLevels() {
    if (overlay == nullptr || !overlay->Exists()) return;
    CSpectrumOverlay& o = *overlay;
    const float offset = OverlayLevelOffset();
    if (params.freqAxisType == kAxisSmoothing || params.freqAxisType == kAxisBands) {
        FillBands(overlayBands, o.sampleRate, o.pointCount, o.power, offset);
        return;
    }
    RtOverlayBinCurve(o, offset);
}

void VamModel::ComputeReadouts(const GenParams& gen) {
    const int n = fftSize / 2;
    if (n < 2) return;
    const float w = binWidth;
    const float* P = power.data();
    const double total = SpecWeightedPower(P, n, w, params.stdWeighting);
    // The logarithm of 0 would be minus infinity, so silence is given as -200. The stored value
    // has neither window correction nor reference; FormatRmsText adds them.
    rmsLevel = total == 0.0 ? -200.0 : 10.0 * std::log10(total);
    // All three texts are emptied because only one of the branches below runs, and the texts of a
    // previous signal would otherwise stay visible.
    thdnText.clear();
    thdText.clear();
    imdText.clear();
    const int distWeighting = params.distFrWeighted ? params.stdWeighting : 0;

    // A multitone signal with its switch off does not stop here: it falls through to the THD
    // branch at the end.
    if (gen.spectrumGenType == kGenMultitone && params.showMultitoneDist) {
        // The count comes with the generator settings and is limited to the size of the frequency
        // list before it is used.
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
        // The frequency ratio picks the method: 14000/13000 = 1.08 is a difference-frequency pair,
        // 8000/250 = 32 is SMPTE, and 3000/1000 = 3 uses the sidebands, which have no low-order
        // products. Written as !(ratio < 7), the SMPTE test also takes the undefined ratio of two
        // zero frequencies.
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
    // The level is a total over the spectrum, so no bin-width term is applied, even when the curve
    // is shown as PSD. With a correction factor of 1, a total of -6 dB reads +0.0 dBFS.
    const double c = 20.0 * std::log10(double(WinCorrection(windowType, 1)));
    const char* suffix = WeightingSuffix(params.stdWeighting);
    if (params.spectrumMode == kScalingFs) return "RMS = " + SignedLevel(level + c + 6.0) + " dBFS" + suffix;
    const double v = level + c + VoltsReference(fullScaleVolts, micUsed != 0, micSensitivity, params.splUnits,
                                                params.levelUnits);
    const char* unit = micUsed ? (params.splUnits == 0 ? " dB re 20uPa" : " dB re 1Pa")
                               : (params.levelUnits == 1 ? " dBu" : " dBV");
    return "RMS = " + SignedLevel(v) + unit + suffix;
}

std::string VamModel::ChannelText() const { return RtChannelText(channel, averagingType, averageCount); }

// ---- The graph's rules ------------------------------------------------------------

void VamModel::UpdateDivisions() {
    divisions = RtLevelDivisions(params.levelRange, true);
    dbPerDivision = params.levelRange / float(divisions);
}

float VamModel::FitTop() const { return RtFitTop(params.levelTop, params.levelRange, divisions, maxLevel); }

void VamModel::FitGraphTop() {
    // FitTop works with the division count, so it must match the present range first.
    UpdateDivisions();
    const float top = RtFitGraphTop(FitTop(), params.levelRange, levelBottom);
    params.levelTop = top;
    if (record) record->levelTop = top;
}

void VamModel::AutoFitTop() {
    // Raising the count past 2 keeps the next paint from fitting again and overriding a top the
    // user has since stepped. ApplyScaling sets it back to 2 to ask for another fit.
    if (processedBlocks == 2) {
        FitGraphTop();
        ++processedBlocks;
    } else {
        levelBottom = params.levelTop - params.levelRange;
    }
}

void VamModel::StepLevelTop(int direction) {
    // The step routine receives dbPerDivision, which has to belong to the present range: 140 dB in
    // 10 divisions gives 14 dB.
    UpdateDivisions();
    RtStepLevelTop(params.levelTop, params.levelRange, dbPerDivision, direction);
    levelBottom = params.levelTop - params.levelRange;
}

void VamModel::StepLevelRange(int direction) {
    // When the step reports no change, the record, the divisions and the bottom are left alone.
    if (!RtStepLevelRange(params.levelRange, direction)) return;
    if (record) record->levelRange = params.levelRange;
    UpdateDivisions();
    levelBottom = params.levelTop - params.levelRange;
}

void VamModel::StepFreqLow(int direction) {
    // The record is written only after a step that took effect, and only when one is attached.
    if (RtStepFreqLow(params.freqLow, params.freqHigh, params.freqAxisType, direction) && record)
        record->freqLow = params.freqLow;
}

void VamModel::StepFreqHigh(int direction) {
    if (RtStepFreqHigh(params.freqHigh, params.freqLow, params.freqAxisType, direction) && record)
        record->freqHigh = params.freqHigh;
}

void VamModel::PickPeakLinear(int x, const VamXMapping& map) {
    RtPickPeakLinear(cursorLin, x, map, levels.data(), fftSize, binWidth);
}

void VamModel::PickPeakLog(int x, const VamXMapping& map) {
    RtPickPeakLog(cursorLog, x, map, levels.data(), fftSize, binWidth, params.freqLow, params.freqHigh);
}

void VamModel::BinRange(int n, float rate, int& i0, int& i1) const {
    RtBinRange(n, rate, params.freqLow, params.freqHigh, i0, i1);
}

bool VamModel::DifferenceShown(int differenceFlag) const {
    return RtDifferenceShown(differenceFlag, overlay, fftSize, sampleRate);
}

std::string VamModel::AxisTitle() const {
    std::string t = params.spectrumMode == kScalingPsd ? "Spectral density " : "Spectrum magnitude ";
    // The full-scale test comes first because dBFS depends on neither the microphone nor the
    // chosen units, the same precedence as in LevelOffset.
    if (params.spectrumMode == kScalingFs) t += "dBFS";
    else if (micUsed) t += params.splUnits == 1 ? "dB re 1Pa" : "dB re 20uPa";
    else t += params.levelUnits == 1 ? "dBu" : "dBV";
    if (params.spectrumMode == kScalingPsd) t += "/sqrt(Hz)";
    if (params.freqAxisType == kAxisSmoothing || params.freqAxisType == kAxisBands)
        t += " (1/" + std::to_string(params.frSmoothing) + " oct)";
    return t;
}

void VamModel::ApplyScaling(const VamViewParams& r, const GenParams& gen) {
    // This has to be compared before the next line overwrites the old scaling. Axis type, limits
    // and level range are not copied from the record.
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
    // Both calls work on the power already held, so the change shows without a new block. Before
    // the first block they leave the live spectrum's results untouched, because the FFT size is
    // still 0.
    ComputeLevels();
    ComputeReadouts(gen);
}

bool VamModel::SetAsOverlay() {
    if (overlay == nullptr || fftSize < 4) return false;
    CSpectrumOverlay& o = *overlay;
    // The references are stored with the power so that OverlayLevelOffset can still convert it
    // after the live input's gain or microphone has changed.
    o.micUsed = micUsed;
    o.micSensitivity = micSensitivity;
    o.levelFactor = fullScaleVolts;
    const bool rms = params.spectrumMode == kScalingPsd || params.freqAxisType >= kAxisSmoothing;
    o.SetFromPower(power.data(), fftSize, sampleRate, WinCorrection(windowType, rms ? 1 : 2));
    // Computes the curve of the new overlay, which ComputeLevels does along with the live one.
    ComputeLevels();
    return true;
}

std::string VamModel::ExportContent(bool csv) const {
    std::string out;
    // The line is taken by value because the CSV number conversion alters it in place.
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
        // Starts at bin 1 because levels holds no value for bin 0.
        for (int i = 1; i < half; ++i)
            line(RtFixedWidth(double(i) * binWidth, 9, 3) + sep + plat::FormatFixed(levels[std::size_t(i)], 6));
        return out;
    }
    // The axis type is read now, but bands holds the result of the last ComputeLevels, so levels
    // have to be recomputed after an axis change before exporting.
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
    for (int i = 0; i < bands.count; ++i) line(RtFixedWidth(bands.centres[i], 9, 3) + sep + plat::FormatFixed(bands.levels[i], 6));
    return out;
}

bool VamModel::ExportText(const std::filesystem::path& path) const {
    // The complete text is built in memory first and handed over in one write.
    return plat::WriteFileAtomically(path, ExportContent(false));
}

bool VamModel::ExportCsv(const std::filesystem::path& path) const {
    return plat::WriteFileAtomically(path, ExportContent(true));
}
