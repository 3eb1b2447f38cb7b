/*
 * Shows the envelope of the open document's impulse response in a modal window with a choice of dB
 * range, time window, zoom and marker. RunEtcWindow checks the document and reports a signal
 * problem, then runs the dialog, whose OnInitDialog loads the samples into the graph with the
 * window type kept in the settings. Choosing another type loads them again, while range and marker
 * changes touch only the model and repaint. The destructor saves the zoom, so it is kept however
 * the window is closed.
 */
#include "room/ui/etc_dlg.h"
#include "shell/ui/arrow_spin.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>

#include "res/sorv/sorv_resources.h"
#include "room/decay.h"
#include "room/ui/graph_view.h"
#include "room/ui/room_register.h"
#include "shell/pir_view.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/dialog_range.h"
#include "shell/vam_doc.h"

CEtcDlg::CEtcDlg(CPirView& view)
    : GraphDialog(kTemplateId, view.Canvas(), wxS("Impulse Response Envelope (ETC)"), wxSize(660, 400)),
      pirView_(view) {
    using namespace graphcmd;
    SetIcon(SorvProgramIcon());
    edit_ = new wxMenu;
    edit_->Append(kCopy, wxS("&Copy\tCtrl+C"));
    edit_->AppendCheckItem(kBlackWhite, wxS("&B/W background color\tCtrl+B"));
    edit_->Append(CommandId(kSetMarker), wxS("&Set marker"));
    edit_->Append(CommandId(kDeleteMarker), wxS("&Delete marker"));
    AddMenuButton(wxS("Edit"), edit_, wxPoint(0, 0), wxSize(50, 24));

    new wxWindow(this, kGraph, wxPoint(0, 26), wxSize(540, 374));
    const int x = 548;
    new wxStaticText(this, kRangeLabel, wxS("dB range"), wxPoint(x, 30));
    range_ = new wxChoice(this, kRange, wxPoint(x, 48), wxSize(100, -1));
    // Entry i stands for 10 · (i + 1) dB, the rule the handler below uses to turn a selection back
    // into a range: index 6 gives 70.
    for (int r = 10; r <= 100; r += 10) range_->Append(wxString::FromUTF8(std::to_string(r)));
    new wxStaticText(this, kWindowLabel, wxS("Window"), wxPoint(x, 90));
    window_ = new wxChoice(this, kWindow, wxPoint(x, 108));
    // The position in this list is the window type itself, as passed to SetData and stored in
    // etcWindow. Reordering the names would change what a stored number selects, and a fifth one
    // would need the limit in SetWindow raised.
    for (const char* w : {"Uniform", "Half-Hann", "Speech", "Causal"}) window_->Append(wxString::FromUTF8(w));
    // Sized after the names are in, since the best width depends on the longest entry; −1 leaves
    // the height alone.
    window_->SetSize(wxSize(window_->GetBestSize().x, -1));
    new wxStaticText(this, kZoomLabel, wxS("Zoom"), wxPoint(x, 250));
    AddSpin(kZoomSpin, wxPoint(x, 268), wxDefaultSize);
    new wxButton(this, kZoomMax, wxS("Max"), wxPoint(x + 40, 266), wxSize(60, 22));
    new wxButton(this, kZoomMin, wxS("Min"), wxPoint(x + 40, 290), wxSize(60, 22));
    new wxStaticText(this, kScrollLabel, wxS("Scroll"), wxPoint(x, 324));
    new ArrowSpin(this, kScrollSpin, wxPoint(x, 342), wxDefaultSize, wxSP_HORIZONTAL);

    AddControl(kGraph, kAnchorStretchWidth | kAnchorStretchHeight);
    for (int id : {kRangeLabel, kRange, kWindowLabel, kWindow}) AddControl(id, kAnchorMoveRight);
    for (int id : {kZoomLabel, kZoomSpin, kZoomMax, kZoomMin, kScrollLabel, kScrollSpin})
        AddControl(id, kAnchorMoveRight | kAnchorMoveDown);
    SetGraph(&graph, kGraph);

    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { SetRange(10 * (range_->GetSelection() + 1)); }, kRange);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { SetWindow(window_->GetSelection()); }, kWindow);
    BindSpanControls(*this, graph, graph.model, kZoomSpin, kScrollSpin, kZoomMax, kZoomMin);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        graph.model.nav.marker = graph.model.nav.cursor;
        if (HasGraph()) graph.Redraw();
    }, CommandId(kSetMarker));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        // −1 means no marker, as sample 0 is a valid cursor position.
        graph.model.nav.marker = -1;
        if (HasGraph()) graph.Redraw();
    }, CommandId(kDeleteMarker));
}

CEtcDlg::~CEtcDlg() { graph.model.StoreZoom(); }

bool CEtcDlg::OnInitDialog() {
    GraphDialog::OnInitDialog();
    const auto* doc = dynamic_cast<const CVamDoc*>(pirView_.GetDocument());
    const int type = SorvPirAnalysisParamsGet()->etcWindow;
    DlgSelect(window_, type);
    // Sets the combo alone: SetSelection sends no event, so SetRange does not run and the model's
    // own starting range has to be the same 70 dB.
    range_->SetSelection(6);  // 70 dB
    // Without a document of the expected class the graph gets no data and the title stays as
    // constructed.
    if (HasGraph() && doc) {
        if (graph.IsBlackWhite()) graph.SetBlackWhite();
        else graph.SetColor();
        graph.SetData(doc->params, doc->impulseResponse.data(), type);
        const std::string title = doc->GetTitle().utf8_string();
        graph.SetSourceFileName(title);
        SetTitle(wxString::FromUTF8((doc->params.contentKind != 0 ? "Impulse response envelope - ETC ("
                                                                    : "Normalized envelope (") +
                                    title + ")"));
    }
    return true;
}

void CEtcDlg::SetWindow(int type) {
    if (type < 0 || type > 3) return;
    PirAnalysisParams& a = *SorvPirAnalysisParamsGet();
    a.etcWindow = type;
    // Stored ahead of SetData, so the settings get the zoom that was on screen under the previous
    // window type.
    a.etcZoomOut = graph.model.nav.samplesPerPixel;
    if (const auto* doc = dynamic_cast<const CVamDoc*>(pirView_.GetDocument()))
        graph.SetData(doc->params, doc->impulseResponse.data(), type);
    Refresh(true);
}

void CEtcDlg::SetRange(int range) {
    // The range changes how the envelope is drawn and not its data, so a repaint is enough and the
    // samples are not loaded again.
    graph.model.range = range;
    if (HasGraph()) graph.Redraw();
}

bool RunEtcWindow(CPirView& view, int) {
    const auto* doc = dynamic_cast<const CVamDoc*>(view.GetDocument());
    if (!doc) return false;
    // A record without signal has no envelope: why is said once, before the window opens.
    SaySignalProblem(RoomSignalProblem(doc->params, doc->impulseResponse.data()), view.Canvas());
    // The dialog lives on the stack and ShowModal blocks, so its destructor has stored the zoom by
    // the time the caller gets true. A reported signal problem does not keep the window from
    // opening.
    CEtcDlg dlg(view);
    dlg.ShowModal();
    return true;
}
