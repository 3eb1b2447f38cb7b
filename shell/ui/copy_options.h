// Graph-copy options ("Copy to Clipboard with Extended Information"), popup
// menus brought up to date through the command-update handlers, and tracking
// of the one open instance of a modeless dialog.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <string>
#include <vector>

#include <wx/accel.h>
#include <wx/dialog.h>

#include "shell/ui/graph_style.h"

class wxMenu;
class wxTextCtrl;
class wxChoice;
class wxCheckBox;


// Control numbers of the copy dialog; each program may pass its own.
struct UserInpStrIds {
    int caption = 1332;
    int sizeList = 1329;
    int addCheck = 1256;
    // The size list's six texts (choice 0 the graph's own size); empty: Sorv's.
    std::vector<std::string> sizeLabels;
};

// One program's copy dialog: its template number, control numbers and texts
// (Sorv's by default).
struct UserInpStrLayout {
    unsigned templateId = 228;
    UserInpStrIds ids;
    std::array<std::string, 6> sizeTexts = {"Current screen size", "Smallest   (400pts)", "Small   (512pts)",
                                            "Medium   (600pts)",   "Large   (800pts)",    "Largest   (1024)"};
    std::string addLabel = "Add filename and date";
};

// Where a program keeps the two remembered choices.
struct UserInpStrStore {
    std::int32_t* sizeIndex = nullptr;
    std::int32_t* addFileAndDate = nullptr;
};

class CUserInpStr : public wxDialog {
public:
    static constexpr unsigned kTemplateId = 228;
    static constexpr int kMaxCaption = 255;
    static constexpr int kSizeCount = 6;

    explicit CUserInpStr(wxWindow* parent, UserInpText* store = SorvUserInpTextGet(),
                         const UserInpStrIds& ids = {});
    // Another program's dialog: its layout and its store of the choices.
    CUserInpStr(wxWindow* parent, const UserInpStrLayout& layout, UserInpStrStore store);

    unsigned TemplateId() const { return templateId_; }

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    // What the caller reads after OK.
    std::string caption;
    int sizeIndex = 0;
    int addFileAndDate = 0;

    wxTextCtrl* CaptionCtrl() const { return captionCtrl_; }
    wxChoice* SizeCtrl() const { return sizeCtrl_; }
    wxCheckBox* AddCtrl() const { return addCtrl_; }

private:
    void OnOK(wxCommandEvent& event);

    void Build(const UserInpStrLayout& layout);

    UserInpStrStore store_;
    unsigned templateId_ = 0;
    wxTextCtrl* captionCtrl_;
    wxChoice* sizeCtrl_;
    wxCheckBox* addCtrl_;
};

// Gives every item of the menu (sub-menus included, separators skipped) to the
// target's update handlers; an item without a handler is left as it is.
void PopupUpdateCmdUI(wxMenu* menu, wxWindow* target);
// The item `id` of the first of `menus` that holds it (sub-menus searched),
// after that menu went through the target's update handlers; null when none
// holds it. What a dialog's menu buttons would show.
wxMenuItem* UpdatedMenuItem(const std::vector<wxMenu*>& menus, int id, wxWindow* target);
// Updates the menu and shows it at the mouse position; the chosen command
// reaches the target as an ordinary menu command. True when it was shown.
bool PopupTrackAtCursor(wxMenu* menu, wxWindow* target);
// The keys the items of popup menus show (written after the tab of their
// labels, sub-menus included), each bound to its item's command. A popup's
// keys work only while it is open: the window that pops them up puts these in
// its accelerator table, so that what the menu shows as a key works.
std::vector<wxAcceleratorEntry> MenuShownKeys(const std::vector<wxMenu*>& menus);

class ModelessDialogHelper;

// Keeps track of the one open instance of a modeless dialog.
class ModelessDialogTracker {
public:
    ModelessDialogTracker() = default;
    // Destroys a dialog that is still open.
    virtual ~ModelessDialogTracker();
    ModelessDialogTracker(const ModelessDialogTracker&) = delete;
    ModelessDialogTracker& operator=(const ModelessDialogTracker&) = delete;

    bool IsOpen() const { return dialog_ != nullptr; }
    // Makes the tracked dialog the active window; false when none is open.
    bool Activate();
    wxWindow* Dialog() const { return dialog_; }

protected:
    // The tracked dialog went away.
    virtual void OnDialogGone() {}

private:
    friend class ModelessDialogHelper;
    wxWindow* dialog_ = nullptr;
    ModelessDialogHelper* helper_ = nullptr;
};

// Second base of a modeless dialog class: registers the dialog with its tracker
// for the dialog's lifetime.
class ModelessDialogHelper {
public:
    ModelessDialogHelper(ModelessDialogTracker* tracker, wxWindow* dialog);
    virtual ~ModelessDialogHelper();
    ModelessDialogHelper(const ModelessDialogHelper&) = delete;
    ModelessDialogHelper& operator=(const ModelessDialogHelper&) = delete;

private:
    friend class ModelessDialogTracker;
    ModelessDialogTracker* tracker_;
};
