/*
 * Runs the dialog for a graph copy's caption, bitmap size and file-and-date flag, brings popup
 * menus up to date before they show, and links a modeless dialog with its tracker. The dialog's
 * public fields carry the data: they start from the program's store, go to the controls and come
 * back on OK, when the store is written too. The menu functions send update events by hand to the
 * target window and copy the answers into the items. Tracker and helper point at each other, and
 * whichever dies first cuts the link.
 */
#include "shell/ui/copy_options.h"

#include <algorithm>
#include <memory>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

// ---- CUserInpStr ----

namespace {
UserInpStrLayout SorvLayout(const UserInpStrIds& ids) {
    UserInpStrLayout l;
    l.ids = ids;
    return l;
}
// A null store becomes two null pointers, which the dialog takes as nothing to remember.
UserInpStrStore StoreOf(UserInpText* store) {
    if (!store) return {};
    return {&store->sizeIndex, &store->addFlag};
}
}  // namespace

CUserInpStr::CUserInpStr(wxWindow* parent, UserInpText* store, const UserInpStrIds& ids)
    : CUserInpStr(parent, SorvLayout(ids), StoreOf(store)) {}

CUserInpStr::CUserInpStr(wxWindow* parent, const UserInpStrLayout& layout, UserInpStrStore store)
    : wxDialog(parent, wxID_ANY, wxS("Copy to Clipboard with Extended Information")),
      store_(store),
      templateId_(layout.templateId) {
    // Only the fields are set here. The controls get them in TransferDataToWindow, which the
    // toolkit calls when the dialog is shown, so a caller can still set caption after
    // construction.
    if (store_.sizeIndex) sizeIndex = *store_.sizeIndex;
    if (store_.addFileAndDate) addFileAndDate = *store_.addFileAndDate;
    Build(layout);
}

void CUserInpStr::Build(const UserInpStrLayout& layout) {
    const UserInpStrIds& ids = layout.ids;
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, wxS("Enter text that will be drawn on the bottom of the graph copy")),
             0, wxALL, 8);
    captionCtrl_ = new wxTextCtrl(this, ids.caption, wxString(), wxDefaultPosition, wxSize(380, -1));
    // At most kMaxCaption characters: a longer text (typed or pasted) keeps its
    // first kMaxCaption. The toolkit's own length limit would refuse a longer
    // insertion whole.
    captionCtrl_->Bind(wxEVT_TEXT, [this](wxCommandEvent& ev) {
        const wxString text = captionCtrl_->GetValue();
        if (text.length() > static_cast<size_t>(kMaxCaption)) {
            // ChangeValue sends no text event, so this handler does not call itself. It does reset
            // the caret, which is therefore put back, at 255 at most: a caret at 280 after a long
            // paste lands at the end of the cut text.
            const long at = std::min<long>(captionCtrl_->GetInsertionPoint(), kMaxCaption);
            captionCtrl_->ChangeValue(text.Left(kMaxCaption));
            captionCtrl_->SetInsertionPoint(at);
        }
        ev.Skip();
    });
    top->Add(captionCtrl_, 0, wxLEFT | wxRIGHT | wxEXPAND, 8);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, wxS("Choose bitmap size")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    wxString sizes[kSizeCount];
    for (int i = 0; i < kSizeCount; ++i) sizes[i] = wxString::FromUTF8(layout.sizeTexts[static_cast<std::size_t>(i)]);
    // The caller's labels replace the layout's texts only as a complete set of six; a list of any
    // other length is ignored as a whole.
    if (ids.sizeLabels.size() == std::size_t(kSizeCount))
        for (int i = 0; i < kSizeCount; ++i) sizes[i] = wxString::FromUTF8(ids.sizeLabels[std::size_t(i)]);
    sizeCtrl_ = new wxChoice(this, ids.sizeList, wxDefaultPosition, wxDefaultSize, kSizeCount, sizes);
    row->Add(sizeCtrl_, 0, wxRIGHT, 12);
    addCtrl_ = new wxCheckBox(this, ids.addCheck, wxString::FromUTF8(layout.addLabel));
    row->Add(addCtrl_, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(row, 0, wxALL, 8);
    top->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 8);
    SetSizerAndFit(top);
    Bind(wxEVT_BUTTON, &CUserInpStr::OnOK, this, wxID_OK);
}

bool CUserInpStr::TransferDataToWindow() {
    captionCtrl_->ChangeValue(wxString::FromUTF8(caption));
    // A remembered index outside 0 to 5 shows as the first size, since the stored number may come
    // from elsewhere.
    sizeCtrl_->SetSelection(sizeIndex >= 0 && sizeIndex < kSizeCount ? sizeIndex : 0);
    addCtrl_->SetValue(addFileAndDate != 0);
    return true;
}

bool CUserInpStr::TransferDataFromWindow() {
    // The limit counts characters, so the UTF-8 caption can be longer than 255 bytes.
    caption = captionCtrl_->GetValue().Left(kMaxCaption).utf8_string();
    const int sel = sizeCtrl_->GetSelection();
    sizeIndex = sel == wxNOT_FOUND ? 0 : sel;
    addFileAndDate = addCtrl_->GetValue() ? 1 : 0;
    return true;
}

void CUserInpStr::OnOK(wxCommandEvent&) {
    TransferDataFromWindow();
    // The store is written only here, so Cancel keeps the remembered choices. The caption is not
    // stored; the caller reads it from the field.
    if (store_.sizeIndex) *store_.sizeIndex = sizeIndex;
    if (store_.addFileAndDate) *store_.addFileAndDate = addFileAndDate;
    EndModal(wxID_OK);
}

// ---- popup menus ----

void PopupUpdateCmdUI(wxMenu* menu, wxWindow* target) {
    if (!menu || !target) return;
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSeparator()) continue;
        // An item that opens a sub-menu gets no event of its own; only the items inside it are
        // updated.
        if (wxMenu* sub = item->GetSubMenu()) {
            PopupUpdateCmdUI(sub, target);
            continue;
        }
        wxUpdateUIEvent ev(item->GetId());
        ev.SetEventObject(target);
        if (!target->GetEventHandler()->ProcessEvent(ev)) continue;
        // A handler may answer just part of the question, so each property is copied only if it
        // was set; otherwise the event's defaults would overwrite the item's state.
        if (ev.GetSetEnabled()) item->Enable(ev.GetEnabled());
        if (ev.GetSetChecked() && item->IsCheckable()) item->Check(ev.GetChecked());
        if (ev.GetSetText()) item->SetItemLabel(ev.GetText());
    }
}

wxMenuItem* UpdatedMenuItem(const std::vector<wxMenu*>& menus, int id, wxWindow* target) {
    for (wxMenu* m : menus) {
        if (!m || !m->FindItem(id)) continue;
        // The whole menu is updated, not just the one item, and the item is looked up again once
        // the handlers have run.
        PopupUpdateCmdUI(m, target);
        return m->FindItem(id);
    }
    return nullptr;
}

bool PopupTrackAtCursor(wxMenu* menu, wxWindow* target) {
    if (!menu || !target) return false;
    PopupUpdateCmdUI(menu, target);
    // PopupMenu expects client coordinates of the target, while the mouse position is in screen
    // coordinates.
    const wxPoint at = target->ScreenToClient(wxGetMousePosition());
    if (wxWindow* top = wxGetTopLevelParent(target)) top->Raise();
    return target->PopupMenu(menu, at);
}

std::vector<wxAcceleratorEntry> MenuShownKeys(const std::vector<wxMenu*>& menus) {
    std::vector<wxAcceleratorEntry> keys;
    // A stack of menus still to visit replaces recursion. The last menu is taken first, so the
    // keys do not come out in the order of the menus.
    std::vector<wxMenu*> open(menus.begin(), menus.end());
    while (!open.empty()) {
        wxMenu* menu = open.back();
        open.pop_back();
        if (!menu) continue;
        for (wxMenuItem* item : menu->GetMenuItems()) {
            if (wxMenu* sub = item->GetSubMenu()) open.push_back(sub);
            // GetAccel hands over a new object that the caller must delete. Its command is
            // replaced by the item's id, so the key triggers that item.
            if (const std::unique_ptr<wxAcceleratorEntry> key{item->GetAccel()})
                keys.emplace_back(key->GetFlags(), key->GetKeyCode(), item->GetId());
        }
    }
    return keys;
}

// ---- modeless dialog tracking ----

ModelessDialogTracker::~ModelessDialogTracker() {
    if (!dialog_) return;
    // The dialog outlives the tracker by an idle cycle: it must not report back.
    if (helper_) helper_->tracker_ = nullptr;
    // Both fields are cleared before Destroy, so the tracker no longer counts the dialog as open
    // while it is being taken down.
    wxWindow* dialog = dialog_;
    dialog_ = nullptr;
    helper_ = nullptr;
    dialog->Destroy();
}

bool ModelessDialogTracker::Activate() {
    if (!dialog_) return false;
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(dialog_)) {
        // A minimised window has to be restored first, as raising it would not bring its contents
        // back.
        if (top->IsIconized()) top->Iconize(false);
    }
    dialog_->Show();
    dialog_->Raise();
    dialog_->SetFocus();
    return true;
}

ModelessDialogHelper::ModelessDialogHelper(ModelessDialogTracker* tracker, wxWindow* dialog)
    : tracker_(tracker) {
    if (tracker_) {
        // The newest dialog takes over the tracker, even if an older one is still registered.
        tracker_->dialog_ = dialog;
        tracker_->helper_ = this;
    }
}

ModelessDialogHelper::~ModelessDialogHelper() {
    // If a second dialog has registered since, closing the first must not clear the second one's
    // entry.
    if (!tracker_ || tracker_->helper_ != this) return;
    // The link is cleared before the callback, so OnDialogGone finds IsOpen false and can open a
    // new dialog.
    tracker_->dialog_ = nullptr;
    tracker_->helper_ = nullptr;
    tracker_->OnDialogGone();
}
