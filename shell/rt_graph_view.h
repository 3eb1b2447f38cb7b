// What the real-time views' graph windows share, one implementation for the
// analyser and the frequency-response views: the palettes, and the keys,
// wheel and mouse: Up and
// Down step the top (with Ctrl the range), Left and Right move the cursor by a
// step that grows while the key repeats (the previous or next band on the
// octave axes), the wheel steps the top, a left press in the plot and a drag
// pick the peak under the mouse, the right button is the view's own.
#pragma once

#include <wx/event.h>
#include <wx/window.h>

#include "analyzer/rt_graph_rules.h"
#include "shell/rt_graph.h"
#include "shell/rt_view.h"

class FracOctaveBands;

class RtGraphView : public RealTimeView {
public:
    // The black-and-white or colour scheme for the painter, kept in theIsBWBkgColor.
    void ApplyBwPalette() override;
    void ApplyColorPalette() override;

    int keyStep = 1;
    bool dragging = false;
    bool drawing = false;  // a paint or copy is under way: the cursor keys wait

protected:
    // Binds the canvas' key, wheel and mouse events to the handlers below.
    void BindInput(wxWindow* canvas);

    // What the handlers need of the view.
    virtual int InputAxisType() const = 0;  // 0 linear, 1 logarithmic, 2 and 3 octave
    virtual int InputFftSize() const = 0;
    virtual int& InputCursor(bool linearAxis) = 0;
    virtual FracOctaveBands& InputBands() = 0;
    virtual void InputPickPeak(bool linearAxis, int x, const VamXMapping& map) = 0;
    virtual RtGraphPainter& InputPainter() = 0;
    virtual void InputRightClick(const wxPoint& p) = 0;
    // Repaint without erasing.
    virtual void InputRepaint() = 0;

private:
    void OnKey(wxKeyEvent& e);
    void OnKeyUp(wxKeyEvent& e);
    void OnWheel(wxMouseEvent& e);
    void OnMouse(wxMouseEvent& e);
    void PickAt(int x);
};
