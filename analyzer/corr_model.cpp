/*
 * Turns pairs of packed spectra into an averaged transfer function, and that into the level curve,
 * cursor readings, export text and an impulse response. A block is first checked and its settings
 * and calibration are taken; then it is averaged into `cross`, divided into `transfer` and
 * converted to dB in `levels` or, on the octave axes, in `bands`. The buffers keep their largest
 * size, so fftSize tells how much of them is valid, and averageCount carries the state of the
 * average from block to block. The graph and cursor methods work on the results of the last level
 * computation.
 */
#include "analyzer/corr_model.h"

#include "analyzer/rt_levels.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "audio/fr_comp.h"
#include "dsp/fft.h"
#include "dsp/fourier_math.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "shell/ui/graph_helpers.h"

namespace {

// The constructor sizes the buffers by this and TakeBlockSettings refuses longer blocks; together
// they keep the bin indices inside the vectors.
constexpr int kMaxFft = 131072;
constexpr float kReferenceFloor = 1e-20f;
constexpr int kAxisSmoothing = 2, kAxisBands = 3;
constexpr int kExponentialCount = 10;

// Gate for values that end up in a logarithm or a divisor: zero, negatives, infinity and NaN fail.
bool FinitePositive(double v) { return std::isfinite(v) && v > 0.0; }

// 20·log10 of the calibration, and with a microphone the pressure unit per
// volt: re 20 µPa per volt (0), per 2.83 V (1), re 1 Pa per volt (2).
float OffsetDb(double calibration, bool mic, double sensitivity, int units) {
    // With calibration 1 and a sensitivity of 0.01 V/Pa, unit 0 gives -20·log10(0.01·0.00002) =
    // +134.0 dB, unit 1 adds 20·log10(2.83) = 9.0 dB to that, and unit 2 gives +40.0 dB.
    // Calibration and sensitivity must be positive.
    double r = 20.0 * std::log10(calibration);
    if (!mic) return float(r);
    switch (units) {
        case 1: return float(r + 20.0 * std::log10(2.83) - 20.0 * std::log10(sensitivity * 0.00002));
        case 2: return float(r - 20.0 * std::log10(sensitivity));
        default: return float(r - 20.0 * std::log10(sensitivity * 0.00002));
    }
}

}  // namespace

// Allocating for the longest transform means a change of length needs no reallocation. fftSize
// stays 0 until a block is accepted, which is why methods such as ComputeLevels and ClampCursor
// return early below 4.
CorrModel::CorrModel(const FrViewParams& settings, CSpectrumOverlay* overlayRecord)
    : params(settings),
      overlay(overlayRecord),
      cross(kMaxFft, 0.0f),
      transfer(kMaxFft, 0.0f),
      levels(kMaxFft / 2, 0.0f) {}

CorrModel::~CorrModel() = default;

bool CorrModel::TakeBlockSettings(const AnalyzerSetup& setup, const AcqInfo& acq, int differenceSwitch) {
    const int n = setup.fftLength;
    const float rate = float(acq.sampleRate);
    // The test comes before the assignments, so a refused block changes nothing here. A power of
    // two shares no bit with its predecessor: 4096 & 4095 is 0, while 3000 & 2999 is 2992.
    if (n < 4 || n > kMaxFft || (n & (n - 1)) != 0 || !FinitePositive(rate)) return false;
    // An average cannot go on after a change of length or rate, because bin k then stands for
    // another frequency. The comparison needs the old values, so it precedes the assignments
    // below. A count of 1 marks the next block as the first of a new average.
    if (restart || setup.averagingType != averagingType || n != fftSize || rate != sampleRate) {
        averageCount = 1;
        restart = 0;
    }
    averagingType = setup.averagingType;
    fftSize = n;
    sampleRate = rate;
    binWidth = rate / float(n);
    acquisition = acq;
    micUsed = acq.micUsed != 0 ? 1 : 0;
    // A sensitivity of 0 (or not a number) would make every level infinite.
    if (FinitePositive(acq.micSensVPa)) micSensitivity = acq.micSensVPa;
    windowType = setup.windowType;
    showDifference = differenceSwitch;
    return true;
}

// The second test catches values that are positive as a double but not as a float: 1e-60 becomes
// 0, whose logarithm would be minus infinity.
void CorrModel::TakeCalibration(double value) {
    // A full scale or gain of 0 keeps the last usable factor.
    if (FinitePositive(value) && FinitePositive(float(value))) calibration = float(value);
}

bool CorrModel::ProcessBlock(const AnalyzerSetup& setup, const AcqInfo& acq, const float* input,
                             const float* reference, bool newData) {
    if (!TakeBlockSettings(setup, acq, setup.showDifferenceFr1)) return false;
    inputChannel = setup.inputChannel == 1 ? 1 : 0;
    const double fullScale = inputChannel == 1 ? acq.in2FullScaleV : acq.inFullScaleV;
    const double gain = inputChannel == 1 ? acq.extRightGain : acq.extLeftGain;
    // With 2 V input full scale, 1 V output full scale and gains of 1 the factor is 2, or +6.0 dB.
    // A zero in the divisor gives infinity or NaN, which TakeCalibration discards.
    TakeCalibration(fullScale / (double(acq.powerAmpGain) * acq.outFullScaleV * gain));

    // Settings and calibration are already taken at this point, even without new data, but the
    // levels are not recomputed.
    if (!newData || input == nullptr || reference == nullptr) return false;
    ++processedBlocks;
    AverageCrossSpectrum(reference, input);
    ComputeLevels();
    // A shorter transform can leave a cursor past the end: 4096 points have 2048 bins, so a cursor
    // at bin 5000 goes back to 0.
    if (cursorLin >= fftSize / 2) cursorLin = 0;
    if (cursorLog >= fftSize / 2) cursorLog = 0;
    return true;
}

// The old spectra and processedBlocks are kept, so the last response stays readable until the next
// block replaces it. Setting the count here lets ChannelText use the fresh value at once.
void CorrModel::OnReset() {
    restart = 1;
    averageCount = 1;
}

void CorrModel::AverageCrossSpectrum(const float* r, const float* x) {
    const int n = fftSize;
    if (n < 4 || r == nullptr || x == nullptr) return;
    float* s = cross.data();
    // Type 1 averages with a count that grows with each block. Type 2 writes the first block
    // outright and then holds the count at 10, so later blocks enter with a constant weight and
    // old ones fade. Other types keep just the newest block.
    switch (averagingType) {
        case 1:
            SpecCrossSpectrumAverage(averageCount, n, r, x, s);
            // The count stops at INT_MAX, since signed overflow is undefined behaviour.
            if (averageCount < INT_MAX) ++averageCount;
            break;
        case 2:
            if (averageCount == 1) {
                SpecCrossSpectrum(n, r, x, s);
                averageCount = kExponentialCount;
            } else {
                SpecCrossSpectrumAverage(averageCount, n, r, x, s);
            }
            break;
        default:
            SpecCrossSpectrum(n, r, x, s);
            break;
    }
    float* h = transfer.data();
    // The first two slots of the packed format belong to 0 Hz and half the sampling rate, not to a
    // complex bin, so they are cleared and the loop starts at 1.
    h[0] = h[1] = 0.0f;
    for (int k = 1; k < n / 2; ++k) {
        // The divisor is this block's reference power, not an average, which suits a reference
        // that repeats from block to block. With R = 3+4i and X = 6+8i the cross spectrum is 50,
        // the power 25 and H = 2. The floor keeps an empty reference bin from dividing by zero.
        const float p = std::max(r[2 * k] * r[2 * k] + r[2 * k + 1] * r[2 * k + 1], kReferenceFloor);
        h[2 * k] = s[2 * k] / p;
        h[2 * k + 1] = s[2 * k + 1] / p;
    }
}

float CorrModel::LevelOffset() const {
    return OffsetDb(calibration, micUsed != 0, micSensitivity, params.apLevelUnits);
}

float CorrModel::OverlayLevelOffset() const {
    if (overlay == nullptr) return 0.0f;
    // A stored reference that is not a positive number counts as 1.
    const double factor = FinitePositive(overlay->levelFactor) ? overlay->levelFactor : 1.0;
    const double sens = FinitePositive(overlay->micSensitivity) ? overlay->micSensitivity : 1.0;
    return OffsetDb(factor, overlay->micUsed != 0, sens, params.apLevelUnits);
}

void CorrModel::ComputeLevels() {
    if (fftSize < 4) return;
    // `levels` must be refilled from `transfer` before each conversion: ComputeMagnitudeLevels can
    // overwrite the power with dB in place, and a second run on the same data would take dB for
    // power.
    SpecPower(fftSize, transfer.data(), levels.data(), kReferenceFloor);
    if (overlay != nullptr && overlay->Exists()) ComputeOverlayLevels();
    ComputeMagnitudeLevels();
}

void CorrModel::ComputeMagnitudeLevels() {
    const float offset = LevelOffset();
    if (OctaveAxis()) {
        bands.logGrid = params.axisType == kAxisSmoothing ? 1 : 0;
        bands.SetupFr(params.smoothing, sampleRate, fftSize);
        bands.BandAverageLevels(levels.data(), offset);
        RtCompensateBands(bands, minLevel, maxLevel);
        return;
    }
    // Source and target are the same array, so from here on `levels` holds dB.
    RtBinLevels(levels.data(), levels.data(), fftSize, offset, minLevel, maxLevel);
}

void CorrModel::ComputeOverlayLevels() {
    if (overlay == nullptr || !overlay->Exists()) return;
    CSpectrumOverlay& o = *overlay;
    const float offset = OverlayLevelOffset();
    if (OctaveAxis()) {
        overlayBands.logGrid = params.axisType == kAxisSmoothing ? 1 : 0;
        // The overlay's own rate and length are used, so a response stored with another transform
        // size is still divided into bands by its own bins.
        overlayBands.SetupFr(params.smoothing, o.sampleRate, o.pointCount);
        overlayBands.BandAverageLevels(o.power, offset);
        return;
    }
    RtOverlayBinCurve(o, offset);
}

void CorrModel::SetAsOverlay() {
    if (overlay == nullptr || !HasResponse()) return;
    // OverlayLevelOffset reads these three stored values, so a later change of gain or microphone
    // moves the live curve but not the overlay.
    overlay->micUsed = micUsed;
    overlay->levelFactor = calibration;
    overlay->micSensitivity = micSensitivity;
    overlay->SetFromFft(transfer.data(), fftSize, sampleRate);
    ComputeLevels();
}

std::string CorrModel::ChannelText() const { return RtChannelText(inputChannel, averagingType, averageCount); }

std::string CorrModel::AxisTitle() const {
    std::string unit = "dB V/V";
    if (micUsed) {
        // The cases have to match those of OffsetDb, or the title would name a unit the levels are
        // not in.
        switch (params.apLevelUnits) {
            case 1: unit = "dB re 20uPa/2.83V"; break;
            case 2: unit = "dB re 1Pa/V"; break;
            default: unit = "dB re 20uPa/V"; break;
        }
    }
    std::string t = "FR Magnitude " + unit;
    if (OctaveAxis()) t += " (1/" + std::to_string(params.smoothing) + " oct)";
    return t;
}

// ---- The graph's rules ------------------------------------------------------------

void CorrModel::UpdateDivisions() {
    divisions = RtLevelDivisions(params.magnRange, true);
    dbPerDivision = params.magnRange / float(divisions);
}

float CorrModel::FitTop() const { return RtFitTop(params.magnTop, params.magnRange, divisions, maxLevel); }

void CorrModel::FitGraphTop() {
    // FitTop reads `divisions`, so the count has to be brought in line with the present range
    // first.
    UpdateDivisions();
    const float top = RtFitGraphTop(FitTop(), params.magnRange, levelBottom);
    params.magnTop = top;
    if (record) record->magnTop = top;
}

void CorrModel::AutoFitTop() {
    if (processedBlocks == 2 || autoFit) {
        FitGraphTop();
        autoFit = 0;
    } else {
        // Without a fit the top stays and the bottom is derived from it: a top of 0 dB and a range
        // of 80 dB give -80 dB.
        levelBottom = params.magnTop - params.magnRange;
    }
}

void CorrModel::StepLevelTop(int d) {
    UpdateDivisions();
    RtStepLevelTop(params.magnTop, params.magnRange, dbPerDivision, d);
    levelBottom = params.magnTop - params.magnRange;
}

void CorrModel::StepLevelRange(int d) {
    if (!RtStepLevelRange(params.magnRange, d)) return;
    if (record) record->magnRange = params.magnRange;
    // The division count depends on the range, so it is renewed after the step; the top stays and
    // the bottom moves.
    UpdateDivisions();
    levelBottom = params.magnTop - params.magnRange;
}

void CorrModel::StepFreqLow(int d) {
    // The step stands left of the && so that it runs even without a record; the record is written
    // only when the step returns true.
    if (RtStepFreqLow(params.freqLow, params.freqHigh, params.axisType, d) && record) record->freqLow = params.freqLow;
}

void CorrModel::StepFreqHigh(int d) {
    if (RtStepFreqHigh(params.freqHigh, params.freqLow, params.axisType, d) && record)
        record->freqHigh = params.freqHigh;
}

void CorrModel::PickPeakLinear(int x, const VamXMapping& map) {
    RtPickPeakLinear(cursorLin, x, map, levels.data(), fftSize, binWidth);
}

void CorrModel::PickPeakLog(int x, const VamXMapping& map) {
    RtPickPeakLog(cursorLog, x, map, levels.data(), fftSize, binWidth, params.freqLow, params.freqHigh);
}

void CorrModel::BinRange(int n, float rate, int& i0, int& i1) const {
    RtBinRange(n, rate, params.freqLow, params.freqHigh, i0, i1);
}

bool CorrModel::DifferenceShown() const { return RtDifferenceShown(showDifference, overlay, fftSize, sampleRate); }

void CorrModel::ClampCursor() {
    if (fftSize < 4) return;
    if (OctaveAxis()) {
        if (bands.count <= 0) return;
        const int sel = std::clamp(bands.selected, 0, bands.count - 1);
        bands.selected = sel;
        if (bands.centres[sel] < params.freqLow) bands.FindBand(params.freqLow);
        else if (bands.centres[sel] > params.freqHigh) bands.FindBand(params.freqHigh);
        return;
    }
    int i0 = 0, i1 = 0;
    BinRange(fftSize, sampleRate, i0, i1);
    if (i1 <= i0) return;
    int& c = params.axisType == 0 ? cursorLin : cursorLog;
    // i1 is exclusive: limits of 1 and 100 allow bins 1 to 99.
    c = std::clamp(c, i0, i1 - 1);
    // With 11.72 Hz bins and a low limit of 20 Hz, bin 1 lies below the limit; 20 / 11.72
    // truncates to 1, and adding 1 gives bin 2 at 23.4 Hz.
    if (params.axisType != 0 && float(c) * binWidth < params.freqLow)
        c = std::min(int(params.freqLow / binWidth) + 1, fftSize / 2 - 1);
}

bool CorrModel::CursorValues(double& f, double& level, double& diff, int& index) const {
    diff = 0;
    if (OctaveAxis()) {
        if (bands.count <= 0) return false;
        index = std::clamp(bands.selected, 0, bands.count - 1);
        f = bands.centres[index];
        level = bands.levels[index];
        if (index < overlayBands.count) diff = level - overlayBands.levels[index];
        return true;
    }
    // Before the first block fftSize / 2 - 1 is -1; the inner max raises it to 0, because
    // std::clamp needs an upper bound not below the lower one.
    index = std::clamp(params.axisType == 0 ? cursorLin : cursorLog, 0, std::max(fftSize / 2 - 1, 0));
    f = double(index) * binWidth;
    level = levels[index];
    if (overlay != nullptr && overlay->Exists() && index < overlay->pointCount / 2) diff = level - overlay->buffer[index];
    return true;
}

std::string CorrModel::CursorText() const {
    double f = 0, level = 0, diff = 0;
    int index = 0;
    if (!CursorValues(f, level, diff, index)) return {};
    std::string t = "Cursor: " + RtFixedWidth(f, 7, 1) + " Hz, " + plat::FormatFixed(level, 2) + " dB";
    if (DifferenceShown()) t += "      Diff: " + plat::FormatFixed(diff, 2) + " dB";
    return t;
}

// ---- Exports --------------------------------------------------------------------------

std::string CorrModel::ExportContent(bool csv) const {
    std::string out;
    // The line is taken by value so that CsvLocalizeNumber can work on a copy; headings pass
    // through it as well as rows.
    auto line = [&](std::string l) {
        if (csv) CsvLocalizeNumber(l);
        out += l;
        out += "\r\n";
    };
    // "%.3f, %.4f" in the CSV, "%9.2f\t %f" in the text.
    auto row = [&](double f, float level) {
        line(csv ? plat::FormatFixed(f, 3) + ", " + plat::FormatFixed(level, 4)
                 : RtFixedWidth(f, 9, 2) + "\t " + plat::FormatFixed(level, 6));
    };
    const std::string is = csv ? ", " : " = ";
    const int half = fftSize / 2;
    if (!OctaveAxis()) {
        line(csv ? "DFT, Frequency Response Magnitude" : "DFT Frequency Response Magnitude");
        // The count is of the half spectrum; the text's rows start at bin 1,
        // the CSV's at bin 0 (whose level is the 0 of the power array).
        line("Numpoints" + is + std::to_string(half));
        line(csv ? "SamplingRate(Hz), " + plat::FormatFixed(sampleRate, 6)
                 : "SamplingRate = " + std::to_string(int(sampleRate)) + " Hz");
        line(csv ? "Frequency(Hz), Magnitude(dB)" : "Frequency(Hz)   Magnitude(dB)");
        for (int k = csv ? 0 : 1; k < half; ++k) row(double(k) * binWidth, levels[k]);
        return out;
    }
    const bool smoothing = params.axisType == kAxisSmoothing;
    if (csv) line(smoothing ? "Smoothed Frequency Response, Magnitude" : "Octave Band, Magnitude");
    else line(smoothing ? "Smoothed Frequency Response Magnitude" : "Octave Band Response");
    line("Resolution" + is + "1/" + std::to_string(bands.bandsPerOctave) + " octave");
    line("Numpoints" + is + std::to_string(bands.count));
    line(csv ? "Frequency(Hz), Magnitude(dB)" : "Frequency(Hz)   Magnitude(dB)");
    for (int i = 0; i < bands.count; ++i) row(bands.centres[i], bands.levels[i]);
    return out;
}

bool CorrModel::ExportText(const std::filesystem::path& p) const {
    return plat::WriteFileAtomically(p, ExportContent(false));
}

bool CorrModel::ExportCsv(const std::filesystem::path& p) const {
    return plat::WriteFileAtomically(p, ExportContent(true));
}

// ---- Conversion to an impulse response ------------------------------------------------

bool CorrModel::HasResponse() const { return processedBlocks > 0 && fftSize >= 4; }

bool CorrModel::FillImpulseResponse(float* h, PirParams& p, int contentKind) const {
    if (!HasResponse() || h == nullptr) return false;
    const int n = fftSize;
    std::copy(transfer.begin(), transfer.begin() + n, h);
    // The mean is set to 0, and the slot for half the sampling rate borrows the real part of the
    // last bin, n/2 - 1. This happens in the caller's buffer, which must hold n floats, so
    // `transfer` stays intact for the next average.
    h[0] = 0.0f;
    h[1] = h[n - 2];
    FftRealInverse(h, n);
    // The calibration is applied here because `transfer` itself is uncalibrated; with calibration
    // 2 and 4096 points the factor is about 0.000488.
    const float c = calibration / float(n);
    for (int i = 0; i < n; ++i) h[i] *= c;
    p.sampleRateKhz = sampleRate / 1000.0f;
    p.sampleRate = int(sampleRate);
    p.sampleCount = n;
    p.micUsed = acquisition.micUsed;
    p.micSensVPa = acquisition.micSensVPa;
    p.contentKind = contentKind;
    p.measured = 0;
    p.averages = averageCount;
    p.filterDualIr = 0;
    p.excitation = acquisition.generatorType;
    return true;
}

bool CorrModel::MakeImpulseResponse(float* h, PirParams& p) const {
    if (!FillImpulseResponse(h, p, 1)) return false;
    // The onset goes to sample 300.
    const int n = fftSize;
    const int onset = FindOnset(h, n, 10.0f);
    // With 4096 points, an onset at 100 gives a shift of 200, and one at 1000 gives 4096 - 1000 +
    // 300 = 3396, which wraps round to 300. std::rotate turns left, so the right shift becomes a
    // left turn by n - shift. Blocks shorter than 300 samples put the onset at 300 modulo n.
    const int shift = onset <= kFrImpulseZero ? kFrImpulseZero - onset : n - onset + kFrImpulseZero;
    std::rotate(h, h + (n - shift % n) % n, h + n);
    return true;
}
