/*
 * Runs a modal window that plots distortion percentages against frequency, beside the controls
 * that set what is plotted. KorvoRunPercentageDistortion opens it; the constructor computes the
 * percentages and builds and binds the controls, then OnInitDialog creates the graph over a
 * placeholder. Choices live in two places: the shared record behind DistGraphSetupGet and the
 * graph's own state, which is what gets drawn. The range and switch handlers update both and end
 * in Repaint, while the combos' indexes pass through DataExchange. Percent autofit is the
 * exception, reaching the record only through OnOK.
 */
#include "korvo/measure/dist_freq_dlg.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

#include "korvo/core/korvo_doc.h"
#include "korvo/core/korvo_graph_ui.h"
#include "korvo/core/korvo_view.h"
#include "platform/message_box.h"
#include "res/korvo/korvo_ids.h"
#include "res/korvo/korvo_resources.h"
#include "shell/ui/command_ids.h"

namespace {

// The check boxes and the switch each inverts.
struct Switch {
    int control;
    // A member pointer, so one table row serves both the shared record and the graph's state,
    // which have the same type.
    std::int32_t DistGraphSetup::*field;
    const char* label;
    // True for the lower group; it selects the boxes' position and lets OnInitDialog hide them
    // when the document has no overlays.
    bool overlay;
};
constexpr Switch kSwitches[] = {
    {CDistDlg::kThd, &DistGraphSetup::showThd, "THD", false},
    {CDistDlg::kD2, &DistGraphSetup::showD2, "D2", false},
    {CDistDlg::kD3, &DistGraphSetup::showD3, "D3", false},
    {CDistDlg::kD4, &DistGraphSetup::showD4, "D4", false},
    {CDistDlg::kD5, &DistGraphSetup::showD5, "D5", false},
    {CDistDlg::kD6, &DistGraphSetup::showD6, "D6+", false},
    {CDistDlg::kThdOvr, &DistGraphSetup::showThdOvr, "THD", true},
    {CDistDlg::kD2Ovr, &DistGraphSetup::showD2Ovr, "D2", true},
    {CDistDlg::kD3Ovr, &DistGraphSetup::showD3Ovr, "D3", true},
    {CDistDlg::kD4Ovr, &DistGraphSetup::showD4Ovr, "D4", true},
    {CDistDlg::kD5Ovr, &DistGraphSetup::showD5Ovr, "D5", true},
    {CDistDlg::kD6Ovr, &DistGraphSetup::showD6Ovr, "D6+", true},
};

// Accelerator table 156: Ctrl+C copy, Ctrl+B black and white, Ctrl+P the window's picture.
const int kCopyCommand = CommandId(korvo_id::kEditCopy);
const int kBlackWhiteCommand = CommandId(korvo_id::kBwBackground);
const int kWindowBitmapCommand = CommandId(korvo_id::kCopyWindow);

// Entries are appended in list order and not sorted, so a selection index is also the index into
// the list; DataExchange and the DistListValue calls rely on that. The parent window owns the
// control.
template <std::size_t N>
wxChoice* Combo(wxWindow* parent, int id, const std::array<float, N>& list, wxPoint at, int width) {
    auto* c = new wxChoice(parent, id, at, wxSize(width, -1));
    for (float v : list) c->Append(wxString::FromUTF8(DistListText(v)));
    return c;
}

}  // namespace

CDistDlg::CDistDlg(wxWindow* parent, KorvoDocModel& doc, const std::string& title)
    : CResizingDialog(kTemplateId, parent, wxS("Distortion (%) vs. frequency"), wxSize(690, 450)),
      doc_(doc),
      graph_(&doc, title) {
    doc_.current.ComputeDistortionPercent();
    // The same choice and bounds test as CDistGraph::Overlay, so the overlay that gets drawn is
    // the one computed here. An index below 0 or past the vector means there is no overlay to
    // compute.
    const int shown = doc_.FirstShownOverlay();
    if (shown >= 0 && shown < static_cast<int>(doc_.overlays.size()))
        doc_.overlays[static_cast<std::size_t>(shown)].ComputeDistortionPercent();
    const DistGraphSetup& g = *DistGraphSetupGet();
    topIndex = DistListIndex(kDistTopList, g.pctTop);
    bottomIndex = DistListIndex(kDistBottomList, g.pctBottom);
    lowIndex = DistListIndex(kDistLowList, g.frLow);
    highIndex = DistListIndex(kDistHighList, g.frHigh);

    // The graph's place; the graph takes it over when the window opens.
    new wxWindow(this, kGraph, wxPoint(6, 6), wxSize(504, 400));
    new wxStaticBox(this, kRangeGroup, wxS("D% range"), wxPoint(516, 2), wxSize(168, 214));
    new wxStaticText(this, kTopText, wxS("Top"), wxPoint(524, 28));
    Combo(this, kTop, kDistTopList, wxPoint(578, 20), 98);
    new wxStaticText(this, kBottomText, wxS("Bottom"), wxPoint(524, 62));
    Combo(this, kBottom, kDistBottomList, wxPoint(578, 54), 98);
    new wxButton(this, kPercentAutofit, wxS("&Autofit"), wxPoint(524, 88), wxSize(152, 28));
    new wxStaticBox(this, kOverlayGroup, wxS("Overlay"), wxPoint(516, 222), wxSize(168, 104));
    for (std::size_t i = 0; i < std::size(kSwitches); ++i) {
        const Switch& s = kSwitches[i];
        // Each group has six boxes in two columns, so the table's order is the layout. For index
        // 11, 11 % 6 = 5 gives row 2 and 11 % 2 gives column 1, which puts the box at x 606, y
        // 300.
        const int row = static_cast<int>(i % 6) / 2, column = static_cast<int>(i % 2);
        new wxCheckBox(this, s.control, wxString::FromUTF8(s.label), wxPoint(530 + 76 * column, (s.overlay ? 244 : 124) + 28 * row));
    }
    new wxStaticText(this, kRangeText, wxS("Range: "), wxPoint(8, 420));
    Combo(this, kLow, kDistLowList, wxPoint(58, 412), 76);
    new wxStaticText(this, kToText, wxS("to"), wxPoint(140, 420));
    Combo(this, kHigh, kDistHighList, wxPoint(160, 412), 86);
    new wxStaticText(this, kHzText, wxS("Hz"), wxPoint(250, 420));
    // The buttons at their own sizes, left to right from the range.
    int x = 276;
    // The braced list is evaluated whole, so all four buttons exist at x 276 before the body first
    // runs and spreads them out. A best width of 48 is raised to 60, and the next button then
    // starts at 276 + 60 + 6 = 342.
    for (wxAnyButton* b : std::initializer_list<wxAnyButton*>{
             new wxButton(this, kFrequencyAutofit, wxS("Auto&fit"), wxPoint(x, 412), wxDefaultSize, wxBU_EXACTFIT),
             new wxToggleButton(this, kThickPen, wxS("&Thick pen"), wxPoint(x, 412), wxDefaultSize, wxBU_EXACTFIT),
             new wxToggleButton(this, kBlackWhite, wxS("&B/W"), wxPoint(x, 412), wxDefaultSize, wxBU_EXACTFIT),
             new wxButton(this, kCopy, wxS("&Copy"), wxPoint(x, 412), wxDefaultSize, wxBU_EXACTFIT)}) {
        const wxSize best = b->GetBestSize();
        b->SetSize(x, 412, std::max(best.x, 60), best.y);
        x += b->GetSize().x + 6;
    }
    new wxButton(this, wxID_OK, wxS("OK"), wxPoint(614, 412), wxSize(70, -1));
    // No Cancel button: Esc and the close box leave without storing the ranges.
    SetEscapeId(wxID_CANCEL);

    // Extra width and height go to the graph; the right-hand panel follows the right edge, the
    // bottom row the lower edge, and OK follows both.
    AddControl(kGraph, kAnchorStretchWidth | kAnchorStretchHeight);
    for (int id : {int(kRangeGroup), int(kOverlayGroup), int(kTopText), int(kBottomText), int(kTop), int(kBottom),
                   int(kPercentAutofit)})
        AddControl(id, kAnchorMoveRight);
    for (const Switch& s : kSwitches) AddControl(s.control, kAnchorMoveRight);
    AddControl(wxID_OK, kAnchorMoveRight | kAnchorMoveDown);
    for (int id : {int(kRangeText), int(kToText), int(kHzText), int(kLow), int(kHigh), int(kFrequencyAutofit),
                   int(kThickPen), int(kBlackWhite), int(kCopy)})
        AddControl(id, kAnchorMoveDown);

    // The id is captured by value, as the loop variable is gone when the event arrives. OnRange
    // needs it to store just the range that changed.
    for (int id : {int(kTop), int(kBottom), int(kLow), int(kHigh)})
        Bind(wxEVT_CHOICE, [this, id](wxCommandEvent&) { OnRange(id); }, id);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnPercentAutofit(); }, kPercentAutofit);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnFrequencyAutofit(); }, kFrequencyAutofit);
    for (const Switch& s : kSwitches) {
        const int id = s.control;
        Bind(wxEVT_CHECKBOX, [this, id](wxCommandEvent&) { OnSwitch(id); }, id);
    }
    Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) { OnThickPen(); }, kThickPen);
    Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) { OnBlackWhite(); }, kBlackWhite);
    // An accelerator arrives as a menu event, so the shortcut needs a binding of its own beside
    // the button's.
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnBlackWhite(); }, kBlackWhiteCommand);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCopy(); }, kCopy);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnCopy(); }, kCopyCommand);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { KorvoCopyWindowBitmap(this); }, kWindowBitmapCommand);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
}

bool CDistDlg::OnInitDialog() {
    CResizingDialog::OnInitDialog();
    const wxAcceleratorEntry keys[] = {{wxACCEL_CTRL, 'C', kCopyCommand},
                                       {wxACCEL_CTRL, 'B', kBlackWhiteCommand},
                                       {wxACCEL_CTRL, 'P', kWindowBitmapCommand}};
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(std::size(keys)), keys));
    // Without a graph the window still opens with its combos filled; HasGraph later stops Repaint
    // and OnCopy from using the graph.
    if (!graph_.CreateOnDlgItem(kGraph, this)) {
        plat::MessageBox("Can't create DistView object...\n", 0, this);
        DataExchange(false);
        return true;
    }
    SetIcon(KorvoProgramIcon());
    graph_.LayoutAndFirstPaint();
    // Without overlays the overlay group goes; its switches keep their values.
    if (doc_.overlays.empty()) {
        FindWindow(kOverlayGroup)->Hide();
        for (const Switch& s : kSwitches)
            if (s.overlay) FindWindow(s.control)->Hide();
    }
    const DistGraphSetup& g = *DistGraphSetupGet();
    // The graph's constructor turned its overlay switches off; here they take on the recorded
    // values, together with the boxes.
    for (const Switch& s : kSwitches) {
        static_cast<wxCheckBox*>(FindWindow(s.control))->SetValue(g.*s.field != 0);
        graph_.state.*s.field = g.*s.field;
    }
    static_cast<wxToggleButton*>(FindWindow(kBlackWhite))->SetValue(graph_.UsesBW());
    static_cast<wxToggleButton*>(FindWindow(kThickPen))->SetValue(KorvoThickPen() != 0);
    // Taken from the lists rather than from the record, so the plotted range matches what the
    // combos show even if the record held a value that its list lacks.
    graph_.state.pctTop = DistListValue(kDistTopList, topIndex);
    graph_.state.pctBottom = DistListValue(kDistBottomList, bottomIndex);
    graph_.state.frLow = DistListValue(kDistLowList, lowIndex);
    graph_.state.frHigh = DistListValue(kDistHighList, highIndex);
    DataExchange(false);
    return true;
}

void CDistDlg::DataExchange(bool in) {
    const std::pair<int, int*> fields[] = {
        {kTop, &topIndex}, {kBottom, &bottomIndex}, {kLow, &lowIndex}, {kHigh, &highIndex}};
    for (auto [id, index] : fields) {
        auto* combo = static_cast<wxChoice*>(FindWindow(id));
        // With nothing selected the index keeps its old value, so wxNOT_FOUND is not stored as a
        // list position.
        if (!in) combo->SetSelection(*index);
        else if (combo->GetSelection() != wxNOT_FOUND) *index = combo->GetSelection();
    }
}

void CDistDlg::OnSizeEvent(wxSizeEvent& event) {
    // The whole window is marked for repainting with its background, because controls that move
    // with the edges uncover the places they leave.
    Refresh(true);
    CResizingDialog::OnSizeEvent(event);
}

void CDistDlg::Repaint() {
    if (HasGraph()) graph_.Refresh(false);
}

// A choice in a combo goes to the record and the graph at once, so it outlasts the window however
// that is closed. Only the range of the changed combo is written: an autofitted percent range
// still waiting for OK is not stored by a change of frequency.
void CDistDlg::OnRange(int control) {
    DataExchange(true);
    DistGraphSetup& g = *DistGraphSetupGet();
    switch (control) {
        case kTop: g.pctTop = graph_.state.pctTop = DistListValue(kDistTopList, topIndex); break;
        case kBottom: g.pctBottom = graph_.state.pctBottom = DistListValue(kDistBottomList, bottomIndex); break;
        case kLow: g.frLow = graph_.state.frLow = DistListValue(kDistLowList, lowIndex); break;
        case kHigh: g.frHigh = graph_.state.frHigh = DistListValue(kDistHighList, highIndex); break;
        default: return;
    }
    Repaint();
}

// Fits the percent range to the current curve alone; the overlay is not considered. A curve
// without distortion points leaves the range as it is.
void CDistDlg::OnPercentAutofit() {
    float top = 0, bottom = 0;
    if (!DistPercentAutofit(doc_.current, top, bottom)) return;
    // All four combos are read first because all four are written back below; the frequency pair
    // thus comes through unchanged.
    DataExchange(true);
    topIndex = DistListIndex(kDistTopList, top);
    bottomIndex = DistListIndex(kDistBottomList, bottom);
    DataExchange(false);
    // The record takes them only on OK.
    graph_.state.pctTop = top;
    graph_.state.pctBottom = bottom;
    Repaint();
}

// Unlike the percent autofit, this stores its result in the record at once, so it is kept even
// when the window is left by Esc.
void CDistDlg::OnFrequencyAutofit() {
    float low = 0, high = 0;
    if (!DistFrequencyAutofit(doc_.current, low, high)) return;
    DataExchange(true);
    lowIndex = DistListIndex(kDistLowList, low);
    highIndex = DistListIndex(kDistHighList, high);
    DataExchange(false);
    DistGraphSetup& g = *DistGraphSetupGet();
    g.frLow = graph_.state.frLow = low;
    g.frHigh = graph_.state.frHigh = high;
    Repaint();
}

// The record decides, not the box: its value is inverted, with any nonzero value counting as on,
// and the box is set to match. SetValue sends no event, so the handler is not entered again.
void CDistDlg::OnSwitch(int control) {
    for (const Switch& s : kSwitches) {
        if (s.control != control) continue;
        DistGraphSetup& g = *DistGraphSetupGet();
        g.*s.field = g.*s.field ? 0 : 1;
        static_cast<wxCheckBox*>(FindWindow(control))->SetValue(g.*s.field != 0);
        graph_.state.*s.field = g.*s.field;
        Repaint();
        return;
    }
}

// SetThickPen only sets a flag that is read when pens are made, so the scheme in use is selected
// again to rebuild them. Without that step the repaint would still use the old pens.
void CDistDlg::OnThickPen() {
    graph_.SetThickPen(!graph_.ThickPen());
    static_cast<wxToggleButton*>(FindWindow(kThickPen))->SetValue(graph_.ThickPen());
    if (graph_.UsesBW()) graph_.UseBW();
    else graph_.UseNormal();
    Repaint();
}

// Serves both the button and Ctrl+B. A click has already flipped the button and the shortcut has
// not, so the button is set from the graph's scheme in either case.
void CDistDlg::OnBlackWhite() {
    if (graph_.UsesBW()) graph_.UseNormal();
    else graph_.UseBW();
    static_cast<wxToggleButton*>(FindWindow(kBlackWhite))->SetValue(graph_.UsesBW());
    Repaint();
}

void CDistDlg::OnCopy() {
    if (HasGraph()) graph_.CopyWithCaption(this);
}

// Stores the percent range, which after an autofit exists only in the combos and the graph. The
// frequency range needs no store here, as OnRange and OnFrequencyAutofit have already written it.
void CDistDlg::OnOK() {
    DataExchange(true);
    DistGraphSetup& g = *DistGraphSetupGet();
    g.pctTop = DistListValue(kDistTopList, topIndex);
    g.pctBottom = DistListValue(kDistBottomList, bottomIndex);
    EndModal(wxID_OK);
}

void KorvoRunPercentageDistortion(CKorvoView& view) {
    CKorvoDoc* doc = view.Doc();
    if (!doc) return;
    // A reference into the document, so cursor keys pressed in the window move this very curve's
    // cursor; the value saved below undoes those moves.
    KorvoData& c = doc->model.current;
    // While the window is open the cursor lies inside the distortion points
    // (a curve without them keeps its cursor: SetCursor refuses -1).
    const int saved = c.GetCursor();
    // With the cursor at 150 and 100 distortion points, it stands at 99 when the window opens and
    // at 150 again afterwards.
    if (saved >= c.DistortionCount()) c.SetCursor(c.DistortionCount() - 1);
    {
        // The block ends the dialog's life before the cursor is set back, so the graph is gone by
        // the time the curve changes.
        wxWindow* canvas = view.Canvas();
        CDistDlg dlg(canvas ? wxGetTopLevelParent(canvas) : nullptr, doc->model, doc->GetTitle().utf8_string());
        dlg.ShowModal();
    }
    c.SetCursor(saved);
    if (KorvoIsBlackWhite()) view.ApplyBwPalette();
    else view.ApplyColorPalette();
    view.Repaint(true);
}
