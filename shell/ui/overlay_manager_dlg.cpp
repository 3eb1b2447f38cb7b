/*
 * Keeps a report list and an array of graph overlays in step: row i stands for overlay i, so a
 * command that adds or deletes must change both. A button, menu item or posted message reaches a
 * handler, which changes the array through model_, directly or by a hook of the derived class,
 * then updates the rows and has the graph redrawn. Both sources of a command share one id, so they
 * run the same handler. The constructor builds only controls and bindings; FillList must follow
 * before the rows appear.
 */
#include "shell/ui/overlay_manager_dlg.h"

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include <algorithm>
#include <memory>

#include "platform/message_box.h"
#include "platform/messages.h"
#include "shell/ui/color_dlg.h"
#include "shell/ui/copy_options.h"
#include "shell/ui/report_ctrl.h"

namespace {
// Used both as the text colour and as the XOR mask that flips the 24 colour bits in AppendRow.
constexpr ColorRef kWhite = 0x00FFFFFF;
}

// Sets only what differs from the defaults, so the result is a modal manager with Check All and
// Cancel buttons and no cursor add buttons.
OverlayManagerLayout ParameterOverlaysLayout() {
    OverlayManagerLayout l;
    l.templateId = 266;
    l.title = "Acoustic parameters overlays manager";
    l.columnTitle = "Acoustical Parameters";
    return l;
}

// The layout is copied, but the overlay list is held by reference and must outlive the dialog.
// Rows cannot be filled here: they need Palette(), which is pure virtual until the derived
// constructor runs.
COverlayMngDlg::COverlayMngDlg(wxWindow* parent, const OverlayManagerLayout& layout, OverlayList& list)
    : wxDialog(parent, layout.templateId, wxString::FromUTF8(layout.title)),
      layout_(layout),
      overlays_(list),
      model_(list) {
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    list_ = new CReportCtrl(this, layout_.list, wxDefaultPosition, wxSize(300, 220));
    top->Add(list_, 1, wxEXPAND | wxALL, 8);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    auto button = [&](int id, const char* text) {
        // An id of 0 means this manager lacks the command, so no button is made.
        if (id == 0) return;
        buttons->Add(new wxButton(this, id, wxString::FromUTF8(text), wxDefaultPosition, wxSize(110, -1)), 0, wxBOTTOM, 3);
    };
    button(layout_.add, layout_.addButton.c_str());
    button(layout_.addAbove, "Add abo&ve crs");
    button(layout_.addBelow, "Add &below crs");
    button(layout_.replace, "&Replace sel");
    button(layout_.deleteSelection, "D&elete sel");
    button(layout_.deleteAll, "&Delete all");
    button(layout_.color, layout_.colorButton.c_str());
    if (!layout_.modeless) button(layout_.checkAll, "Check All");
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, wxString::FromUTF8(layout_.okText), wxDefaultPosition, wxSize(110, -1)),
                 0, wxBOTTOM, 3);
    if (!layout_.modeless) buttons->Add(new wxButton(this, wxID_CANCEL, wxS("Cancel"), wxDefaultPosition, wxSize(110, -1)));
    top->Add(buttons, 0, wxEXPAND | wxTOP | wxRIGHT | wxBOTTOM, 8);
    SetSizerAndFit(top);

    // Binds one handler to both event types, because a button and a popup item with the same id
    // send different events. Id 0 is skipped, which keeps the absent cursor adds unbound.
    auto on = [this](int id, auto handler) {
        if (id == 0) return;
        Bind(wxEVT_BUTTON, handler, id);
        Bind(wxEVT_MENU, handler, id);
    };
    on(layout_.add, [this](wxCommandEvent&) { Add(layout_.add); });
    on(layout_.addAbove, [this](wxCommandEvent&) { Add(layout_.addAbove); });
    on(layout_.addBelow, [this](wxCommandEvent&) { Add(layout_.addBelow); });
    on(layout_.replace, [this](wxCommandEvent&) { Replace(); });
    on(layout_.deleteSelection, [this](wxCommandEvent&) { DeleteSelection(); });
    on(layout_.deleteAll, [this](wxCommandEvent&) { DeleteAll(); });
    on(layout_.color, [this](wxCommandEvent&) { Color(); });
    // Bound for a modeless manager too: it has no Check All button, but its popup menu still
    // offers the item.
    on(layout_.checkAll, [this](wxCommandEvent&) { CheckAll(); });
    // Takes the place of wxDialog's own OK handling, which would close the dialog; Ok() decides by
    // layout_.modeless whether to close.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Ok(); }, wxID_OK);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { Ok(); }, wxID_OK);
    Bind(plat::EVT_POSTED_MESSAGE, &COverlayMngDlg::OnCheckBox, this, UM_REPORT_CHECKBOX);
    Bind(
        plat::EVT_POSTED_MESSAGE, [this](plat::PostedMessageEvent&) { model_.NameEdited(); }, UM_REPORT_EDIT_COMMITTED);
    // Mouse events do not propagate to parent windows, so the handler has to be bound on the list
    // body itself.
    list_->GetBody()->Bind(wxEVT_RIGHT_UP, &COverlayMngDlg::OnRightClick, this);
}

void COverlayMngDlg::FillList() {
    // Falls back to 300 while the control has no client width. The columns share it 3 to 1: a
    // width of 300 gives 225 and 75.
    const int width = list_->GetClientSize().x > 0 ? list_->GetClientSize().x : 300;
    list_->InsertColumn(0, layout_.columnTitle, wxLIST_FORMAT_LEFT, width * 3 / 4);
    list_->InsertColumn(1, "Color", wxLIST_FORMAT_LEFT, width / 4);
    list_->SetGridLines(true);
    list_->SetCheckboxStyle(1);
    list_->SetEditable(true);
    // Sorting would break the rule that row i is overlay i, on which the handlers here rely.
    list_->SetSortable(false);
    for (int i = 0; i < overlays_.Count(); ++i) AppendRow(i);
}

// The row goes to the end of the list, so callers must append overlays in array order to keep the
// indexes equal.
void COverlayMngDlg::AppendRow(int index, bool added) {
    const int row = list_->InsertItem(list_->GetItemCount(), overlays_.Name(index));
    if (row < 0) return;
    list_->SetItemData(row, 0);
    ColorRef text = kWhite;
    if (added && layout_.complementAddedRowText)
        text = Palette().OverlayColor(std::clamp(overlays_.ColorIndex(index), 0, 14)) ^ kWhite;
    list_->SetItemTextColor(row, 1, text, false);
    list_->SetItemCheck(row, overlays_.Visible(index));
    PaintColor(row);
}

void COverlayMngDlg::RepaintColors() {
    for (int row = 0; row < list_->GetItemCount(); ++row) PaintColor(row);
    list_->Refresh();
}

void COverlayMngDlg::PaintColor(int row) {
    // Guards the array access for a row that has no overlay behind it.
    if (row < 0 || row >= overlays_.Count()) return;
    list_->SetItemBkColor(row, 1, Palette().OverlayColor(std::clamp(overlays_.ColorIndex(row), 0, 14)));
}

// Rows come back in ascending order; DeleteSelection depends on that when it walks them backwards.
std::vector<int> COverlayMngDlg::SelectedRows() const {
    std::vector<int> rows;
    for (int i = 0; i < list_->GetItemCount(); ++i)
        if (list_->GetItemStates(i) & RC_ITEM_SELECTED) rows.push_back(i);
    return rows;
}

void COverlayMngDlg::DeleteSelection() {
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) return;
    model_.DeleteSelection(rows);
    // Deletes from the highest row down, so that the remaining indexes stay valid. With rows 1 and
    // 3, removing 1 first would move row 3 to 2.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) list_->DeleteItem(*it);
    RepaintGraph();
}

void COverlayMngDlg::DeleteAll() {
    // The list is cleared even if the array is already empty; only the model call and the repaint
    // are skipped then.
    list_->DeleteAllItems();
    if (overlays_.Count() == 0) return;
    model_.DeleteAll();
    RepaintGraph();
}

void COverlayMngDlg::Color() {
    const std::vector<int> rows = SelectedRows();
    const std::string refusal =
        model_.ColorRefusal(Palette().distinctOverlayColors != 0, static_cast<int>(rows.size()), layout_.texts);
    if (!refusal.empty()) {
        plat::MessageBox(refusal, plat::kBoxOk | plat::kBoxIconInformation, this);
        return;
    }
    // Relies on ColorRefusal having returned a text for an empty selection, since rows[0] needs at
    // least one element.
    const int row = rows[0];
    if (row >= overlays_.Count()) return;
    const int index = ChooseOverlayColor(overlays_.ColorIndex(row));
    // A negative index means the dialog was cancelled, so the overlay keeps its colour and nothing
    // is redrawn.
    if (index < 0) return;
    overlays_.SetColorIndex(row, index);
    PaintColor(row);
    list_->Refresh();
    RepaintGraph();
}

int COverlayMngDlg::ChooseOverlayColor(int index) {
    COvrClrDlg dlg(index, Palette(), this);
    return dlg.ShowModal() == wxID_OK ? dlg.GetIndex() : -1;
}

void COverlayMngDlg::CheckAll() {
    for (int i = 0; i < list_->GetItemCount(); ++i) list_->SetItemCheck(i, true);
    list_->SetAllItemStates(RC_ITEM_ALL, RC_ITEM_UNSELECTED);
    model_.CheckAll();
    RepaintGraph();
}

// Depends on AddOverlay placing the new overlay at the array's end, because the row is built from
// index Count() - 1. The count is compared as well, so a true result without growth repaints the
// graph but adds no row.
void COverlayMngDlg::Add(int command) {
    const int before = overlays_.Count();
    if (!AddOverlay(command)) return;
    RepaintGraph();
    if (overlays_.Count() > before) AppendRow(overlays_.Count() - 1, true);
    list_->SetAllItemStates(RC_ITEM_ALL, RC_ITEM_UNSELECTED);
}

// Needs exactly one selected row; none and several each get their own message. The overlay keeps
// its index, so the existing row is updated in place with the new name, check and colour.
void COverlayMngDlg::Replace() {
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) {
        plat::MessageBox(layout_.texts.replaceNoSelection, plat::kBoxOk | plat::kBoxIconInformation, this);
        return;
    }
    if (rows.size() > 1) {
        plat::MessageBox(layout_.texts.replaceMany, plat::kBoxOk | plat::kBoxIconInformation, this);
        return;
    }
    const int row = rows[0];
    if (!ReplaceOverlay(row)) return;
    RepaintGraph();
    list_->SetItemText(row, 0, overlays_.Name(row));
    list_->SetItemCheck(row, overlays_.Visible(row));
    PaintColor(row);
    list_->SetAllItemStates(RC_ITEM_ALL, RC_ITEM_UNSELECTED);
}

void COverlayMngDlg::Ok() {
    // An open in-place edit has to end before the texts are read, or the row could still give its
    // old name.
    list_->EndEdit(true);
    std::vector<std::string> texts;
    // One text per row in row order, so the model can match each text to an overlay by index.
    for (int i = 0; i < list_->GetItemCount(); ++i) texts.push_back(list_->GetItemText(i, 0));
    model_.Ok(texts);
    if (layout_.modeless) RepaintGraph();
    else EndModal(wxID_OK);
}

void COverlayMngDlg::OnCheckBox(plat::PostedMessageEvent& e) {
    // The graph is redrawn only when the model reports true for the toggle.
    if (model_.ToggleVisible(static_cast<int>(e.GetWParam()))) RepaintGraph();
}

// Returns a new menu that the caller must delete; OnRightClick holds it in a unique_ptr.
wxMenu* COverlayMngDlg::BuildPopupMenu() const {
    auto* menu = new wxMenu;
    // The cursor adds stay in the menu of a manager that keeps them there; they
    // do nothing where the manager has none.
    menu->Append(layout_.add, wxS("Add overlay"));
    if (layout_.cursorAddsInMenu) {
        menu->Append(layout_.addAbove ? layout_.addAbove : 1249, wxS("Add above cursor"));
        menu->Append(layout_.addBelow ? layout_.addBelow : 1251, wxS("Add below cursor"));
    }
    menu->Append(layout_.replace, wxString::FromUTF8(layout_.menuReplace));
    menu->AppendSeparator();
    menu->Append(layout_.deleteSelection, wxString::FromUTF8(layout_.menuDeleteSelection));
    menu->Append(layout_.deleteAll, wxS("Delete All"));
    menu->AppendSeparator();
    menu->Append(layout_.checkAll, wxS("Check All"));
    menu->AppendSeparator();
    menu->Append(layout_.color, wxS("Change Color"));
    if (layout_.modeless) {
        menu->AppendSeparator();
        // Shares wxID_OK with the OK button, so the menu binding made in the constructor leads to
        // Ok().
        menu->Append(wxID_OK, wxS("Update labels"));
    }
    return menu;
}

void COverlayMngDlg::OnRightClick(wxMouseEvent& e) {
    std::unique_ptr<wxMenu> menu(BuildPopupMenu());
    if (layout_.modeless) {
        PopupTrackAtCursor(menu.get(), this);
        return;
    }
    PopupUpdateCmdUI(menu.get(), this);
    // The items stay enabled whether or not an update handler spoke.
    for (wxMenuItem* item : menu->GetMenuItems())
        if (!item->IsSeparator()) item->Enable(true);
    Raise();
    // The event position is relative to the list body, while PopupMenu expects the dialog's client
    // coordinates, hence the detour through screen coordinates.
    PopupMenu(menu.get(), ScreenToClient(list_->GetBody()->ClientToScreen(e.GetPosition())));
}
