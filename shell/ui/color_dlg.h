// Colour setup of the graphs: the colour swatch control, the "Color Setup"
// dialog over a colour record (its OK/Default logic as plain functions), and
// the "Overlay colors" chooser with its owner-drawn colour list.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/vlbox.h>
#include <wx/window.h>

#include "shell/ui/graph_style.h"

// ---- The dialog's logic, without a window ---------------------------------

// The words of a colour record that the dialog edits: the single swatches in
// their order, the fifteen overlay colours and the individual-colours flag
// (1: each overlay its own colour, 0: all take the first overlay colour).
// A scheme without overlay colours leaves `overlays` null (and
// `distinctOverlayColors` null); its layout then has no overlay label.
struct ColorSetupWords {
    std::vector<ColorRef*> singles;
    std::array<ColorRef*, kOverlayColorCount> overlays{};
    std::int32_t* distinctOverlayColors = nullptr;
};
// Sorv's ten single swatches: graph background, graph border (tick), plot
// pens 1-3, grid, sub-grid, cursor, marker, target; then the overlays.
ColorSetupWords BindGraphColors(GraphColors& colors);

// What the dialog's controls hold.
struct ColorSetupValues {
    std::vector<ColorRef> singles;
    std::array<ColorRef, kOverlayColorCount> overlays{};
    bool dottedGrid = false;
    bool sameColor = false;
};

// Values when the dialog opens: the record's colours, the dotted flag from the
// grid style (2 = dotted), the same-colour flag from the record's flag.
ColorSetupValues ColorSetupLoad(const ColorSetupWords& scheme, int gridStyle);
// The overlay swatches as the same-colour flag shows them: every swatch the
// source's first overlay colour when set, else the source's own colours.
void ColorSetupShowOverlays(ColorSetupValues& values, const ColorSetupWords& source);
// "Default": single and overlay swatches from the defaults record, dotted grid
// off; the same-colour flag stays. The caller sets the grid style to solid at once.
void ColorSetupDefault(ColorSetupValues& values, const ColorSetupWords& defaults);
// OK: writes the swatches back (the overlay colours only when the same-colour
// flag is clear, so individual colours stay stored) and the record's flag;
// returns the grid style to set (2 dotted, 0 solid).
int ColorSetupApply(const ColorSetupValues& values, ColorSetupWords& scheme);

// ---- Windows ---------------------------------------------------------------

// A swatch: fills its client area with one colour.
class CColorBox : public wxWindow {
public:
    CColorBox(wxWindow* parent, wxWindowID id, const wxSize& size = wxSize(40, 16));
    ColorRef m_color = 0;

private:
    void OnPaint(wxPaintEvent&);
};

// Texts and ids of one program's colour setup dialog.
struct ColorSetupLayout {
    std::string title;
    struct Swatch {
        int id;
        std::string label;
    };
    std::vector<Swatch> singles;  // in the order of ColorSetupWords::singles
    std::array<int, kOverlayColorCount> overlayIds{};
    std::string overlayLabel;     // "%d" is replaced by 1..15
    int dottedGridId = wxID_ANY;
    std::string dottedGridLabel;
    int sameColorId = wxID_ANY;
    std::string sameColorLabel;
    int defaultId = wxID_ANY;
    std::string defaultLabel;
};
const ColorSetupLayout& SorvColorSetupLayout();

// Asks the user for a colour, preset with `colour`; false when cancelled.
// Tests replace it; the default opens the desktop's colour dialog.
using ColorChooser = std::function<bool(wxWindow* parent, ColorRef& colour)>;
void SetColorChooser(ColorChooser chooser);

// The colour setup dialog over one colour record and its defaults copy. The
// grid style is read and set through the two functions (a Default sets it to
// solid at once, so a later Cancel keeps that).
class CColorDlg : public wxDialog {
public:
    CColorDlg(wxWindow* parent, const ColorSetupLayout& layout, ColorSetupWords scheme,
              ColorSetupWords defaults, std::function<int()> gridStyleGet,
              std::function<void(int)> gridStyleSet);
    // Sorv's dialog: the black-and-white scheme when bwFlag is set, else the colour one.
    CColorDlg(int bwFlag, wxWindow* parent);

    CColorBox* SingleSwatch(int i) const { return singles_.at(static_cast<std::size_t>(i)); }
    CColorBox* OverlaySwatch(int i) const { return overlays_.at(static_cast<std::size_t>(i)); }
    const ColorSetupValues& Values() const { return values_; }

private:
    void Build(const ColorSetupLayout& layout);
    void Init();
    void TakeChecks();
    void PushValues();
    void OnSwatchClick(CColorBox* box, bool overlay, int index);
    void OnSameColor(wxCommandEvent&);
    void OnDefault(wxCommandEvent&);
    void OnOK(wxCommandEvent&);

    ColorSetupWords scheme_, defaults_;
    std::function<int()> gridStyleGet_;
    std::function<void(int)> gridStyleSet_;
    ColorSetupValues values_;
    std::vector<CColorBox*> singles_;
    std::vector<CColorBox*> overlays_;
    wxCheckBox* dotted_ = nullptr;
    wxCheckBox* same_ = nullptr;
};

// Owner-drawn list of colours, 16 pixels per item.
class CColorListBox : public wxVListBox {
public:
    CColorListBox(wxWindow* parent, wxWindowID id, const wxSize& size = wxSize(120, 16 * 8));
    void AddColor(ColorRef c);
    ColorRef ColorAt(std::size_t i) const { return colors_.at(i); }

private:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
    wxCoord OnMeasureItem(size_t) const override { return 16; }
    void OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const override;

    std::vector<ColorRef> colors_;
};

// "Overlay colors": picks one of the scheme's fifteen overlay colours.
class COvrClrDlg : public wxDialog {
public:
    // index outside 0..14 starts at the first colour.
    COvrClrDlg(int index, const GraphColors& scheme, wxWindow* parent, const std::string& title = "Overlay colors");
    // Another program's scheme: its fifteen overlay colours, title and list id.
    COvrClrDlg(int index, const std::array<ColorRef, kOverlayColorCount>& overlays, wxWindow* parent,
               const std::string& title, int listId);
    int GetIndex() const { return index_; }
    CColorListBox* List() const { return list_; }

private:
    void OnOK(wxCommandEvent&);

    CColorListBox* list_ = nullptr;
    int index_ = 0;
};
