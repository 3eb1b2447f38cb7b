// What the main frame asks of the active real-time view: the four axis steps
// of the axis bar, the palettes after a colour change, the graph setup and
// the fit of the graph top. The spectrum analyser view implements it; the
// frequency-response views will too.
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
};
