// Korvo's frequency-response view: the document's current curve as magnitude,
// phase, magnitude with phase or magnitude with distortion, the overlays
// behind it, the cursor and its read-out, painted off screen from the
// window-free rules of korvo_view_model.h. Keys, wheel, mouse and the frame's
// graph bar step the axes and move the cursor; the view's commands are the
// colours, B/W, the thick pen, Graph Setup, Copy, Fit graph top, the plot
// types, the pressure units and the windows registered for it (the overlay
// manager and the percentage distortions, in korvo/measure).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/datetime.h>
#include <wx/docview.h>
#include <wx/window.h>

#include "korvo/core/korvo_pens.h"
#include "korvo/core/korvo_view_model.h"
#include "shell/ui/graph_axis.h"
#include "shell/ui/plot_mapper.h"

class CKorvoDoc;
class CKorvoView;
namespace korvo {
class CMainFrame;
}

// Windows of libraries above the view register an opener for a view command
// at start-up; the view runs it and enables the command by its own rule and
// the entry's.
using KorvoViewOpener = std::function<void(CKorvoView& view, int command)>;
using KorvoViewEnabled = std::function<bool(CKorvoView& view, int command)>;
void KorvoRegisterViewWindow(int command, KorvoViewOpener open, KorvoViewEnabled enabled = {});
// Forgets every registration (tests).
void KorvoClearViewWindows();

class CKorvoView : public wxView {
public:
    CKorvoView();
    ~CKorvoView() override;

    bool OnCreate(wxDocument* doc, long flags) override;
    bool OnClose(bool deleteWindow) override;
    // Hint 1 (a file was read) fits the top at the next draw.
    void OnUpdate(wxView* sender, wxObject* hint) override;
    void OnDraw(wxDC* dc) override;

    // The whole graph into dc for the drawing area; nothing while a drawing runs.
    void Draw(wxDC& dc, const wxRect& area);
    // Immediate repaint; erase: the toolkit clears first.
    void Repaint(bool erase = false);

    KorvoViewModel model;

    // Axis steps (keys, wheel, the frame's graph bar); each redraws.
    void StepLevelTop(int dir);
    void StepLevelRange(int dir);
    void StepFreqLow(int dir);
    void StepFreqHigh(int dir);
    float FitTop();
    float SplOffset(const KorvoData& curve) const;

    void ApplyBwPalette();
    void ApplyColorPalette();
    bool IsBlackWhite() const { return blackWhite_; }
    const KorvoColors& Colors() const { return colors_; }

    // The cursor to the point at or above the frequency under pixel x; true when it moved.
    bool CursorToPixel(int x);
    // Left (-1) or Right (+1) by the held key's acceleration.
    void CursorKey(int direction);
    void KeyReleased() { stepper_.KeyUp(); }
    bool Busy() const { return busy_; }

    // Graph Setup (dialog 135); on OK the record's values into the view.
    void GraphSetup();
    // The graph at a copy's size (0 the window's, else a preset) with its
    // footer: the file and date, the shown overlays, the caption.
    wxBitmap RenderCopy(const std::string& caption, int sizeIndex, bool addFile, const wxDateTime& when);
    // Edit > Copy: the caption dialog (155), then the picture to the clipboard.
    void Copy();
    void EditColors();

    wxWindow* Canvas() const { return canvas_; }
    CKorvoDoc* Doc() const;
    // The plot rectangle of the last drawing.
    const wxRect& Plot() const { return plot_; }
    const CPlotMapper& Mapper() const { return mapper_; }
    // Whether a view command is enabled now.
    bool CommandEnabled(int command);

private:
    void BindCommands();
    void SetPlotType(int type);
    void SetUnits(int units);
    void RemakePens();
    void DrawMagnitude(wxDC& dc, const KorvoData* current);
    void DrawPhase(wxDC& dc, const KorvoData* current);
    void DrawLabels(wxDC& dc, const wxRect& area, const KorvoData* current, int textHeight);

    wxWindow* canvas_ = nullptr;
    korvo::CMainFrame* frame_ = nullptr;
    CPlotMapper mapper_;
    wxRect plot_{0, 0, 1, 1};
    bool busy_ = false;
    bool fitPending_ = false;
    bool drawing_ = false;
    bool blackWhite_ = false;
    KorvoColors colors_{};
    KorvoPenSet pens_;
    CursorStepper stepper_;

    wxDECLARE_DYNAMIC_CLASS(CKorvoView);
};
