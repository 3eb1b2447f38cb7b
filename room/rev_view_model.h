// The energy decay graph without a window: the band's Schroeder decay curve
// and energy envelope over the document's samples, the band's decay
// parameters (with the decay time between cursor and marker), the zoom,
// scroll, cursor and marker of the time axis, the columns as drawn and the
// read-outs. Beside it the energy decay window's own rules: the noise tail of
// a combo entry, the result line and the band's entry of the log.
#pragma once

#include <string>
#include <vector>

#include "room/rev_est.h"
#include "shell/core/pir_nav.h"
#include "shell/core/pir_params.h"

// The keys of the decay graph (arrow keys, page keys and F11).
enum class RevKey { kLeft, kRight, kPageUp, kPageDown, kF11, kOther };

class RevViewModel {
public:
    static constexpr int kMaxSamplesPerPixel = 512;

    // Energy, envelope and the decay curve of the whole record (no tail,
    // truncation); top 0, range 70, first 0, cursor 0, no marker. The next
    // SetPlotWidth sets the zoom to the whole record. Flat -100 dB curves for a
    // record without energy above 1e-20 (hasSignal false), which are not drawn.
    void SetData(const PirParams& header, const float* samples);
    // The plot's width in pixels, at every layout; at SetData's layout also
    // samplesPerPixel = n / width, 1 … 512.
    void SetPlotWidth(int width);
    // The band's curves and parameters for bandCentre, tail and method; the
    // decay times only with a marker. A record without energy sets the
    // results to 0 and keeps the curves.
    void Compute(const float* samples);

    float bandCentre = 0;  // 0 = wideband
    int tail = 0;          // samples; 0 = estimate it
    int method = kDecayTruncation;
    DecayBandResult result;  // tUser/rUser: the fit between cursor and marker
    std::vector<float> curve, envelope;  // dB
    double top = 0, range = 70;
    int samplesPerPixel = 64, first = 0, cursor = 0, marker = -1;
    bool timeInMs = true;
    // Whether the record holds energy (EnergyHasSignal).
    bool hasSignal = false;

    int Count() const { return int(curve.size()); }
    int Width() const { return width_; }
    double MsPerSample() const { return msPerSample_; }
    const PirParams& Header() const { return header_; }
    bool HasMarker() const;
    // Whether the decay curve holds a decay: a level below its top (0 dB) and
    // above its floor (-100 dB). The curve of a record without signal, of one
    // whose energy lies in a single sample (a step from the top to the floor)
    // and of one whose energy the noise tail took (flat at the floor) holds
    // none: its curves are neither drawn nor read (the read-outs' levels read "-").
    bool HoldsDecay() const;

    void ZoomIn();
    void ZoomOut();
    void ShowAll();
    void ZoomToSpan();
    // By `columns` pixel columns (negative: back); refused at 0 going back and
    // at the end going forward, first kept in [0, max(0, n − 1 − width·spp)].
    void Scroll(int columns);
    void SetMarker() { marker = cursor; }
    void DeleteMarker() { marker = -1; }

    // What is drawn: samples per pixel limited to n / width (at least 1) and
    // the first sample moved back so the span ends within the record.
    int DrawnSamplesPerPixel() const;
    int DrawnFirst() const;
    // The sample at a plot column (0 = the plot's left edge); -1 left of the
    // plot; the last sample for a column past the record's end.
    int SampleAtColumn(int column) const;
    // The plot column of a sample (may lie outside the plot).
    int ColumnOf(int sample) const;
    // The last sample of the drawn span.
    int LastShown() const;

    // One value per drawn pixel column: the largest of its samples, clipped to [top − range, top].
    std::vector<float> ColumnMax(const std::vector<float>& values) const;

    // Dragging past a plot edge by `distance` pixels with the kept distance
    // `lastOut`: further out scrolls one column outwards, back in one column
    // the other way. Returns the first (left edge) or last shown sample.
    int DragOutside(bool leftEdge, int distance, int& lastOut);

    // The key table; true when the graph must be redrawn. F11 is the
    // window's (TailLevelText) and gives false.
    bool Key(RevKey key, NavModifiers mods);

    // "Cursor: %7.3f dB, " + "%8.3f ms  " and "      Diff: %8.3f dB,  %8.3f ms ";
    // the level as RoomLevelText puts it ("   -   " when the curve holds no decay).
    std::string CursorReadOut() const;
    std::string DiffReadOut() const;
    std::string TailLevelText() const;  // F11, from the cursor to the end of the envelope
    std::string TimeLabel(int sample) const;  // "%8.2f" ms or the sample index

private:
    PirParams header_{};
    double msPerSample_ = 0;
    int width_ = 0;
    bool layoutPending_ = false;
};

// Noise-tail entry k of the window's combo: trunc(k·0.05·n); "Auto" (0) gives 0.
int RevTailLength(int entry, int n);
// The result line of a band (centre > 0) or of the wideband entry; a C80, C50
// or D50 that is not measured, a T60 (with its r), EDT or Ts that could not
// be evaluated, and every value of a record without signal, shows "-".
std::string RevResultLine(double centre, const DecayBandResult& r);
// The widest result line the window sizes its line for: a band's, every
// value evaluated and at its widest in use (T60 and EDT of tens of seconds, a
// negative r, clarities of -10 dB and below, D50 100 %, Ts of seconds).
std::string RevWidestResultLine();
// The band's entry of the log: marked computed and filled from the result.
void RevLogStore(CRevEstData& log, int band, const DecayBandResult& r);
// The window's log: octave bands with the extended range, truncation,
// wideband column, T user between cursor and marker, nothing computed.
void RevLogInit(CRevEstData& log);
// What the log says before it opens when a band's T60 between marker and
// cursor is its only decay value not evaluated, and was not withheld: the
// response holds a decay, the range between the two does not (it lies before
// the response's onset, say, where the curve is flat).
inline constexpr const char* kRevNoDecayBetweenMarkerAndCursorText =
    "Error: The range between marker and cursor holds no decay!\nIts T60 could not be evaluated and reads \" - \".";
// What the log says before it opens: RevEstSignalProblem's text, but
// kRevNoDecayBetweenMarkerAndCursorText when no band of the log misses a
// decay value other than its T60 between marker and cursor and none of those
// T60 was withheld (a range reaching too close to the decay's end, which
// RevEstSignalProblem says as kRoomShortDecayText); nullptr for none.
const char* RevLogProblem(const CRevEstData& log);
