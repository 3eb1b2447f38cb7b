/*
 * Keeps the state behind an energy-time curve plot. SetData computes the envelope and loads it
 * into the navigation object, which from then on carries zoom, scroll, cursor and marker; the text
 * methods format that state. StoreZoom hands the zoom pair to the shared analysis parameters, from
 * which the next SetData starts.
 */
#include "room/etc_model.h"

#include <algorithm>
#include <cstdlib>

#include "platform/numbers.h"
#include "room/decay.h"
#include "room/envelope.h"
#include "shell/core/acq_record.h"
#include "shell/core/sorv_records.h"

void EtcModel::SetData(const PirParams& header, const float* samples, int type) {
    // Null samples or an unusable header count as an empty record, which clears the envelope and
    // leaves hasSignal false.
    const int n = samples && PirHeaderUsable(header) ? header.sampleCount : 0;
    windowType = type;
    impulseResponse = header.contentKind != 0;
    // A new array for every window change; the old one goes with the assignment.
    envelope.assign(std::size_t(n), 0.0f);
    hasSignal = n > 0 && EnergyHasSignal(samples, n);
    if (n > 0) EtcEnvelopeDb(samples, envelope.data(), n, windowType, header.sampleRate);
    msPerSample = header.sampleRate > 0 ? 1000.0f / float(header.sampleRate) : 0.0f;
    // As a time record: first sample 0, cursor 0, no marker.
    nav.Load(envelope.data(), n, false, kOnLoadCursorZero);
    const PirAnalysisParams& a = *SorvPirAnalysisParamsGet();
    // At most one of the two factors exceeds 1: a stored pair of 0 and 12 opens as 1 and 8, a pair
    // of 4 and 8 as 4 and 1.
    nav.samplesPerPixel = a.etcZoomOut <= 0 ? 1 : a.etcZoomOut;
    nav.pixelsPerSample = nav.samplesPerPixel < 2 ? std::clamp(a.etcZoomIn, 1, 8) : 1;
}

void EtcModel::StoreZoom() const {
    PirAnalysisParams& a = *SorvPirAnalysisParamsGet();
    a.etcZoomOut = nav.samplesPerPixel;
    a.etcZoomIn = nav.pixelsPerSample;
}

void EtcModel::SetPlotWidth(int width) {
    nav.SetPlotSize(width, nav.Height());
    nav.FitToPlot();
}

void EtcModel::ZoomIn() { nav.ZoomIn(); }
void EtcModel::ZoomOut() { nav.ZoomOut(); }
void EtcModel::ShowAll() { nav.ZoomAll(); }
void EtcModel::Scroll(int columns) { nav.Scroll(columns); }

void EtcModel::ZoomToSpan() {
    if (nav.HasMarker()) {
        nav.ZoomToGate();
        return;
    }
    // Reads the old samplesPerPixel, so it must come before the reset below. Starting from 4
    // samples per pixel, the first call gives 8 pixels per sample and the second gives 1.
    nav.pixelsPerSample = nav.samplesPerPixel > 1 ? 8 : 1;
    nav.samplesPerPixel = 1;
}

NavResult EtcModel::Key(NavKey key, NavModifiers mods) {
    if (key == NavKey::kUp || key == NavKey::kDown) return NavResult::kNone;
    return nav.Key(key, mods);
}

std::string EtcModel::CursorReadOut() const {
    if (nav.cursor < 0 || nav.cursor >= int(envelope.size())) return {};
    return "Cursor: " + RoomLevelText(hasSignal, envelope[std::size_t(nav.cursor)], 7) + " dB, " +
           AcqTimeText(nav.cursor, msPerSample);
}

std::string EtcModel::GateReadOut(bool gateInMeters) const {
    if (!nav.HasMarker()) return {};
    if (!gateInMeters) return AcqGateText(nav.cursor, nav.marker, msPerSample);
    // The distance is absolute, so the marker may lie on either side of the cursor. Sound covers
    // 34.4 cm per ms: 10 samples at 48000 Hz are 0.208 ms or 7.17 cm.
    const double t = std::abs(nav.marker - nav.cursor) * double(msPerSample);
    return "  Gate: " + plat::FormatFixed(t, 3) + "ms (" + plat::FormatFixed(t * 34.4, 2) + " cm@344m/s)";
}

std::string EtcModel::ZoomText() const {
    return "Zoom " + std::to_string(nav.pixelsPerSample) + ":" + std::to_string(nav.samplesPerPixel);
}

std::string EtcModel::AxisTitle() const {
    return impulseResponse ? "Impulse response envelope (dB)" : "Normalized envelope (dB)";
}
