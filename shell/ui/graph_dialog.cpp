/*
 * Gives graph dialogs their shared commands: menu entries, buttons, spins and accelerator keys all
 * end in calls on one GraphWindow. The graph has to be named with SetGraph, and the menus added,
 * before the dialog is initialised, because that step creates the graph window and builds the key
 * table. Handlers that change the view then ask for a repaint. Some need only the graph object,
 * while others also require HasGraph.
 */
#include "shell/ui/graph_dialog.h"
#include "shell/ui/arrow_spin.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/dc.h>
#include <wx/menu.h>
#include <wx/spinbutt.h>

#include "platform/ui.h"
#include "shell/ui/color_dlg.h"
#include "shell/ui/copy_options.h"

GraphDialog::GraphDialog(unsigned templateId, wxWindow* parent, const wxString& title, const wxSize& templateSize,
                         const wxSize& minTrack)
    : CResizingDialog(templateId, parent, title, templateSize), fixedMin_(minTrack) {
    using namespace graphcmd;
    Bind(wxEVT_MENU, &GraphDialog::OnCopy, this, kCopy);
    Bind(wxEVT_BUTTON, &GraphDialog::OnCopy, this, kCopyButton);
    Bind(wxEVT_MENU, &GraphDialog::OnCopyWindowBitmap, this, kCopyWindowBitmap);
    Bind(wxEVT_MENU, &GraphDialog::OnBlackWhite, this, kBlackWhite);
    Bind(wxEVT_BUTTON, &GraphDialog::OnBlackWhite, this, kBlackWhiteButton);
    Bind(wxEVT_UPDATE_UI, &GraphDialog::OnUpdateBlackWhite, this, kBlackWhite);
    Bind(wxEVT_MENU, &GraphDialog::OnColors, this, kColors);
    Bind(wxEVT_MENU, &GraphDialog::OnSetupCommand, this, kSetup);
    Bind(wxEVT_BUTTON, &GraphDialog::OnSetupCommand, this, kSetButton);
    Bind(wxEVT_BUTTON, &GraphDialog::OnFit, this, kFitButton);
    // The four spins share one handler, which tells them apart by id and the arrows by event type.
    for (int id : {kTopSpin, kRangeSpin, kLowSpin, kHighSpin}) {
        Bind(wxEVT_SPIN_UP, &GraphDialog::OnSpin, this, id);
        Bind(wxEVT_SPIN_DOWN, &GraphDialog::OnSpin, this, id);
    }
    Bind(wxEVT_ERASE_BACKGROUND, &GraphDialog::OnErase, this);
}

// Only records the graph and its place. The window itself is created in OnInitDialog, which shows
// the failure message if no graph was set.
void GraphDialog::SetGraph(GraphWindow* graph, int placeholderId) {
    graph_ = graph;
    placeholderId_ = placeholderId;
}

wxSize GraphDialog::MinTrackSize() const {
    // The fixed minimum counts only when both sides are positive; otherwise the base class
    // decides.
    if (fixedMin_.x > 0 && fixedMin_.y > 0) return fixedMin_;
    return CResizingDialog::MinTrackSize();
}

std::vector<wxAcceleratorEntry> GraphDialog::AcceleratorEntries() const {
    // Ctrl+P, Ctrl+C and Ctrl+B in every graph dialog, then the keys its
    // menus show (a menu's own command for a key wins).
    std::vector<wxAcceleratorEntry> entries = MenuShownKeys(Menus());
    // Unbound commands are removed before the base keys are checked. If a menu's Ctrl+B is dropped
    // here, the standard Ctrl+B is added below.
    std::erase_if(entries, [this](const wxAcceleratorEntry& e) {
        return std::find(unboundShownKeys_.begin(), unboundShownKeys_.end(), e.GetCommand()) != unboundShownKeys_.end();
    });
    const wxAcceleratorEntry base[] = {{wxACCEL_CTRL, 'P', graphcmd::kCopyWindowBitmap},
                                       {wxACCEL_CTRL, 'C', graphcmd::kCopy},
                                       {wxACCEL_CTRL, 'B', graphcmd::kBlackWhite}};
    for (const wxAcceleratorEntry& b : base) {
        // Entries are compared by key and modifiers, not by command, so a menu that uses Ctrl+C
        // for something else keeps it and no key is listed twice.
        const bool shown = std::any_of(entries.begin(), entries.end(), [&](const wxAcceleratorEntry& e) {
            return e.GetFlags() == b.GetFlags() && e.GetKeyCode() == b.GetKeyCode();
        });
        if (!shown) entries.push_back(b);
    }
    return entries;
}

std::vector<int> GraphDialog::AcceleratorCommands() const {
    std::vector<int> commands;
    for (const wxAcceleratorEntry& e : AcceleratorEntries()) commands.push_back(e.GetCommand());
    return commands;
}

wxAcceleratorTable GraphDialog::Accelerators() const {
    const std::vector<wxAcceleratorEntry> entries = AcceleratorEntries();
    return wxAcceleratorTable(static_cast<int>(entries.size()), entries.data());
}

// The pointers are borrowed: menus_ keeps ownership, so callers must not delete them.
std::vector<wxMenu*> GraphDialog::Menus() const {
    std::vector<wxMenu*> menus;
    for (const auto& m : menus_) menus.push_back(m.get());
    return menus;
}

bool GraphDialog::OnInitDialog() {
    CResizingDialog::OnInitDialog();
    // A failure is reported but the dialog still opens, so later handlers have to test for the
    // graph themselves.
    if (!graph_ || !graph_->CreateOnDlgItem(placeholderId_, this)) plat::MessageBox(CreateFailureText().utf8_string());
    // The table is a snapshot of the menus at this moment. Menus added later bring no keys until
    // it is built again.
    SetAcceleratorTable(Accelerators());
    return true;
}

// Takes ownership of the menu, so the caller must not delete it. The click handler keeps a plain
// pointer, which is good for as long as menus_ holds the menu.
wxWindow* GraphDialog::AddMenuButton(const wxString& title, wxMenu* menu, const wxPoint& pos, const wxSize& size) {
    menus_.emplace_back(menu);
    auto* button = new wxButton(this, wxID_ANY, title, pos, size, wxBU_EXACTFIT);
    button->Bind(wxEVT_BUTTON, [this, menu](wxCommandEvent&) { PopupTrackAtCursor(menu, this); });
    return button;
}

wxWindow* GraphDialog::AddSpin(int id, const wxPoint& pos, const wxSize& size) {
    return new ArrowSpin(this, id, pos, size, wxSP_VERTICAL);
}

void GraphDialog::OnSizeEvent(wxSizeEvent& event) {
    // The whole client area is invalidated with its background, not just the newly exposed part,
    // before the base handles the resize.
    Refresh(true);
    CResizingDialog::OnSizeEvent(event);
}

void EraseAroundGraph(wxWindow& dialog, const wxWindow* graph, wxEraseEvent& event) {
    wxDC* dc = event.GetDC();
    // Without a device context there is nothing to paint on, so the event goes on to the default
    // handling.
    if (!dc) {
        event.Skip();
        return;
    }
    // The graph's area is never erased by the dialog.
    wxRegion region(wxRect(wxPoint(0, 0), dialog.GetClientSize()));
    if (graph) {
        const wxRect g = graph->GetScreenRect();
        // The graph's position goes through screen coordinates, which gives the right rectangle
        // even if its parent isn't the dialog itself.
        region.Subtract(wxRect(dialog.ScreenToClient(g.GetPosition()), g.GetSize()));
    }
    dc->SetDeviceClippingRegion(region);
    dc->SetBackground(wxBrush(dialog.GetBackgroundColour()));
    dc->Clear();
    // The device context belongs to the event, so the clip is taken off before it is handed back.
    dc->DestroyClippingRegion();
}

void GraphDialog::OnErase(wxEraseEvent& event) { EraseAroundGraph(*this, HasGraph() ? graph_ : nullptr, event); }

void GraphDialog::OnCopy(wxCommandEvent&) {
    CUserInpStr dlg(nullptr);
    // The options dialog appears even without a graph; the copy is then dropped after OK.
    if (dlg.ShowModal() != wxID_OK || !HasGraph()) return;
    graph_->CopyToClipboard(dlg.caption, dlg.sizeIndex, dlg.addFileAndDate != 0);
}

void GraphDialog::OnCopyWindowBitmap(wxCommandEvent&) { CopyBitmapToClipboard(this); }

void GraphDialog::OnBlackWhite(wxCommandEvent&) {
    if (!graph_) return;
    if (graph_->IsBlackWhite()) graph_->SetColor();
    else graph_->SetBlackWhite();
    graph_->Redraw();
    // Called last, so an override finds the new scheme already set and the graph redrawn.
    OnBlackWhiteSwitched();
}

void GraphDialog::OnUpdateBlackWhite(wxUpdateUIEvent& event) { event.Check(graph_ && graph_->IsBlackWhite()); }

void GraphDialog::OnColors(wxCommandEvent&) {
    if (!graph_) return;
    CColorDlg dlg(graph_->IsBlackWhite() ? 1 : 0, nullptr);
    if (dlg.ShowModal() != wxID_OK) return;
    // Choosing the scheme already in use is deliberate: it makes the graph take up the colours
    // just edited before it redraws.
    if (graph_->IsBlackWhite()) graph_->SetBlackWhite();
    else graph_->SetColor();
    graph_->Redraw();
}

void GraphDialog::OnSetupCommand(wxCommandEvent&) { OnSetup(); }

void GraphDialog::OnFit(wxCommandEvent&) {
    if (!HasGraph()) return;
    graph_->FitVertical();
    graph_->Refresh(false);
}

void GraphDialog::OnSpin(wxSpinEvent& event) {
    if (!HasGraph()) return;
    // The proposed change: the upper arrow steps by -1, the lower by +1.
    const int delta = event.GetEventType() == wxEVT_SPIN_UP ? -1 : 1;
    using namespace graphcmd;
    switch (event.GetId()) {
        // The sign is turned round for this spin only: its upper arrow passes +1 to VerticalShift,
        // while the upper arrow of the others passes -1.
        case kTopSpin: graph_->VerticalShift(-delta); break;
        case kRangeSpin: graph_->VerticalZoom(delta); break;
        case kLowSpin: graph_->LowFrequencyStep(delta); break;
        case kHighSpin: graph_->HighFrequencyStep(delta); break;
        // An unknown id leaves without a repaint, as nothing has changed.
        default: return;
    }
    graph_->Refresh(false);
}
