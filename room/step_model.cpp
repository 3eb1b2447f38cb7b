/*
 * Integrates an impulse response into a step response and manages its display, cursor texts and
 * export. SetData comes first: it fills the samples and scales and sets up the navigation object,
 * which holds the view state that the zoom, scroll, gain and offset methods change. The zoom is
 * taken from the shared analysis parameters on loading and goes back there only through StoreZoom.
 */
#include "room/step_model.h"

#include <algorithm>
#include <cmath>

#include "platform/files.h"
#include "platform/numbers.h"
#include "room/decay.h"
#include "shell/core/acq_record.h"
#include "shell/core/sorv_records.h"

void StepModel::SetData(const PirParams& header, const float* samples) {
    // Null samples or an unusable header give an empty step, and the rest of the setup still runs
    // with n = 0.
    const int n = samples && PirHeaderUsable(header) ? header.sampleCount : 0;
    sampleRate = header.sampleRate;
    fullScale = 1.0f;
    step.assign(std::size_t(n), 0.0f);
    float sum = 0.0f, best = 0.0f;
    peakIndex = 0;
    for (int i = 0; i < n; ++i) {
        // The step is the running sum: samples 1, −3, 0.5 give 1, −2, −1.5, with the peak of 2 at
        // index 1. The strict comparison keeps the first of equal peaks.
        sum += samples[i];
        step[std::size_t(i)] = sum;
        if (std::fabs(sum) > best) {
            best = std::fabs(sum);
            peakIndex = i;
        }
    }
    // The floor keeps the peak, and the volts per unit derived from it, above zero for a silent or
    // empty response.
    peak = std::max(best, 0.0625f);
    voltsPerUnit = std::fabs(peak / 32768.0f);
    msPerSample = sampleRate > 0 ? 1000.0f / float(sampleRate) : 0.0f;
    // The navigation's own rules give cursor 0, no marker, gain 512, offset 0.
    nav.Load(step.data(), n, true, kOnLoadCursorZero);
    // The trace is drawn at volts per unit times the gain per pixel.
    nav.peak = peak;
    nav.peakNorm = voltsPerUnit;
    // The view opens 300 samples before the peak, so a peak at 5000 in 65536 samples starts it at
    // 4700. A peak within the first 300 or the last 1000 samples starts it at 0.
    nav.first = peakIndex > 300 && peakIndex < n - 1000 ? peakIndex - 300 : 0;
    const PirAnalysisParams& a = *SorvPirAnalysisParamsGet();
    nav.samplesPerPixel = std::max(a.stepZoomOut, 1);
    // Only one zoom direction is active at a time: a stored 4 out and 3 in load as 4 and 1, while
    // 1 out and 3 in load as 1 and 3.
    nav.pixelsPerSample = nav.samplesPerPixel > 1 ? 1 : std::clamp(a.stepZoomIn, 1, 8);
}

void StepModel::StoreZoom() const {
    // The method is const for the model but writes the shared record, which the next SetData
    // reads.
    PirAnalysisParams& a = *SorvPirAnalysisParamsGet();
    a.stepZoomOut = nav.samplesPerPixel;
    a.stepZoomIn = nav.pixelsPerSample;
}

void StepModel::SetPlotSize(int width, int height) {
    nav.SetPlotSize(width, height);
    // The fit depends on the plot size, so it follows SetPlotSize.
    nav.FitToPlot();
}
void StepModel::ZoomIn() { nav.ZoomIn(); }
void StepModel::ZoomOut() { nav.ZoomOut(); }
void StepModel::ZoomToMarker() { nav.ZoomToGate(); }
void StepModel::ZoomAll() { nav.ZoomAll(); }
void StepModel::Scroll(int columns) { nav.Scroll(columns); }
// Gain counts units per pixel, so halving it makes the trace taller; the largest display is gain 1
// and the smallest 512.
void StepModel::GainUp() { nav.GainHalve(); }
void StepModel::GainDown() { nav.GainDouble(); }
void StepModel::GainMax() { nav.gain = 1; }
void StepModel::GainMin() { nav.gain = 512; }

void StepModel::OffsetUp() {
    const int h = nav.Height();
    // One step is a twelfth of the height, 40 pixels for a plot of 480, and the offset stops at h
    // − 32767.
    nav.yOffset = std::max(nav.yOffset - h / 12, h - 32767);
}

void StepModel::OffsetDown() {
    const int h = nav.Height();
    nav.yOffset = std::min(nav.yOffset + h / 12, 32767 - h);
}

void StepModel::OffsetNull() { nav.yOffset = 0; }

NavResult StepModel::Key(NavKey key, NavModifiers mods) {
    // Ctrl with Up or Down moves the offset and is caught before the navigation sees it. It asks
    // for a redraw even when the offset is already at its limit.
    if ((key == NavKey::kUp || key == NavKey::kDown) && mods.ctrl) {
        if (key == NavKey::kUp) OffsetUp();
        else OffsetDown();
        return NavResult::kRedraw;
    }
    return nav.Key(key, mods);
}

UnitPrefix StepModel::AxisPrefix() const {
    const double g = nav.gain, v = voltsPerUnit, half = nav.Height() / 2.0;
    // The prefix follows the plot edge farther from zero. With gain 512, 1/32768 V per unit,
    // height 480 and offset 40, the edges lie at 4.375 V and 3.125 V, so 4.375 V decides.
    const double up = std::fabs(g * v * (half + nav.yOffset)), down = std::fabs(g * v * (half - nav.yOffset));
    return UnitPrefixFor(std::max(up, down) * fullScale);
}

std::string StepModel::CursorReadOut() const {
    // This also covers an empty step, where no cursor position is valid.
    if (nav.cursor < 0 || nav.cursor >= int(step.size())) return {};
    return AcqCursorText(step[std::size_t(nav.cursor)], fullScale, nav.cursor, msPerSample);
}

std::string StepModel::GateReadOut() const {
    return nav.HasMarker() ? AcqGateText(nav.cursor, nav.marker, msPerSample) : std::string();
}

namespace {

// The data lines: time i·(1/fs rounded to float) and the step value.
std::string DataLines(const StepModel& m, const char* separator) {
    std::string text;
    // Without a positive rate every time is written as 0.
    const float dt = m.sampleRate > 0 ? 1.0f / float(m.sampleRate) : 0.0f;
    // Thirty characters per line is only an estimate to limit reallocation; longer text still
    // grows the string.
    text.reserve(m.step.size() * 30);
    for (std::size_t i = 0; i < m.step.size(); ++i) {
        text += AcqExpText(double(float(i) * dt));
        text += separator;
        text += AcqExpText(double(m.step[i] * m.fullScale));
        text += "\r\n";
    }
    return text;
}

}  // namespace

bool StepModel::ExportText(const std::filesystem::path& path) const {
    std::string text = "Step Response\r\n";
    text += "NumSamples = " + std::to_string(step.size()) + "\r\nSamplingRate = " + std::to_string(sampleRate) +
            " Hz\r\n";
    text += "FullScale = " + plat::FormatFixed(fullScale, 6) + " V\r\n";
    text += "Time(s)             StepResponse(V)\r\n";
    // Header and data are joined in memory and written in one call, whose result is returned.
    return plat::WriteFileAtomically(path, text + DataLines(*this, "\t"));
}

bool StepModel::ExportCsv(const std::filesystem::path& path) const {
    // C locale with ", " between the columns: a decimal comma would collide with it.
    std::string text = "NumSamples, " + std::to_string(step.size()) + "\r\n";
    text += "SamplingRate(Hz), " + std::to_string(sampleRate) + "\r\n";
    text += "FullScale(V), " + plat::FormatFixed(fullScale, 6) + "\r\n";
    text += "Time(s), StepResponse(V)\r\n";
    return plat::WriteFileAtomically(path, text + DataLines(*this, ", "));
}
