/*
 * Turns key, wheel and mouse events of a canvas into level steps, cursor moves and peak picks,
 * reaching the concrete view through its virtual Input functions. BindInput connects the handlers;
 * a left press starts a drag, motion goes on picking and the release ends it. Picks use the
 * painter's mapping, so they refer to the last layout.
 */
#include "shell/rt_graph_view.h"

#include <cmath>

#include <wx/utils.h>

#include "audio/wave_device.h"
#include "dsp/bands.h"
#include "platform/mouse_capture.h"
#include "shell/core/sorv_records.h"

// The stored switch is set as well, because EnsurePens reads it for a painter that has no pens
// yet.
void RtGraphView::ApplyBwPalette() {
    InputPainter().UseScheme(true, SorvThickPenGet());
    SorvIsBWBkgColorSet(1);
}

void RtGraphView::ApplyColorPalette() {
    InputPainter().UseScheme(false, SorvThickPenGet());
    SorvIsBWBkgColorSet(0);
}

void RtGraphView::BindInput(wxWindow* canvas) {
    canvas->Bind(wxEVT_KEY_DOWN, &RtGraphView::OnKey, this);
    canvas->Bind(wxEVT_KEY_UP, &RtGraphView::OnKeyUp, this);
    canvas->Bind(wxEVT_MOUSEWHEEL, &RtGraphView::OnWheel, this);
    for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN, wxEVT_MOTION})
        canvas->Bind(type, &RtGraphView::OnMouse, this);
    plat::PrepareMouseCapture(*canvas, [this] { dragging = false; });
}

void RtGraphView::OnKey(wxKeyEvent& e) {
    const bool ctrl = e.ControlDown() || wxGetKeyState(WXK_CONTROL);
    const int half = InputFftSize() / 2;
    switch (e.GetKeyCode()) {
        case WXK_UP:
            // Ctrl changes the sign as well as the target: Up passes -1 to the range but 1 to the
            // top.
            if (ctrl) StepLevelRange(-1);
            else StepLevelTop(1);
            return;
        case WXK_DOWN:
            if (ctrl) StepLevelRange(1);
            else StepLevelTop(-1);
            return;
        case WXK_RIGHT:
        case WXK_LEFT: {
            if (drawing) return;
            const bool right = e.GetKeyCode() == WXK_RIGHT;
            if (InputAxisType() >= 2) {
                if (right) InputBands().SelectNext();
                else InputBands().SelectPrev();
            } else {
                RtStepCursor(InputCursor(InputAxisType() == 0), keyStep, right, half);
            }
            InputRepaint();
            return;
        }
        default: e.Skip();
    }
}

void RtGraphView::OnKeyUp(wxKeyEvent& e) {
    // Releasing any key, not just an arrow, starts the cursor step again at 1.
    keyStep = 1;
    e.Skip();
}

void RtGraphView::OnWheel(wxMouseEvent& e) {
    // The raw rotation is passed, such as 120 or -120, so StepLevelTop must accept values other
    // than 1 and -1.
    if (e.GetWheelRotation() != 0) StepLevelTop(e.GetWheelRotation());
}

void RtGraphView::PickAt(int x) {
    const VamXMapping map = InputPainter().XMapping();
    const int axis = InputAxisType();
    // Octave axes are logarithmic: world x = 3 asks for the band at 1000 Hz. A negative result
    // means no band, and nothing is repainted.
    if (axis < 2) InputPickPeak(axis == 0, x, map);
    else if (InputBands().FindBand(static_cast<float>(std::pow(10.0, map.pixelToWorld(x)))) < 0) return;
    // During a run the next block repaints.
    if (audio::WaveIsInputOpen() == 0) InputRepaint();
}

void RtGraphView::OnMouse(wxMouseEvent& e) {
    const wxPoint p = e.GetPosition();
    const bool inPlot = InputPainter().plot.Contains(p);
    wxWindow* canvas = Canvas();
    if (e.LeftDown()) {
        if (!inPlot || dragging) return;
        if (canvas) {
            canvas->SetFocus();
            plat::TakeMouseCapture(*canvas);
        }
        dragging = true;
        PickAt(p.x);
    } else if (e.Dragging() || e.Moving()) {
        // Leaving the plot only pauses picking; the drag resumes when the mouse comes back.
        if (dragging && inPlot) PickAt(p.x);
    } else if (e.LeftUp()) {
        dragging = false;
        if (canvas) plat::ReleaseMouseCapture(*canvas);
    } else if (e.RightDown()) {
        InputRightClick(p);
    }
}
