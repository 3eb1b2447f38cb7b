// Two-channel input level bar: left channel above, right below, on a dB scale
// from -range to 0 dB, coloured by level, with peak-hold marks, a dB scale with
// alternating labels and the letters L and R. The owning dialog feeds it the
// linear peak values of each input block and resets the peaks when a run starts.
#pragma once

#include <string>
#include <vector>

#include <wx/dc.h>
#include <wx/window.h>

// The scale of a meter: range limited to 10 .. 200 dB and the tick step that goes with it.
struct PeakMeterScale {
    double range = 90.0;
    double step = 10.0;
};
PeakMeterScale PeakMeterMakeScale(double requestedRange);

// A linear peak amplitude (full scale 1.0) in dB: |value| limited to 1e-5 .. 1,
// so -100 .. 0 dB.
double PeakMeterLevelDb(float linear);

enum class PeakMeterZone { Green, Yellow, Red };
// Below -3 dB green, below -0.5 dB yellow, else red.
PeakMeterZone PeakMeterZoneOf(double db);

// Pixel offset of a dB value on a bar `width` pixels wide; never negative.
int PeakMeterX(double db, double range, int width);

struct PeakMeterTick {
    int db;
    int x;            // offset from the left edge
    bool labelAbove;  // label above the middle line (tick below), else the reverse
    std::string label;
};
// Ticks at -step, -2 step, ... above -range; 0 dB and -range get none.
std::vector<PeakMeterTick> PeakMeterTicks(const PeakMeterScale& scale, int width);

// Levels and peak hold, without a window.
class PeakMeterState {
public:
    // Range and ticks from the request; levels -100 dB, peaks -120 dB. A decay
    // of 0 holds each peak until ResetPeaks; otherwise a peak falls by `decay`
    // dB at each SetLevels before it is raised again.
    void SetRange(double decay, double range, bool blank);
    void SetLevels(float left, float right);
    void ResetPeaks();

    const PeakMeterScale& Scale() const { return scale_; }
    double LeftDb() const { return leftDb_; }
    double RightDb() const { return rightDb_; }
    double LeftPeakDb() const { return leftPeak_; }
    double RightPeakDb() const { return rightPeak_; }
    bool Blank() const { return blank_; }
    bool Hold() const { return hold_; }

    static constexpr double kNoPeakDb = -120.0;

private:
    PeakMeterScale scale_;
    double leftDb_ = -100.0, rightDb_ = -100.0;
    double leftPeak_ = kNoPeakDb, rightPeak_ = kNoPeakDb;
    double decay_ = 0.0;
    bool hold_ = true;
    bool blank_ = false;
};

// Where the bars and peak marks go in a client rectangle [left, right) x [top, bottom).
struct PeakMeterRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const PeakMeterRect&) const = default;
};
struct PeakMeterLayout {
    int middle = 0;  // y of the middle line
    PeakMeterRect leftBar, rightBar;
    PeakMeterZone leftZone = PeakMeterZone::Green, rightZone = PeakMeterZone::Green;
    bool leftPeakShown = false, rightPeakShown = false;
    PeakMeterRect leftPeak, rightPeak;
};
PeakMeterLayout PeakMeterLayOut(const PeakMeterState& state, int left, int top, int right, int bottom);

class CPeakMeter : public wxWindow {
public:
    CPeakMeter(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize);

    void SetRange(double decay, double range, int blank);
    // Linear peaks of the two channels; repaints.
    void SetLevels(float left, float right);
    // Clears the peak marks; shown at the next SetLevels.
    void ResetPeaks() { state_.ResetPeaks(); }
    const PeakMeterState& State() const { return state_; }
    // Draws the meter over a client area of the given size (the paint handler's work).
    void Draw(wxDC& dc, const wxSize& size) const;

private:
    void OnPaint(wxPaintEvent&);

    PeakMeterState state_;
    wxFont font_;
};
