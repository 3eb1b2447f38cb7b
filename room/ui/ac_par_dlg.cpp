/*
 * Builds the parameter window in code and connects its menus, buttons and combo to the graph view
 * it holds as a member. The constructor creates the controls, registers how they follow a resize
 * and binds the commands; OnInitDialog then hands the estimate set to the graph. Later commands
 * change graph.model first and repaint afterwards, and the repaint is skipped when there is no
 * graph window, so the model stays current either way. A null set is accepted: the title stays as
 * constructed and Table does nothing.
 */
#include "room/ui/ac_par_dlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/stattext.h>

#include "res/sorv/sorv_resources.h"
#include "room/ui/ac_par_ovr_mng_dlg.h"
#include "room/ui/ac_par_setup_dlg.h"
#include "room/ui/grid_report_dlg.h"
#include "room/room_param_table.h"
#include "shell/core/sorv_records.h"

CAcParmsViewDlg::CAcParmsViewDlg(const CRevEstData* set, wxWindow* parent)
    : GraphDialog(kTemplateId, parent, wxS("Room Acoustical Parameters"), wxSize(640, 430), wxSize(520, 330)),
      set_(set) {
    using namespace graphcmd;
    SetIcon(SorvProgramIcon());

    edit_ = new wxMenu;
    edit_->Append(kCopy, wxS("&Copy\tCtrl+C"));
    edit_->AppendCheckItem(kBlackWhite, wxS("&B/W background color\tCtrl+B"));
    overlay_ = new wxMenu;
    overlay_->Append(CommandId(kManageOverlays), wxS("&Manage overlays\tCtrl+M"));
    overlay_->Append(CommandId(kSetAsOverlay), wxS("&Set as overlay\tCtrl+A"));
    overlay_->Append(CommandId(kDeleteAllOverlays), wxS("Delete &all overlays"));
    overlay_->Append(CommandId(kDeleteLastOverlay), wxS("Delete last &overlay"));
    AddMenuButton(wxS("Edit"), edit_, wxPoint(0, 0), wxSize(60, 24));
    AddMenuButton(wxS("Overlay"), overlay_, wxPoint(62, 0), wxSize(70, 24));

    // The controls are created with plain new because wxWidgets lets the parent window delete its
    // children.
    new wxWindow(this, kGraph, wxPoint(0, 26), wxSize(520, 400));
    // The column's upper group (each spin beside its label, Fit beside Set)
    // and its lower group stay apart down to the smallest size.
    new wxStaticText(this, kParameterLabel, wxS("Parameter"), wxPoint(528, 28));
    parameter_ = new wxChoice(this, kParameter, wxPoint(528, 46), wxSize(96, -1));
    for (int t = 0; t < kAcParTypeCount; ++t) parameter_->Append(wxString::FromUTF8(AcParGraphModel::TypeName(t)));
    new wxButton(this, kTable, wxS("Table"), wxPoint(528, 82), wxSize(96, 26));
    new wxStaticText(this, kTopLabel, wxS("Top"), wxPoint(528, 116));
    AddSpin(kTopSpin, wxPoint(588, 112), wxDefaultSize);
    new wxStaticText(this, kRangeLabel, wxS("Range"), wxPoint(528, 144));
    AddSpin(kRangeSpin, wxPoint(588, 140), wxDefaultSize);
    new wxButton(this, kFit, wxS("Fit"), wxPoint(528, 170), wxSize(46, 26));
    new wxButton(this, kSet, wxS("Set"), wxPoint(578, 170), wxSize(46, 26));
    new wxButton(this, kOverlays, wxS("Overlays"), wxPoint(528, 198), wxSize(96, 26));
    // The lower group follows the bottom edge. At the smallest height, 330 instead of 430, it
    // rises by 100 pixels, so Copy starts at 234, just 10 below the end of Overlays at 198 + 26 =
    // 224. Another control in either group has to keep this gap positive.
    new wxButton(this, kCopyButton, wxS("Copy"), wxPoint(528, 334), wxSize(96, 26));
    new wxButton(this, kBlackWhiteButton, wxS("B/W"), wxPoint(528, 362), wxSize(96, 26));
    new wxButton(this, wxID_OK, wxS("OK"), wxPoint(528, 396), wxSize(96, 26));

    AddControl(kGraph, kAnchorStretchWidth | kAnchorStretchHeight);
    // The element type is spelled out because the ids come from different enumerations, from which
    // a plain braced list could not deduce one type.
    for (int id : std::initializer_list<int>{kParameterLabel, kParameter, kTable, kTopLabel, kTopSpin, kRangeLabel,
                                             kRangeSpin, kFit, kSet, kOverlays})
        AddControl(id, kAnchorMoveRight);
    for (int id : std::initializer_list<int>{kCopyButton, kBlackWhiteButton, wxID_OK})
        AddControl(id, kAnchorMoveRight | kAnchorMoveDown);
    SetGraph(&graph, kGraph);
    // Takes the model operation as a member pointer and ignores its count, repainting in any case.
    // The handlers below capture this lambda by value, since the local is gone once the
    // constructor returns.
    const auto overlayCommand = [this](int (AcParGraphModel::*op)()) {
        (graph.model.*op)();
        if (HasGraph()) graph.Redraw();
    };
    Bind(wxEVT_MENU, [=](wxCommandEvent&) { overlayCommand(&AcParGraphModel::AddOverlay); }, CommandId(kSetAsOverlay));
    Bind(wxEVT_MENU, [=](wxCommandEvent&) { overlayCommand(&AcParGraphModel::DeleteLastOverlay); },
         CommandId(kDeleteLastOverlay));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        graph.model.DeleteAllOverlays();
        if (HasGraph()) graph.Redraw();
    }, CommandId(kDeleteAllOverlays));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ManageOverlays(); }, CommandId(kManageOverlays));
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ManageOverlays(); }, kOverlays);

    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { SetType(parameter_->GetSelection()); }, kParameter);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowTable(); }, kTable);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (!HasGraph()) return;
        graph.FitVertical();
        graph.Refresh(false);
    }, kFit);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSetup(); }, kSet);
}

bool CAcParmsViewDlg::OnInitDialog() {
    GraphDialog::OnInitDialog();
    const std::string name = set_ ? set_->name : std::string();
    if (HasGraph()) {
        if (graph.IsBlackWhite()) graph.SetBlackWhite();
        else graph.SetColor();
        graph.SetSourceFileName(name);
        graph.SetData(set_, graph.model.type);
        if (set_) SetTitle(wxString::FromUTF8(RoomParamCaption(*set_)));
    }
    // Taken from the model after SetData, so the combo shows the type in use. SetSelection sends
    // no choice event, so SetType is not triggered from here.
    parameter_->SetSelection(graph.model.type);
    return true;
}

void CAcParmsViewDlg::SetType(int type) {
    // Also turns away the −1 that wxChoice reports when nothing is selected, before it can reach
    // the model or the settings.
    if (type < 0 || type >= kAcParTypeCount) return;
    parameter_->SetSelection(type);
    graph.model.SetType(type);
    // The view's constructor reads graphType, so the next parameter window opens with this choice.
    SorvAcParGraphParamsGet()->graphType = type;
    if (HasGraph()) graph.Refresh(false);
}

void CAcParmsViewDlg::ShowTable() {
    if (!set_) return;
    CDlgGridReport dlg(set_, this);
    dlg.ShowModal();
}

void CAcParmsViewDlg::ManageOverlays() {
    CAcParOvrMngDlg dlg(this, graph);
    dlg.ShowModal();
    // Repaints however the manager was closed, since its changes to the overlays are made while it
    // is open.
    if (HasGraph()) graph.Redraw();
}

void CAcParmsViewDlg::OnSetup() {
    CAcoParGraphSetup dlg(this, graph);
    dlg.ShowModal();
    if (HasGraph()) graph.Refresh(false);
}
