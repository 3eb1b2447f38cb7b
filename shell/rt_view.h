// What the main frame asks of the active real-time view: the four axis steps
// of the axis bar, the palettes after a colour change, the graph setup, the
// fit of the graph top, and the conversion of a measured frequency response
// into the document's impulse response (Save as PIR, leaving the mode). The
// spectrum analyser view and the frequency-response views implement it.
#pragma once

class wxWindow;

class RealTimeView {
public:
    virtual ~RealTimeView() = default;
    virtual void StepLevelTop(int direction) = 0;
    virtual void StepLevelRange(int direction) = 0;
    virtual void StepFreqLow(int direction) = 0;
    virtual void StepFreqHigh(int direction) = 0;
    virtual void ApplyBwPalette() = 0;
    virtual void ApplyColorPalette() = 0;
    virtual void EditGraphSetup() = 0;
    virtual void FitGraphTop() = 0;
    virtual wxWindow* Canvas() const = 0;
    // A response the view can turn into an impulse response (the analyser has none).
    virtual bool HasResponse() const { return false; }
    // The response into the document; false, nothing changed, without one.
    virtual bool MakeImpulseResponse() { return false; }
    // The measurement setup was confirmed: what it shows of the held data
    // changes now, not with the next block.
    virtual void SetupChanged() {}
};
