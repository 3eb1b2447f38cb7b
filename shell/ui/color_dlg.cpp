/*
 * Edits a record of graph colours through pointers to its fields. Loading copies the colours into
 * a separate value set, the swatches and check boxes show and change that copy, and only OK writes
 * it back through the pointers, so Cancel leaves the colour record as it was. A swatch colour
 * lives both in the copy and in the swatch itself, and the two are kept equal, while the check
 * boxes are read just before their state is needed. A second dialog lists the overlay colours and
 * yields only the chosen index, changing no colour.
 */
#include "shell/ui/color_dlg.h"

#include <wx/button.h>
#include <wx/colordlg.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

// ---- Logic -------------------------------------------------------------------

ColorSetupWords BindGraphColors(GraphColors& c) {
    // The result holds addresses inside `c`, so the record must outlive every copy of these words.
    ColorSetupWords w;
    // Position is the only link between these fields and the layout's swatches: index 1 is `tick`
    // here and "Graph border" in SorvColorSetupLayout. Reordering one list without the other makes
    // swatches edit the wrong field.
    w.singles = {&c.graphBackground, &c.tick, &c.plot1,  &c.plot2,  &c.plot3,
                 &c.grid,            &c.subgrid, &c.cursor, &c.marker, &c.target};
    for (int i = 0; i < kOverlayColorCount; ++i) w.overlays[static_cast<std::size_t>(i)] = &c.overlay[static_cast<std::size_t>(i)];
    w.distinctOverlayColors = &c.distinctOverlayColors;
    return w;
}

ColorSetupValues ColorSetupLoad(const ColorSetupWords& scheme, int gridStyle) {
    ColorSetupValues v;
    for (const ColorRef* word : scheme.singles) v.singles.push_back(*word);
    // Any style other than 2 loads as not dotted, and ColorSetupApply then returns 0 for it.
    v.dottedGrid = gridStyle == 2;
    v.sameColor = scheme.distinctOverlayColors && *scheme.distinctOverlayColors == 0;
    ColorSetupShowOverlays(v, scheme);
    return v;
}

void ColorSetupShowOverlays(ColorSetupValues& v, const ColorSetupWords& source) {
    // Only the first pointer is tested, so a scheme must set either all the overlay pointers or
    // none.
    if (!source.overlays[0]) return;  // a scheme without overlay colours
    for (std::size_t i = 0; i < v.overlays.size(); ++i)
        v.overlays[i] = v.sameColor ? *source.overlays[0] : *source.overlays[i];
}

void ColorSetupDefault(ColorSetupValues& v, const ColorSetupWords& defaults) {
    // Stops at the shorter list, because the dialog may have resized the values to its number of
    // swatches.
    for (std::size_t i = 0; i < v.singles.size() && i < defaults.singles.size(); ++i) v.singles[i] = *defaults.singles[i];
    ColorSetupShowOverlays(v, defaults);
    v.dottedGrid = false;
}

int ColorSetupApply(const ColorSetupValues& v, ColorSetupWords& scheme) {
    for (std::size_t i = 0; i < v.singles.size() && i < scheme.singles.size(); ++i) *scheme.singles[i] = v.singles[i];
    // With the flag set, the values hold copies of one colour; writing them would overwrite the
    // other fourteen stored colours.
    if (!v.sameColor && scheme.overlays[0])
        for (std::size_t i = 0; i < v.overlays.size(); ++i) *scheme.overlays[i] = v.overlays[i];
    if (scheme.distinctOverlayColors) *scheme.distinctOverlayColors = v.sameColor ? 0 : 1;
    return v.dottedGrid ? 2 : 0;
}

// ---- Swatch --------------------------------------------------------------------

CColorBox::CColorBox(wxWindow* parent, wxWindowID id, const wxSize& size)
    : wxWindow(parent, id, wxDefaultPosition, size, wxBORDER_SIMPLE) {
    // Background erasing is left out, so OnPaint has to cover the whole client area.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMinSize(size);
    Bind(wxEVT_PAINT, &CColorBox::OnPaint, this);
}

void CColorBox::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxColour c = ColorRefToWx(m_color);
    dc.SetBrush(wxBrush(c));
    // The rectangle's outline is drawn with the pen, so it takes the fill colour to avoid a
    // differently coloured edge.
    dc.SetPen(wxPen(c));
    const wxSize s = GetClientSize();
    dc.DrawRectangle(0, 0, s.x, s.y);
}

// ---- Colour setup dialog -------------------------------------------------------

const ColorSetupLayout& SorvColorSetupLayout() {
    // Built once on the first call; the returned reference stays valid for later callers.
    static const ColorSetupLayout layout = [] {
        ColorSetupLayout l;
        l.title = "Color Setup";
        l.singles = {{1127, "Graph background"}, {1143, "Graph border"}, {1129, "Plot pen1"},
                     {1130, "Plot pen2"},        {1131, "Plot pen3"},    {1132, "Grid color"},
                     {1136, "SubGrid color"},    {1133, "Cursor color"}, {1134, "Marker color"},
                     {1139, "Target overlay color"}};
        // The ids are listed one by one because they are not consecutive; 1230, for example,
        // belongs to the same-colour check box.
        l.overlayIds = {1220, 1221, 1222, 1223, 1224, 1225, 1226, 1227, 1228, 1229, 1231, 1288, 1233, 1234, 1291};
        l.overlayLabel = "Overlay%d";
        l.dottedGridId = 1236;
        l.dottedGridLabel = "Dotted graph &grid";
        l.sameColorId = 1230;
        l.sameColorLabel = "&All overlays with same color";
        l.defaultId = 1111;
        l.defaultLabel = "&Default";
        return l;
    }();
    return layout;
}

namespace {

// Holds the replaceable chooser, empty until SetColorChooser fills it; being a local static, it is
// constructed on first use.
ColorChooser& Chooser() {
    static ColorChooser chooser;
    return chooser;
}

// An installed chooser takes over completely. In the built-in path `colour` is written only after
// OK.
bool ChooseColour(wxWindow* parent, ColorRef& colour) {
    if (Chooser()) return Chooser()(parent, colour);
    wxColourData data;
    data.SetColour(ColorRefToWx(colour));
    data.SetChooseFull(false);
    wxColourDialog dlg(parent, &data);
    if (dlg.ShowModal() != wxID_OK) return false;
    colour = WxToColorRef(dlg.GetColourData().GetColour());
    return true;
}

// Replaces the first "%d" only, so "Overlay%d" with 3 gives "Overlay3"; a pattern without it comes
// back unchanged.
std::string OverlayLabel(const std::string& pattern, int n) {
    std::string s = pattern;
    const std::size_t at = s.find("%d");
    if (at != std::string::npos) s.replace(at, 2, std::to_string(n));
    return s;
}

}  // namespace

// Passing an empty function brings back the built-in colour dialog.
void SetColorChooser(ColorChooser chooser) { Chooser() = std::move(chooser); }

// The words are moved in, but they still point into the caller's records, which must outlive the
// dialog. Build has to run before Init, since Init pushes values into the controls.
CColorDlg::CColorDlg(wxWindow* parent, const ColorSetupLayout& layout, ColorSetupWords scheme,
                     ColorSetupWords defaults, std::function<int()> gridStyleGet,
                     std::function<void(int)> gridStyleSet)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8(layout.title)),
      scheme_(std::move(scheme)),
      defaults_(std::move(defaults)),
      gridStyleGet_(std::move(gridStyleGet)),
      gridStyleSet_(std::move(gridStyleSet)) {
    Build(layout);
    Init();
}

// Binds the records behind the getters' pointers directly, not copies, so OK changes the program's
// scheme in place.
CColorDlg::CColorDlg(int bwFlag, wxWindow* parent)
    : CColorDlg(parent, SorvColorSetupLayout(),
                BindGraphColors(bwFlag ? *SorvBWGraphColorsGet() : *SorvGraphColorsGet()),
                BindGraphColors(bwFlag ? *SorvBWGraphColorsDefaultsGet() : *SorvGraphColorsDefaultsGet()),
                SorvGridStyleGet, SorvGridStyleSet) {}

void CColorDlg::Build(const ColorSetupLayout& layout) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* columns = new wxBoxSizer(wxHORIZONTAL);

    auto* singleGrid = new wxFlexGridSizer(2, wxSize(8, 4));
    for (std::size_t i = 0; i < layout.singles.size(); ++i) {
        auto* box = new CColorBox(this, layout.singles[i].id);
        // The captured index selects the entry in `values_.singles`, so swatches must be created
        // in layout order.
        box->Bind(wxEVT_LEFT_DOWN, [this, box, i](wxMouseEvent& e) {
            OnSwatchClick(box, false, static_cast<int>(i));
            e.Skip();
        });
        singles_.push_back(box);
        singleGrid->Add(box, 0, wxALIGN_CENTER_VERTICAL);
        singleGrid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(layout.singles[i].label)), 0,
                        wxALIGN_CENTER_VERTICAL);
    }
    columns->Add(singleGrid, 0, wxALL, 8);

    // A layout without overlay swatches (no label) has neither them nor the same-colour check.
    const bool overlays = !layout.overlayLabel.empty();
    auto* overlayGrid = new wxFlexGridSizer(2, wxSize(8, 4));
    for (int i = 0; overlays && i < kOverlayColorCount; ++i) {
        auto* box = new CColorBox(this, layout.overlayIds[static_cast<std::size_t>(i)]);
        box->Bind(wxEVT_LEFT_DOWN, [this, box, i](wxMouseEvent& e) {
            OnSwatchClick(box, true, i);
            e.Skip();
        });
        overlays_.push_back(box);
        overlayGrid->Add(box, 0, wxALIGN_CENTER_VERTICAL);
        overlayGrid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(OverlayLabel(layout.overlayLabel, i + 1))),
                         0, wxALIGN_CENTER_VERTICAL);
    }
    if (overlays) columns->Add(overlayGrid, 0, wxALL, 8);
    else delete overlayGrid;
    top->Add(columns);

    dotted_ = new wxCheckBox(this, layout.dottedGridId, wxString::FromUTF8(layout.dottedGridLabel));
    top->Add(dotted_, 0, wxLEFT | wxRIGHT | wxBOTTOM, 8);
    // Without overlays `same_` stays null, which is why its later uses test it first.
    if (overlays) {
        same_ = new wxCheckBox(this, layout.sameColorId, wxString::FromUTF8(layout.sameColorLabel));
        top->Add(same_, 0, wxLEFT | wxRIGHT | wxBOTTOM, 8);
    }

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* def = new wxButton(this, layout.defaultId, wxString::FromUTF8(layout.defaultLabel));
    buttons->Add(def, 0, wxRIGHT, 16);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, wxS("OK")), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxS("Cancel")));
    top->Add(buttons, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);

    if (same_) same_->Bind(wxEVT_CHECKBOX, &CColorDlg::OnSameColor, this);
    def->Bind(wxEVT_BUTTON, &CColorDlg::OnDefault, this);
    // Cancel needs no handler: wxDialog closes on wxID_CANCEL by itself, and nothing is applied.
    Bind(wxEVT_BUTTON, &CColorDlg::OnOK, this, wxID_OK);
}

void CColorDlg::Init() {
    values_ = ColorSetupLoad(scheme_, gridStyleGet_ ? gridStyleGet_() : 0);
    // Gives each swatch a value, so PushValues can index safely if the layout has more swatches
    // than the scheme has words; the added entries are 0.
    values_.singles.resize(singles_.size());
    PushValues();
}

// The dotted box has no event handler, so its state reaches `values_` only through this call.
void CColorDlg::TakeChecks() {
    values_.dottedGrid = dotted_->GetValue();
    values_.sameColor = same_ && same_->GetValue();
}

// Swatches read `m_color` only while painting, so the final refresh, which includes child windows,
// is what makes new colours visible.
void CColorDlg::PushValues() {
    for (std::size_t i = 0; i < singles_.size(); ++i) singles_[i]->m_color = values_.singles[i];
    for (std::size_t i = 0; i < overlays_.size(); ++i) overlays_[i]->m_color = values_.overlays[i];
    dotted_->SetValue(values_.dottedGrid);
    if (same_) same_->SetValue(values_.sameColor);
    Refresh(false);
}

void CColorDlg::OnSwatchClick(CColorBox* box, bool overlay, int index) {
    TakeChecks();
    // In same-colour mode the overlay swatches only mirror the first colour, so clicks on them are
    // ignored.
    if (overlay && values_.sameColor) return;
    // The chooser works on a copy; a cancelled choice leaves both the swatch and `values_`
    // untouched.
    ColorRef c = box->m_color;
    if (!ChooseColour(this, c)) return;
    box->m_color = c;
    if (overlay) values_.overlays[static_cast<std::size_t>(index)] = c;
    else values_.singles[static_cast<std::size_t>(index)] = c;
    box->Refresh(false);
}

void CColorDlg::OnSameColor(wxCommandEvent&) {
    // Must come first: it brings in the flag that decides the overlay colours, and saves the
    // dotted tick that PushValues would otherwise reset to its old value.
    TakeChecks();
    ColorSetupShowOverlays(values_, scheme_);
    PushValues();
}

void CColorDlg::OnDefault(wxCommandEvent&) {
    // TakeChecks isn't needed here: the dotted flag is overwritten, and OnSameColor already keeps
    // the same-colour flag current.
    ColorSetupDefault(values_, defaults_);
    if (gridStyleSet_) gridStyleSet_(0);
    PushValues();
}

void CColorDlg::OnOK(wxCommandEvent&) {
    TakeChecks();
    const int gridStyle = ColorSetupApply(values_, scheme_);
    if (gridStyleSet_) gridStyleSet_(gridStyle);
    EndModal(wxID_OK);
}

// ---- Overlay colour list and dialog --------------------------------------------

CColorListBox::CColorListBox(wxWindow* parent, wxWindowID id, const wxSize& size)
    : wxVListBox(parent, id, wxDefaultPosition, size, wxBORDER_SUNKEN) {}

void CColorListBox::AddColor(ColorRef c) {
    colors_.push_back(c);
    // The list box draws as many rows as this count says, so it must follow the vector's size.
    SetItemCount(colors_.size());
}

void CColorListBox::OnDrawBackground(wxDC& dc, const wxRect& rect, size_t) const {
    // The window colour behind every item; selection shows as an outline only.
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(rect);
}

void CColorListBox::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const {
    if (n >= colors_.size()) return;
    wxRect inner = rect;
    // A 16-pixel row leaves a 12-pixel bar, so the selection outline around the full row stays
    // clear of the colour.
    inner.Deflate(2);
    const wxColour c = ColorRefToWx(colors_[n]);
    dc.SetBrush(wxBrush(c));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(inner);
    if (IsSelected(n)) {
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetPen(*wxBLACK_PEN);
        dc.DrawRectangle(rect);
    }
}

COvrClrDlg::COvrClrDlg(int index, const GraphColors& scheme, wxWindow* parent, const std::string& title)
    : COvrClrDlg(index, scheme.overlay, parent, title, 1333) {}

COvrClrDlg::COvrClrDlg(int index, const std::array<ColorRef, kOverlayColorCount>& overlays, wxWindow* parent,
                       const std::string& title, int listId)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8(title)), index_(index) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    list_ = new CColorListBox(this, listId, wxSize(120, 16 * 10));
    for (ColorRef c : overlays) list_->AddColor(c);
    // Runs after the colours are added, because a row must exist to be selected. An index of 15 or
    // -1 selects row 0.
    list_->SetSelection(index >= 0 && index < kOverlayColorCount ? index : 0);
    top->Add(list_, 1, wxEXPAND | wxALL, 8);
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);
    Bind(wxEVT_BUTTON, &COvrClrDlg::OnOK, this, wxID_OK);
    // A double-click takes the same path as the OK button.
    list_->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent& e) { OnOK(e); });
}

void COvrClrDlg::OnOK(wxCommandEvent&) {
    const int sel = list_->GetSelection();
    // No selection is reported as -1 and becomes 0. After Cancel this line hasn't run, so GetIndex
    // still returns the constructor's index, even one out of range.
    index_ = sel >= 0 && sel < kOverlayColorCount ? sel : 0;
    EndModal(wxID_OK);
}
