/*
 * Builds the decay window and turns its controls into changes on the graph's model. Every band,
 * tail, method or T60 choice ends in Recompute, which copies the controls into the model, computes
 * the curve and, when a marker is set, stores the band's result in log_ and shows it as text.
 * OnInitDialog supplies the samples those steps need; until then samples_ is null and both
 * Recompute and RunIso return at once. log_ collects the results obtained with cursor and marker,
 * while iso_ holds the automatic evaluation, so neither overwrites the other.
 */
#include "room/ui/rev_dlg.h"
#include "shell/ui/arrow_spin.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/spinbutt.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "platform/message_box.h"
#include "res/sorv/sorv_ids.h"
#include "res/sorv/sorv_resources.h"
#include "room/ui/graph_view.h"
#include "room/ui/grid_report_dlg.h"
#include "room/ui/rev_est_setup_dlg.h"
#include "room/ui/room_register.h"
#include "shell/pir_view.h"
#include "shell/vam_doc.h"

namespace {

// The row chosen in the combo is used unchanged as the index into log_.centre and as the band
// given to RevLogStore, so the order here must stay that of the log's bands.
constexpr const char* kBandNames[] = {"Wide", "62.5Hz", "125 Hz", "250 Hz", "500 Hz",
                                      "1 kHz", "2 kHz", "4 kHz", "8 kHz"};

// The layout's client size and the result line's width in it, which the
// widest result line widens (the graph with it) so the line is whole.
constexpr int kClientWidth = 680, kClientHeight = 420, kResultWidth = 556;

// The text is measured in the default GUI font because its width differs between systems. A widest
// line of 560 pixels gives 560 + 8 - 556 = 12 extra and a client width of 692; a line of 548 or
// less leaves the width at 680.
wxSize RevClientSize(const wxWindow& parent) {
    const wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    int width = 0, height = 0;
    parent.GetTextExtent(wxString::FromUTF8(RevWidestResultLine()), &width, &height, nullptr, nullptr, &font);
    constexpr int kSpare = 8;  // the label's own padding
    return wxSize(kClientWidth + std::max(0, width + kSpare - kResultWidth), kClientHeight);
}

}  // namespace

CRevDlg::CRevDlg(CPirView& view)
    : GraphDialog(kTemplateId, view.Canvas(), wxS("Acoustical Energy Decay"), RevClientSize(*view.Canvas())),
      pirView_(view) {
    using namespace graphcmd;
    // Measured a second time because the first result went straight to the base class. The
    // difference widens the graph and the result line and moves the right-hand column: with 12
    // extra pixels the graph is 572 wide and the column starts at 580.
    const int wider = RevClientSize(*view.Canvas()).x - kClientWidth;
    SetIcon(SorvProgramIcon());
    RevLogInit(log_);

    edit_ = new wxMenu;
    edit_->Append(kCopy, wxS("&Copy\tCtrl+C"));
    edit_->AppendCheckItem(kBlackWhite, wxS("&B/W background color\tCtrl+B"));
    edit_->Append(CommandId(kSetMarker), wxS("&Set marker"));
    edit_->Append(CommandId(kDeleteMarker), wxS("&Delete marker"));
    iso_menu_ = new wxMenu;
    iso_menu_->Append(CommandId(sorv_id::kOctGraph), wxS("&Graphical presentation for 1/1 octave bands"));
    iso_menu_->Append(CommandId(sorv_id::kOctTable), wxS("&Table presentation for 1/1 octave bands"));
    iso_menu_->Append(CommandId(sorv_id::kThirdGraph), wxS("G&raphical presentation for 1/3 octave bands"));
    iso_menu_->Append(CommandId(sorv_id::kThirdTable), wxS("Ta&ble presentation for 1/3 octave bands"));
    iso_menu_->AppendSeparator();
    iso_menu_->Append(CommandId(sorv_id::kIsoSetup), wxS("&Setup "));
    AddMenuButton(wxS("Edit"), edit_, wxPoint(0, 0), wxSize(50, 24));
    AddMenuButton(wxS("Automatic ISO3382 evaluation"), iso_menu_, wxPoint(52, 0), wxSize(220, 24));

    // Only a plain window that carries the graph's id and rectangle; SetGraph below gets the same
    // id together with the CRevView.
    new wxWindow(this, kGraph, wxPoint(0, 26), wxSize(560 + wider, 364));
    // Its size is the layout's: the text does not resize it.
    resultText_ = new wxStaticText(this, kResult, wxS(""), wxPoint(4, 396), wxSize(kResultWidth + wider, 20),
                                   wxST_NO_AUTORESIZE);
    const int x = 568 + wider;
    new wxStaticText(this, kFilterLabel, wxS("Filtering"), wxPoint(x, 28));
    band_ = new wxChoice(this, kBand, wxPoint(x, 44), wxSize(100, -1));
    for (const char* b : kBandNames) band_->Append(wxString::FromUTF8(b));
    new wxButton(this, kT60, wxS("T60"), wxPoint(x, 78), wxSize(100, 26));
    new wxStaticText(this, kTailLabel, wxS("Noise Tail"), wxPoint(x, 110));
    tail_ = new wxChoice(this, kTail, wxPoint(x, 126), wxSize(100, -1));
    tail_->Append(wxS("Auto"));
    // Row 0 is the automatic tail and row k stands for 5 * k percent, from 5% to 95%. Recompute
    // hands RevTailLength the row, not the percentage, so the rows cannot be reordered on their
    // own.
    for (int k = 1; k <= 19; ++k) tail_->Append(wxString::FromUTF8(std::to_string(5 * k) + "%"));
    method_ = new wxChoice(this, kMethod, wxPoint(x, 160), wxSize(100, -1));
    method_->Append(wxS("Trunc"));
    method_->Append(wxS("Sub"));
    new wxStaticText(this, kRangeLabel, wxS("dB range"), wxPoint(x, 194));
    range_ = new wxChoice(this, kRange, wxPoint(x, 212), wxSize(100, -1));
    // Row i stands for 10 * (i + 1) dB; the kRange handler below relies on this when it turns the
    // row back into a number.
    for (int r = 10; r <= 100; r += 10) range_->Append(wxString::FromUTF8(std::to_string(r)));
    new wxButton(this, kLog, wxS("Log"), wxPoint(x, 250), wxSize(100, 26));
    new wxStaticText(this, kZoomLabel, wxS("Zoom"), wxPoint(x, 290));
    AddSpin(kZoomSpin, wxPoint(x, 308), wxDefaultSize);
    new wxButton(this, kZoomMax, wxS("Max"), wxPoint(x + 40, 306), wxSize(60, 22));
    new wxButton(this, kZoomMin, wxS("Min"), wxPoint(x + 40, 330), wxSize(60, 22));
    new wxStaticText(this, kScrollLabel, wxS("Scroll"), wxPoint(x, 362));
    new ArrowSpin(this, kScrollSpin, wxPoint(x, 380), wxDefaultSize, wxSP_HORIZONTAL);

    AddControl(kGraph, kAnchorStretchWidth | kAnchorStretchHeight);
    AddControl(kResult, kAnchorMoveDown | kAnchorStretchWidth);
    for (int id : {kFilterLabel, kBand, kT60, kTailLabel, kTail, kMethod, kRangeLabel, kRange, kLog})
        AddControl(id, kAnchorMoveRight);
    for (int id : {kZoomLabel, kZoomSpin, kZoomMax, kZoomMin, kScrollLabel, kScrollSpin})
        AddControl(id, kAnchorMoveRight | kAnchorMoveDown);
    SetGraph(&graph, kGraph);

    // A band is checked against the sample rate before it is computed, while tail and method go
    // straight to Recompute. Only the T60 button passes true, so changing a choice without a
    // marker just refreshes the curve and never brings up the prompt.
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { BandChanged(); }, kBand);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { Recompute(false); }, kTail);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { Recompute(false); }, kMethod);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { SetRange(10 * (range_->GetSelection() + 1)); }, kRange);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Recompute(true); }, kT60);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowLog(); }, kLog);
    BindSpanControls(*this, graph, graph.model, kZoomSpin, kScrollSpin, kZoomMax, kZoomMin);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Step(&RevViewModel::SetMarker); }, CommandId(kSetMarker));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Step(&RevViewModel::DeleteMarker); }, CommandId(kDeleteMarker));
    // The command is captured by value because the loop variable is gone by the time a menu item
    // is picked.
    for (int c : {sorv_id::kOctGraph, sorv_id::kOctTable, sorv_id::kThirdGraph, sorv_id::kThirdTable})
        Bind(wxEVT_MENU, [this, c](wxCommandEvent&) { RunIso(c); }, CommandId(c));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        CRevAutoEstSetup dlg(this);
        dlg.ShowModal();
    }, CommandId(sorv_id::kIsoSetup));
}

// Taking the operation as a member pointer lets both marker commands share one redraw. The model
// changes even when there is no graph window to draw it.
void CRevDlg::Step(void (RevViewModel::*op)()) {
    (graph.model.*op)();
    if (HasGraph()) graph.Redraw();
}

// The base class goes first, and the graph is used only after HasGraph confirms it. Without a
// graph or a CVamDoc the dialog still opens, but samples_ stays null and the computing commands do
// nothing.
bool CRevDlg::OnInitDialog() {
    GraphDialog::OnInitDialog();
    band_->SetSelection(0);
    tail_->SetSelection(0);
    method_->SetSelection(0);
    // Selecting a row from code sends no wxEVT_CHOICE, so neither SetRange nor Recompute runs from
    // these four calls.
    range_->SetSelection(6);  // 70 dB
    const auto* doc = dynamic_cast<const CVamDoc*>(pirView_.GetDocument());
    if (!HasGraph() || !doc) return true;
    if (graph.IsBlackWhite()) graph.SetBlackWhite();
    else graph.SetColor();
    header_ = doc->params;
    // This points into the document's own vector, which must not be resized or freed while the
    // dialog is in use; header_ is a copy.
    samples_ = doc->impulseResponse.data();
    graph.SetData(header_, samples_);
    const std::string title = doc->GetTitle().utf8_string();
    graph.SetSourceFileName(title);
    SetTitle(wxString::FromUTF8("Acoustical Energy Decay (" + title + ")"));
    return true;
}

// The first test covers both no selection (-1) and a row beyond the log's bands, and has to come
// before log_.centre is read.
void CRevDlg::BandChanged() {
    const int band = band_->GetSelection();
    if (band < 0 || band >= log_.bandCount) return;
    if (!DecayBandUsable(log_.centre[band], header_.sampleRate)) {
        band_->SetSelection(0);
        return;
    }
    Recompute(false);
}

// The model's method, tail and band centre must be set before graph.Compute, which takes nothing
// but the samples as argument, and m.result is read only after it.
void CRevDlg::Recompute(bool t60) {
    if (!samples_) return;
    RevViewModel& m = graph.model;
    // Tested before any control is copied, so a refused T60 leaves the model and the log as they
    // were.
    if (t60 && !m.HasMarker()) {
        plat::MessageBox("To calculate T60:\nSet Cursor with left mouse click!\nSet Marker with right mouse click!",
                         plat::kBoxOk | plat::kBoxIconInformation, this);
        return;
    }
    // The std::max calls here turn wxNOT_FOUND (-1) into the first row, so an empty combo cannot
    // give a negative index.
    const int band = std::max(band_->GetSelection(), 0);
    m.method = std::max(method_->GetSelection(), 0);
    m.tail = RevTailLength(tail_->GetSelection(), m.Count());
    m.bandCentre = float(log_.centre[band]);
    wxBusyCursor busy;
    graph.Compute(samples_);
    if (HasGraph()) graph.Redraw();
    // The curve needs no marker, but a decay time does: without one, the log and the result line
    // keep their earlier content.
    if (!m.HasMarker()) return;
    // This is reached from every recompute with a marker, so a changed tail or method also
    // replaces the band's stored result, not only the T60 button.
    RevLogStore(log_, band, m.result);
    result_ = RevResultLine(log_.centre[band], m.result);
    resultText_->SetLabel(wxString::FromUTF8(result_));
}

// The range only scales the drawing, so a redraw is enough and the decay is not computed again.
void CRevDlg::SetRange(int range) {
    graph.model.range = range;
    if (HasGraph()) graph.Redraw();
}

// The ratios depend on the stored bands, which may have changed since the log was last shown, so
// they are worked out anew before the table opens on log_.
void CRevDlg::ShowLog() {
    log_.ComputeBassRatio();
    log_.ComputeTrebleRatio();
    log_.name = graph.GetSourceFileName();
    SaySignalProblem(RevLogProblem(log_), this);
    CDlgGridReport dlg(&log_, this);
    dlg.ShowModal();
}

void CRevDlg::RunIso(int command) {
    if (!samples_) return;
    wxBusyCursor busy;
    RunIsoEvaluation(iso_, command, samples_, header_, graph.GetSourceFileName(), this);
}

// The problem message does not stop the window: the dialog opens after it either way. Only a view
// without a CVamDoc returns false.
bool RunRevWindow(CPirView& view, int) {
    const auto* doc = dynamic_cast<const CVamDoc*>(view.GetDocument());
    if (!doc) return false;
    // A response without signal, or without a decay to evaluate, gives no
    // value: why is said once, before the window opens, as the ISO 3382
    // commands say it.
    SaySignalProblem(RoomDecayProblem(doc->params, doc->impulseResponse.data()), view.Canvas());
    CRevDlg dlg(view);
    dlg.ShowModal();
    return true;
}
