/*
 * Holds the numbers behind the DFT frequency response graph: it turns a packed spectrum into
 * magnitude, phase or group delay, keeps an axis for each, and formats labels, the cursor read-out
 * and exports. SetSpectrum sizes the arrays and UpdateSpectrum refills the data; both only mark
 * the curves as outdated. PrepareDrawing must run before anything reads the curves, as it computes
 * what the current quantity needs and then settles that axis. Axis fits wait as pending flags
 * until then, because they need fresh values. Several of the axis steps also write to the settings
 * record given to the constructor.
 */
#include "frwin/dft_fr_model.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "audio/fr_comp.h"
#include "frwin/fr_model.h"
#include "dsp/fourier_math.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/graph_axis.h"
#include "shell/ui/graph_colors.h"
#include "shell/ui/graph_helpers.h"

namespace {

constexpr float kPowerFloor = 1e-30f;
constexpr float kDegreesPerRadian = 57.29578f;

// printf's "%W.Df" in the C locale.
std::string Fixed(double value, int decimals, int width = 0) {
    std::string s = plat::FormatFixed(value, decimals);
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
    return s;
}

}  // namespace

// Without settings the members keep their initial values and later changes are stored nowhere.
// With them the pointer is kept and written through, so the record must outlive the model. The
// phase axis is not read here, since ComputePhase sets it.
DftFrModel::DftFrModel(FrViewParams* settings) : settings_(settings) {
    if (!settings) return;
    low = settings->freqLow;
    high = settings->freqHigh;
    magRange = settings->magnRange;
    magTop = settings->magnTop;
    gdRange = settings->gdRange;
    gdTop = settings->gdTop;
    magBottom = magTop - magRange;
    gdBottom = gdTop - gdRange;
    // A unit or display mode outside its range falls back to the first unit or to magnitude, so
    // the switches below get a known value.
    unit = settings->apLevelUnits >= 0 && settings->apLevelUnits <= 2 ? settings->apLevelUnits : 0;
    timeBandwidth = settings->timeBandwidth != 0;
    quantity = settings->displayMode >= 1 && settings->displayMode <= 4 ? settings->displayMode : kMagnitude;
}

// Fixes length, delay and level scale, and clears all curves. Fewer than 4 points count as no
// spectrum (n_ = 0), which the computing methods test; from 4 on, bins 1 to n/2 − 1 are never an
// empty range, as the fits require.
void DftFrModel::SetSpectrum(const float* packed, int n, float sampleRate, int gatedLength, float delay, bool withSpl,
                             float sensitivity) {
    n_ = n >= 4 ? n : 0;
    delayMs = delay;
    spl = withSpl;
    micSensVPa = sensitivity;
    spectrum.assign(static_cast<std::size_t>(n_), 0.0f);
    magnitude.assign(static_cast<std::size_t>(n_), 0.0f);
    phase.assign(static_cast<std::size_t>(n_ / 2 + 1), 0.0f);
    groupDelay.assign(static_cast<std::size_t>(n_), 0.0f);
    UpdateSpectrum(packed, sampleRate, gatedLength);
}

// Replaces the data at the length set by SetSpectrum, so `packed` must hold n_ values. A null
// pointer keeps the present spectrum but still takes the new rate and gate.
void DftFrModel::UpdateSpectrum(const float* packed, float sampleRate, int gatedLength) {
    fs_ = sampleRate;
    df_ = n_ > 0 ? fs_ / static_cast<float>(n_) : 0.0f;
    if (packed && n_ > 0) std::copy(packed, packed + n_, spectrum.begin());
    gated_ = gatedLength;
    // The lowest frequency that the gated piece can resolve, which comes to fs/gated: at 48000 Hz
    // with 480 gated samples of 16384 points it is 100 Hz, though the bins lie 2.93 Hz apart. A
    // gate of zero or of the full length gives one bin width.
    fTb_ = gated_ > 0 && gated_ < n_ ? df_ * static_cast<float>(n_) / static_cast<float>(gated_) : df_;
    recompute = true;
}

// The dB added to 10·log10 of a bin's power. The first part makes up for a spectrum scaled by 1/n:
// 16384 points give 84.3 dB. With a sensitivity of 0.01 V/Pa the units then add 134.0 dB (0),
// 143.0 dB (1) or 40 dB (2).
float FrLevelOffsetDb(int n, bool spl, int unit, float micSensVPa) {
    const float offset = 20.0f * std::log10(static_cast<float>(std::max(n, 1)));
    if (!spl) return offset;
    // A sensitivity that is not a positive number (a damaged file) counts as 1 V/Pa.
    const float s = std::isfinite(micSensVPa) && micSensVPa > 0.0f ? micSensVPa : 1.0f;
    switch (unit) {
        case 1:
            return offset + 20.0f * std::log10(2.83f) - 20.0f * std::log10(s * 0.00002f);
        case 2:
            return offset - 20.0f * std::log10(s);
        default:
            return offset - 20.0f * std::log10(s * 0.00002f);
    }
}

float DftFrModel::MagnitudeOffsetDb() const { return FrLevelOffsetDb(n_, spl, unit, micSensVPa); }

void DftFrModel::ComputeMagnitude() {
    if (n_ == 0) return;
    const int half = n_ / 2;
    const float offset = MagnitudeOffsetDb();
    SpecPower(n_, spectrum.data(), magnitude.data(), kPowerFloor);
    // Bin 0 is its own square, with no imaginary part. The floor keeps a zero from reaching the
    // logarithm: it gives −300 dB plus the offset instead of minus infinity.
    magnitude[0] = std::max(spectrum[0] * spectrum[0], kPowerFloor);
    for (int i = 0; i < half; ++i) magnitude[i] = offset + 10.0f * std::log10(magnitude[i]);
    if (compensation && compensation->useComp && compensation->Loaded()) {
        // The per-bin table leaves out the first and last bin; they are
        // compensated at their own frequencies.
        const float first = magnitude[0], last = magnitude[half - 1];
        compensation->MakeBinDb(magnitude.data(), n_, fs_);
        magnitude[0] = first - compensation->DbAt(0.0f);
        magnitude[half - 1] = last - compensation->DbAt(static_cast<float>(half - 1) * df_);
    }
    // The fit comes after the compensation, so that a pending one sees the final levels.
    SettleMagnitudeAxis();
}

// Gives degrees with the delay removed, and bin 0 set to zero. Each recompute also puts the phase
// axis back to 180 … −180, in the settings as well, so an earlier shift or zoom lasts only until
// the next one.
void DftFrModel::ComputePhase() {
    if (n_ == 0) return;
    SpecPhaseDelayRemoved(n_, spectrum.data(), phase.data(), fs_, delayMs);
    for (int i = 0; i < n_ / 2; ++i) phase[i] *= kDegreesPerRadian;
    phase[0] = 0.0f;
    phaseRange = 360.0f;
    phaseTop = 180.0f;
    phaseBottom = -180.0f;
    if (settings_) {
        settings_->phaseRange = 360.0f;
        settings_->phaseTop = 180.0f;
    }
}

void DftFrModel::ComputeGroupDelay() {
    if (n_ == 0) return;
    SpecGroupDelay(n_, fs_, spectrum.data(), groupDelay.data());
    // From seconds to milliseconds, less the delay: 0.0052 s with a delay of 5 ms leaves 0.2 ms.
    for (int i = 0; i < n_ / 2; ++i) groupDelay[i] = groupDelay[i] * 1000.0f - delayMs;
    SettleGroupDelayAxis();
}

// Moves the top to the rounded maximum and keeps the range. Bin 0 is left out, so a DC offset
// cannot set the axis, and a maximum that is not finite leaves the top where it was. The new top
// stays in the model and is not stored in the settings.
void DftFrModel::FitMagnitude() {
    UpdateDivisions();
    if (n_ > 0) {
        const float largest = *std::max_element(magnitude.begin() + 1, magnitude.begin() + n_ / 2);
        if (std::isfinite(largest)) magTop = RoundAxisMax(largest, DivisionSize());
    }
    magBottom = magTop - magRange;
}

void DftFrModel::FitPhase() {
    if (settings_) phaseRange = settings_->phaseRange;
    phaseTop = 180.0f;
    phaseBottom = 180.0f - phaseRange;
    if (settings_) settings_->phaseTop = 180.0f;
}

// Puts the top on a multiple of a tenth of the range, above the largest value from bin 1 on. With
// a range of 5 the step is 0.5: a maximum of 1.2 gives t = 1.7 and a top of 2.0; −3.2 gives t =
// −2.7 and a top of −3.0. The step added beforehand keeps floor above the maximum for negative
// values.
void DftFrModel::FitGroupDelay() {
    if (n_ > 0) {
        groupDelay[0] = 0.0f;
        const float m = *std::max_element(groupDelay.begin() + 1, groupDelay.begin() + n_ / 2);
        const float step = gdRange / 10.0f;
        const float t = m + step;
        if (std::isfinite(t) && step > 0.0f) gdTop = t > 0.0f ? step * std::ceil(t / step) : step * std::floor(t / step);
    }
    gdBottom = gdTop - gdRange;
    if (settings_) {
        settings_->gdRange = gdRange;
        settings_->gdTop = gdTop;
    }
}

void DftFrModel::Fit() {
    switch (quantity) {
        case kPhase:
            FitPhase();
            break;
        case kGroupDelay:
            FitGroupDelay();
            break;
        default:
            FitMagnitude();
            break;
    }
}

int DftFrModel::UpdateDivisions() {
    // Only dB axes have a division count that depends on the range, so this must run again after a
    // change of range or quantity.
    divisions = quantity == kMagnitude || quantity == kMagnitudeAndPhase ? DbAxisDivisions(magRange) : 10;
    return divisions;
}

// Brings curves and axis up to date, and is cheap when nothing has changed. A new delay forces a
// recompute whatever the quantity. The axis is settled in any case, since a pending fit or a
// changed top can come without new data.
void DftFrModel::PrepareDrawing(float storedDelayMs) {
    if (storedDelayMs != delayMs) {
        delayMs = storedDelayMs;
        recompute = true;
    }
    UpdateDivisions();
    if (recompute) {
        switch (quantity) {
            case kMagnitudeAndPhase:
                ComputeMagnitude();
                ComputePhase();
                break;
            case kPhase:
                ComputePhase();
                break;
            case kGroupDelay:
                ComputeGroupDelay();
                // The mouse picks group-delay bins by their magnitude.
                ComputeMagnitude();
                break;
            default:
                ComputeMagnitude();
                break;
        }
        recompute = false;
    }
    switch (quantity) {
        case kPhase:
            SettlePhaseAxis();
            break;
        case kGroupDelay:
            SettleGroupDelayAxis();
            break;
        default:
            SettleMagnitudeAxis();
            break;
    }
}

// The three Settle methods share one pattern: a pending fit is carried out once and its flag
// cleared, otherwise the bottom is derived again from top and range.
void DftFrModel::SettleMagnitudeAxis() {
    if (magnitudeFitPending) {
        FitMagnitude();
        magnitudeFitPending = false;
    } else {
        magBottom = magTop - magRange;
    }
}

void DftFrModel::SettlePhaseAxis() {
    if (phaseSetupPending) {
        FitPhase();
        phaseSetupPending = false;
    } else {
        phaseBottom = phaseTop - phaseRange;
    }
}

void DftFrModel::SettleGroupDelayAxis() {
    if (groupDelayFitPending) {
        FitGroupDelay();
        groupDelayFitPending = false;
    } else {
        gdBottom = gdTop - gdRange;
    }
}

int DftFrModel::FirstBin() const {
    if (df_ <= 0.0f) return 1;
    int s = std::max(static_cast<int>(low / df_), 1);
    if (timeBandwidth) s = std::max(s, static_cast<int>(fTb_ / df_));
    return s;
}

// ClampCursor treats this as one past the last bin. With 16384 points at 48000 Hz, a high limit of
// 20000 Hz gives 6826; a limit close to half the rate or above gives n/2 − 2 = 8190.
int DftFrModel::EndBin() const {
    if (df_ <= 0.0f) return 1;
    return fs_ / 2.0f - 2.0f * df_ > high ? static_cast<int>(high / df_) : n_ / 2 - 2;
}

int DftFrModel::PhaseOverlayFirstBin() const {
    if (df_ <= 0.0f) return 1;
    // One bin further than FirstBin, so the overlay starts inside the low limit: 7 (20.5 Hz)
    // instead of 6 for 20 Hz.
    int s = static_cast<int>(low / df_) + 1;
    if (timeBandwidth) s = std::max(s, static_cast<int>(fTb_ / df_));
    return s;
}

void DftFrModel::ClampCursor() {
    if (n_ == 0) return;
    // The lower limit is applied last, so it wins when the range is empty. The next line then
    // moves a cursor that still lies left of `low` one bin up, as from bin 6 to 7 for 20 Hz.
    cursor = std::max(FirstBin(), std::min(cursor, EndBin() - 1));
    if (low > static_cast<float>(cursor) * df_) cursor = static_cast<int>(low / df_) + 1;
}

// Phase counts by its distance from zero, so a strong negative value can be picked too; group
// delay is compared by magnitude.
float DftFrModel::ComparedValue(int bin) const {
    return quantity == kPhase ? std::fabs(phase[static_cast<std::size_t>(bin)]) : magnitude[static_cast<std::size_t>(bin)];
}

// Turns a position on the log10 frequency axis into a bin. Where many bins share one pixel column,
// the one with the largest compared value is taken, so that a click on a peak hits the peak.
int DftFrModel::PickCursor(double worldX, const std::function<int(double)>& columnOf,
                           const std::function<double(int)>& logFreqAt) const {
    if (n_ == 0 || df_ <= 0.0f) return cursor;
    const int last = n_ / 2 - 1;
    double f = std::pow(10.0, worldX);
    f = std::max(f, static_cast<double>(df_));
    if (f >= static_cast<double>(df_) * (n_ / 2)) f = static_cast<double>(df_) * last;
    f = std::min(std::max(f, static_cast<double>(low)), static_cast<double>(high));
    const int g = static_cast<int>(f / df_ + 0.5);
    if (g <= 1) return 1;
    if (g >= last) return last;
    const int column = columnOf(std::log10(static_cast<double>(g) * df_));
    const double fPrev = std::pow(10.0, logFreqAt(column - 1));
    const double fHere = std::pow(10.0, logFreqAt(column));
    const double fNext = std::pow(10.0, logFreqAt(column + 1));
    // The column's edges are geometric means, the midpoints on a log axis. Columns at 10000, 10050
    // and 10100 Hz reach from about 10025 to 10075 Hz, which is bins 3422 to 3439 at 2.93 Hz each.
    const int a = std::min(std::max(static_cast<int>(std::sqrt(fPrev * fHere) / df_ + 0.5), 1), last);
    const int b = std::min(static_cast<int>(std::sqrt(fHere * fNext) / df_ + 0.5), last);
    // At low frequencies a column is narrower than a bin, so the nearest bin is the answer.
    if (a >= b) return g;
    int best = a;
    for (int i = a + 1; i <= b; ++i)
        if (ComparedValue(i) > ComparedValue(best)) best = i;
    return best;
}

// A negative s moves the window up, any other down, by one division but at least 5 degrees. The
// range is kept and the window stops at 720 and −720; at the lower stop the top is derived from
// the bottom.
void DftFrModel::ShiftPhase(int s) {
    const float inc = std::max(phaseRange / static_cast<float>(divisions), 5.0f);
    if (s < 0) {
        phaseTop = std::min(phaseTop + inc, 720.0f);
        phaseBottom = phaseTop - phaseRange;
    } else {
        phaseTop -= inc;
        phaseBottom = phaseTop - phaseRange;
        if (phaseBottom < -720.0f) {
            phaseBottom = -720.0f;
            phaseTop = phaseRange - 720.0f;
        }
    }
    if (settings_) settings_->phaseTop = phaseTop;
}

void DftFrModel::ShiftGroupDelay(int s) {
    const float inc = std::max(gdRange / static_cast<float>(divisions), 0.00005f);
    if (s < 0) {
        // The limit is tested before the step, so the top can pass it by up to one step.
        if (gdTop < 20000.0f) gdTop += inc;
    } else if (gdTop - gdRange > -20000.0f) {
        gdTop -= inc;
    }
    gdBottom = gdTop - gdRange;
    if (settings_) settings_->gdTop = gdTop;
}

// A negative z widens the range, any other narrows it; the top stays and the bottom moves.
void DftFrModel::ZoomPhase(int z) {
    const float current = phaseTop - phaseBottom;
    phaseRange = z < 0 ? StepUpPhaseRange(current) : StepDownPhaseRange(current);
    phaseBottom = phaseTop - phaseRange;
    if (settings_) {
        settings_->phaseRange = phaseRange;
        settings_->phaseTop = phaseTop;
    }
}

void DftFrModel::ZoomGroupDelay(int z) {
    gdRange = z < 0 ? StepUp125Value(gdRange) : StepDown125Value(gdRange);
    gdBottom = gdTop - gdRange;
    if (settings_) settings_->gdRange = gdRange;
}

void DftFrModel::VerticalShift(int s) {
    if (quantity == kPhase) return ShiftPhase(s);
    if (quantity == kGroupDelay) return ShiftGroupDelay(s);
    // The dB axis is worked on as a copy, and only its top is taken back.
    DbAxis axis{magTop, magRange, divisions};
    DbAxisShift(axis, s);
    magTop = axis.top;
    magBottom = magTop - magRange;
}

void DftFrModel::VerticalZoom(int z) {
    if (quantity == kPhase) return ZoomPhase(z);
    if (quantity == kGroupDelay) return ZoomGroupDelay(z);
    DbAxis axis{magTop, magRange, divisions};
    // False leaves model and settings as they were. Otherwise the divisions follow the new range.
    if (!DbAxisZoom(axis, z)) return;
    magRange = axis.range;
    magBottom = magTop - magRange;
    UpdateDivisions();
    if (settings_) settings_->magnRange = magRange;
}

void DftFrModel::LowFrequencyStep(int d) {
    if (StepLowFrequency(low, high, d) && settings_) settings_->freqLow = low;
}

void DftFrModel::HighFrequencyStep(int d) {
    if (StepHighFrequency(low, high, d) && settings_) settings_->freqHigh = high;
}

std::string DftFrModel::Title() const {
    switch (quantity) {
        case kPhase:
            return "Phase (\xC2\xB0)";
        case kGroupDelay:
            return "Group delay (ms)";
        default:
            if (!spl) return "FR Magnitude dB V/V";
            if (unit == 1) return "FR Magnitude dB re 20uPa/2.83V";
            if (unit == 2) return "FR Magnitude dB re 1Pa/V";
            return "FR Magnitude dB re 20uPa/V";
    }
}

std::string DftFrModel::AxisLabel(float value) const {
    switch (quantity) {
        case kPhase:
            return Fixed(value, 1, 6);
        case kGroupDelay: {
            const float r = gdRange;
            // The finer the range, the more decimals, so that neighbouring labels differ: a range
            // of 5 ms has divisions of 0.5 ms and shows three.
            const int decimals = r < 0.1f ? 5 : r < 1.0f ? 4 : r < 10.0f ? 3 : r < 100.0f ? 2 : 1;
            return Fixed(value, decimals, 8);
        }
        default:
            return Fixed(value, magRange < 2.0f ? 2 : 1, 6);
    }
}

std::string DftFrModel::PhaseAxisLabel(float degrees) { return Fixed(degrees, 1, 6); }

std::string DftFrModel::ReadOut() const {
    // Without a spectrum the upper bound below would be −1, which std::clamp does not allow.
    if (n_ == 0) return {};
    const std::size_t c = static_cast<std::size_t>(std::clamp(cursor, 0, n_ / 2 - 1));
    std::string s = "Cursor: " + Fixed(static_cast<double>(cursor) * df_, 1, 7) + " Hz, ";
    switch (quantity) {
        case kPhase:
            return s + Fixed(phase[c], 1) + " deg";
        case kGroupDelay:
            return s + Fixed(groupDelay[c], 3) + " ms";
        default:
            return s + Fixed(magnitude[c], 2) + " dB";
    }
}

const std::vector<float>& DftFrModel::Shown() const {
    if (quantity == kPhase) return phase;
    if (quantity == kGroupDelay) return groupDelay;
    return magnitude;
}

float DftFrModel::Bottom() const {
    if (quantity == kPhase) return phaseBottom;
    if (quantity == kGroupDelay) return gdBottom;
    return magBottom;
}

float DftFrModel::Top() const {
    if (quantity == kPhase) return phaseTop;
    if (quantity == kGroupDelay) return gdTop;
    return magTop;
}

// Writes n/2 rows from the curves as they stand, so PrepareDrawing must have run for this
// quantity; frequencies are i·df, starting with 0 Hz.
std::string DftFrModel::TextExport() const {
    const int half = n_ / 2;
    std::string out = "DFT Frequency Response\r\n";
    out += "Numpoints = " + std::to_string(half) + "\r\nSamplingRate = " + std::to_string(static_cast<int>(fs_)) +
           " Hz\r\n";
    switch (quantity) {
        case kMagnitudeAndPhase:
            out += "Frequency(Hz)   Magnitude(dB)    Phase(deg)\r\n";
            break;
        case kPhase:
            out += "Frequency(Hz)     Phase(deg)\r\n";
            break;
        case kGroupDelay:
            out += "Frequency(Hz)   Group delay(ms)\r\n";
            break;
        default:
            out += "Frequency(Hz)   Magnitude(dB)\r\n";
            break;
    }
    for (int i = 0; i < half; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        out += Fixed(static_cast<double>(i) * df_, 3) + "\t ";
        switch (quantity) {
            case kMagnitudeAndPhase:
                out += Fixed(magnitude[k], 4) + "\t " + Fixed(phase[k], 4);
                break;
            case kPhase:
                out += Fixed(phase[k], 4);
                break;
            case kGroupDelay:
                out += FrFormatExp(groupDelay[k]);
                break;
            default:
                out += Fixed(magnitude[k], 4);
                break;
        }
        out += "\r\n";
    }
    return out;
}

std::string DftFrModel::CsvExport(int separatorChar) const {
    const int half = n_ / 2;
    std::string out;
    // Takes the line by value because CsvLocalizeNumber changes it in place. Headings go through
    // it as well as the rows.
    auto add = [&](std::string line) {
        CsvLocalizeNumber(line, separatorChar);
        out += line;
        out += "\r\n";
    };
    switch (quantity) {
        case kMagnitudeAndPhase:
            add("Frequency(Hz),  Magnitude(dB),   Phase(deg)");
            break;
        case kPhase:
            add("Frequency(Hz),    Phase(deg)");
            break;
        case kGroupDelay:
            add("Frequency(Hz),  Group delay(ms)");
            break;
        default:
            add("Frequency(Hz),  Magnitude(dB)");
            break;
    }
    for (int i = 0; i < half; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        const double f = static_cast<double>(i) * df_;
        switch (quantity) {
            case kMagnitudeAndPhase:
                add(Fixed(f, 3) + ", " + Fixed(magnitude[k], 4) + ", " + Fixed(phase[k], 4));
                break;
            case kPhase:
                add(Fixed(f, 3) + ", " + Fixed(phase[k], 4));
                break;
            case kGroupDelay:
                add(Fixed(f, 1, 8) + ",  " + FrFormatExp(groupDelay[k]));
                break;
            default:
                add(Fixed(f, 3) + ", " + Fixed(magnitude[k], 4));
                break;
        }
    }
    return out;
}

bool DftFrModel::ExportText(const std::filesystem::path& path) const {
    return plat::WriteFileAtomically(path, TextExport());
}

bool DftFrModel::ExportCsv(const std::filesystem::path& path) const {
    return plat::WriteFileAtomically(path, CsvExport(SorvDecimalSeparatorGet()));
}

// The combined plot falls through to the last case and so enables the same fields as magnitude
// alone.
DftFrParEnabled DftFrParFieldsFor(int quantity) {
    if (quantity == DftFrModel::kGroupDelay) return {false, false, true};
    if (quantity == DftFrModel::kPhase) return {false, true, false};
    return {true, false, false};
}

namespace {
// Converting NaN, infinity or a value beyond int is undefined in C++, so these are caught first:
// the first two become 0, the others are held to ±1e9. Fractions are dropped, 20.9 giving 20.
int TruncatedHz(float f) {
    if (!std::isfinite(f)) return 0;
    return static_cast<int>(std::clamp(f, -1e9f, 1e9f));
}
}  // namespace

// The magnitude top is passed in from the graph because fits and shifts change it in the model
// without storing it.
DftFrParValues DftFrParFromSettings(const FrViewParams& s, float graphMagTop) {
    DftFrParValues v;
    v.high = TruncatedHz(s.freqHigh);
    v.low = TruncatedHz(s.freqLow);
    v.magRange = s.magnRange;
    v.magTop = graphMagTop;
    v.timeBandwidth = s.timeBandwidth != 0;
    v.gdTop = s.gdTop;
    v.gdRange = s.gdRange;
    v.phaseTop = s.phaseTop;
    v.phaseRange = s.phaseRange;
    return v;
}

DftFrParValues DftFrParDefaults(const FrViewParams& d) { return DftFrParFromSettings(d, d.magnTop); }

void DftFrParViewAll(DftFrParValues& v, float binWidth, float sampleRate) {
    v.low = std::max(TruncatedHz(binWidth), 1);
    v.high = std::min(TruncatedHz(sampleRate / 2.0f - binWidth), 50000);
}

void DftFrParStore(const DftFrParValues& v, FrViewParams& s) {
    s.timeBandwidth = v.timeBandwidth ? 1 : 0;
    s.magnTop = v.magTop;
    s.magnRange = v.magRange;
    s.gdTop = v.gdTop;
    s.gdRange = v.gdRange;
    s.phaseTop = v.phaseTop;
    s.phaseRange = v.phaseRange;
    // An empty or reversed range is ignored and the previous pair stays; DftFrParApply uses the
    // same test, so settings and model agree.
    if (v.low < v.high) {
        s.freqLow = static_cast<float>(v.low);
        s.freqHigh = static_cast<float>(v.high);
    }
}

// Carries the dialog's values into the model, where DftFrParStore writes the settings. Each bottom
// is derived at once from top and range.
void DftFrParApply(const DftFrParValues& v, DftFrModel& m) {
    m.magTop = v.magTop;
    m.magRange = v.magRange;
    m.magBottom = v.magTop - v.magRange;
    m.phaseTop = v.phaseTop;
    m.phaseRange = v.phaseRange;
    m.phaseBottom = v.phaseTop - v.phaseRange;
    m.gdTop = v.gdTop;
    m.gdRange = v.gdRange;
    m.gdBottom = v.gdTop - v.gdRange;
    if (v.low < v.high) {
        m.low = static_cast<float>(v.low);
        m.high = static_cast<float>(v.high);
    }
    m.timeBandwidth = v.timeBandwidth;
    // Comes after magRange is set, since the number of dB divisions depends on it.
    m.UpdateDivisions();
}
