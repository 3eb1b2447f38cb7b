// The graph-window base: a custom window that takes the place of a placeholder
// control of its dialog, lays itself out from the graph fonts, draws through
// Draw (on screen, off screen or into a clipboard bitmap), keeps its colour
// scheme and pens, copies itself to the clipboard with a footer, and handles
// the shared keys and mouse of an interactive graph.
#pragma once

#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/datetime.h>
#include <wx/window.h>

#include "shell/ui/command_ids.h"
#include "shell/ui/graph_axis.h"
#include "shell/ui/graph_style.h"
#include "shell/ui/plot_mapper.h"

// Commands and controls the analysis windows share.
// Menu commands as toolkit ids (CommandId of their numbers).
namespace graphcmd {
inline constexpr int kCopy = CommandId(57634);             // Edit > Copy, Ctrl+C
inline constexpr int kCopyWindowBitmap = CommandId(37736);  // Ctrl+P
inline constexpr int kBlackWhite = CommandId(37545);        // Edit > B/W background colour, Ctrl+B
inline constexpr int kColors = CommandId(37690);            // Edit > Colors and grid style
inline constexpr int kSetup = CommandId(37555);             // View > Setup
inline constexpr int kCtrlM = CommandId(37721);
inline constexpr int kCtrlA = CommandId(37542);
inline constexpr int kCopyButton = 1148;
inline constexpr int kBlackWhiteButton = 1218;
inline constexpr int kFitButton = 1214;
inline constexpr int kSetButton = 1215;
inline constexpr int kTopSpin = 1104;
inline constexpr int kRangeSpin = 1207;
inline constexpr int kLowSpin = 1208;
inline constexpr int kHighSpin = 1209;
}  // namespace graphcmd

// Where the text of the overlay footer goes, computed once and used both to
// size the bitmap and to draw it.
struct OverlayFooterPlan {
    int lines = 0;
    int fileLine = -1;     // -1: no file line
    int overlayLine = -1;  // first overlay line, -1: none
    int captionLine = -1;  // -1: no caption
    struct Entry {
        int x;
        int line;
    };
    std::vector<Entry> entries;  // one per listed overlay
};
// labelWidth: width of "Overlay files: "; nameWidths: the listed overlays' names.
OverlayFooterPlan PlanOverlayFooter(int plotLeft, int plotRight, int labelWidth,
                                    const std::vector<int>& nameWidths, bool addFile, bool hasCaption);
// Left edge of the date text: ends at `preferredRight` when it then starts at or
// after `earliest`, else at `fallbackRight` on the same terms, else starts at `earliest`.
int FooterDateX(int dateWidth, int earliest, int preferredRight, int fallbackRight);
// The copy time as footers print it: "%Y-%m-%d  %H:%M:%S".
std::string FooterDate(const wxDateTime& t);

class GraphWindow : public wxWindow {
public:
    // The drawing area's layout: plot rectangle and the four margin bands.
    struct PlotLayout {
        wxRect area, plot, top, bottom, left, right;
        int w = 0, h = 0;  // extent of "01234567" in the small font
        wxFont small, medium;
    };
    struct FooterOverlay {
        std::string name;
        wxColour colour;
    };

    explicit GraphWindow(const char* windowClassName);

    // Records the window class name once per process; true.
    static bool RegisterWindowClass(const char* name);
    static bool IsRegistered(const std::string& name);
    const char* WindowClassName() const { return className_; }

    // Takes the place of the dialog's control `id`: same parent, id, position and
    // size; the placeholder goes. False (and no window) when there is no such control.
    bool CreateOnDlgItem(int id, wxWindow* dialog);

    void SetSourceFileName(const std::string& name) { source_ = name; }
    std::string GetSourceFileName() const { return source_; }

    // The whole graph into dc for the drawing area.
    virtual void Draw(wxDC& dc, const wxRect& area) = 0;
    // Immediate repaint of the whole window (through the off-screen path).
    void Redraw();

    void SetColor();
    void SetBlackWhite();
    bool IsBlackWhite() const { return bw_; }
    // The thick-line setting the pens are made with.
    virtual bool ThickLines() const { return false; }
    const GraphPenSet& Pens() const { return pens_; }
    const GraphColors& Colors() const { return colors_; }

    // The graph as a bitmap for the clipboard: size index 0 the window's size,
    // else a preset; with a footer for the file and date and for the caption.
    wxBitmap RenderCopy(const std::string& caption, int sizeIndex, bool addFileAndDate,
                        const wxDateTime& when);
    bool CopyToClipboard(const std::string& caption, int sizeIndex, bool addFileAndDate);
    // Graphs that list overlays in their footer say so and name them.
    virtual bool UsesOverlayFooter() const { return false; }
    // Graphs without a file put only the copy time (in this strftime format)
    // on the file line; nullptr: "File: <name>" and the date.
    virtual const char* FooterDateOnlyFormat() const { return nullptr; }
    virtual std::vector<FooterOverlay> FooterOverlays() const { return {}; }

    // A layout with only the fonts for the area and (w, h) = the extent of
    // `sample` in the small font; graphs with their own margins start here.
    PlotLayout FontsFor(wxDC& dc, const wxRect& area, const char* sample) const;
    // Layout of the frequency-response family: the area less w left and right,
    // a top band of a*h and a bottom band of b*h.
    PlotLayout MakeLayout(wxDC& dc, const wxRect& area, double a, double b, double rightW = 1.0) const;
    // This graph's layout for a drawing area (the frequency-response family's
    // margins unless a graph has its own); the copy plans its footer with it.
    virtual PlotLayout LayoutFor(wxDC& dc, const wxRect& area) const { return MakeLayout(dc, area, 2.5, 3); }
    // The layout of the last drawing (the plot edges a footer aligns with).
    const PlotLayout& LastLayout() const { return layout_; }
    // Fills the bands with the first window colour and the plot with the background.
    void FillLayout(wxDC& dc, const PlotLayout& l) const;
    // The program name five pixels right of the plot's top-right corner, vertical.
    void DrawNameStamp(wxDC& dc, const PlotLayout& l) const;
    // The plot's background and the window colours (k = 1 margins, 2 text,
    // 3 titles); a program with its own scheme maps them onto its words.
    virtual wxColour GraphBackground() const;
    virtual wxColour WindowColor(int k) const;

    bool IsDrawing() const { return drawing_; }

    // Interactive graphs: the cursor and its keys, the axis operations.
    int cursor = 0;
    bool dragging = false;
    CursorStepper stepper;
    // Number of valid cursor positions; 0: no keyboard cursor.
    virtual int CursorCount() const { return 0; }
    virtual bool ClampRightToLast() const { return false; }
    // Cursor index for a point in the plot, -1 when none.
    virtual int CursorFromPoint(const wxPoint&) const { return -1; }
    virtual void VerticalShift(int) {}
    virtual void VerticalZoom(int) {}
    virtual void LowFrequencyStep(int) {}
    virtual void HighFrequencyStep(int) {}
    virtual void FitVertical() {}
    // Left (-1) or Right (+1): the cursor moves and the graph repaints at once.
    virtual void StepCursorByKey(int direction);
    // Right click: asks the dialog for its setup (View > Setup).
    virtual void OnSetupRequest();

protected:
    PlotLayout layout_;
    virtual bool PaintThroughMemDc() const { return false; }
    // The copy's file line at (x, y) in the footer's font: "File: <name>" and
    // the date right-aligned to the plot (or 10 pixels after the name).
    virtual void DrawFooterFileLine(wxDC& dc, int x, int y, int plotRight, int graphWidth, const wxDateTime& when);

private:
    void OnPaint(wxPaintEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void ApplyScheme(bool bw);
    void DrawFooter(wxDC& dc, const wxRect& area, int lineHeight, const std::string& caption,
                    bool addFile, const wxDateTime& when);
    void DrawOverlayFooter(wxDC& dc, const wxRect& area, const OverlayFooterPlan& plan, int lineHeight,
                           const std::string& caption, bool addFile, const std::vector<FooterOverlay>& overlays,
                           const wxDateTime& when);

    const char* className_;
    std::string source_;
    bool bw_;
    GraphColors colors_{};
    GraphPenSet pens_;
    bool drawing_ = false;
    bool throughMemDc_ = false;
};
