// What the programs' single-document frames share: the place a view puts its
// window (ViewHost, the main frame), a plain view for a window not built yet,
// and the document manager that keeps the one document for the whole run.
#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <wx/docview.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include "shell/ui/app_helpers.h"
#include "shell/ui/file_chooser.h"

class wxBitmap;
class wxPanel;
class wxSizer;
class wxSpinButton;
class wxTextCtrl;
class wxToolBar;
namespace plat {
class Profile;
}

// Where a view puts its window: the main frame gives the parent and takes the
// window into its layout.
class ViewHost {
public:
    virtual ~ViewHost() = default;
    virtual wxWindow* ViewParent() = 0;
    virtual void AttachViewWindow(wxWindow* window) = 0;
};

// A view's window in the top window's view area: made by `make` on the area,
// taken as the view's frame and laid out by the host; null (nothing made)
// when the top window is no ViewHost.
wxWindow* AttachViewWindow(wxView& view, const std::function<wxWindow*(wxWindow* parent)>& make);
// Destroys the view's window (when there is one) and clears the view's frame.
void DetachViewWindow(wxView& view, wxWindow*& window);

// A view whose window is not built yet: a plain window "<name>: this view is
// not built yet" in the top window's view area.
class CPendingView : public wxView {
public:
    explicit CPendingView(std::string modeName = {});
    ~CPendingView() override;
    bool OnCreate(wxDocument* doc, long flags) override;
    bool OnClose(bool deleteWindow) override;
    void OnDraw(wxDC*) override {}
    wxWindow* Window() const { return window_; }
    static std::string TextFor(const std::string& modeName);

private:
    std::string modeName_;
    wxWindow* window_ = nullptr;
};

// A labelled spin button of a dialog bar (the label left of it), added to the
// bar's sizer; its value means nothing, only its up and down events count.
wxSpinButton* AddBarSpin(wxWindow* bar, wxSizer* s, int id, const char* label);

// A read-only frequency edit of a dialog bar with its spin button beside it,
// after a label, added to the bar's sizer.
wxTextCtrl* AddBarFrequency(wxWindow* bar, wxSizer* s, const char* label, int editId, int spinId);

// A program's toolbar: its buttons' toolkit ids in order (0 a separator), and
// each button's tooltip, picture and whether it is a check button.
struct ToolbarRecipe {
    const std::vector<int>& buttons;
    const char* (*tip)(int id);
    wxBitmap (*bitmap)(int id);
    bool (*isCheck)(int id);
};
void LoadToolbarButtons(wxToolBar* toolbar, const ToolbarRecipe& recipe);

// Reads a file (at most `limit` bytes of it) into `bytes`; false when it is
// not a regular file or cannot be read.
bool ReadDocumentFile(const std::filesystem::path& path, std::uintmax_t limit, std::string& bytes);

// Before a document is replaced or closed: a modified document asks "Save
// changes to <title>?" through the program's message box; Yes saves (false
// when that fails), No drops the changes, Cancel keeps the document (false).
bool AskToSaveModified(wxDocument& doc);

// A document's New without a manager too: no path, titled "Untitled", not modified.
void ResetDocumentToUntitled(wxDocument& doc);

// Shows "<document title> - <program>" ("Untitled" without a document) as the
// frame's title when it differs from `shown`, the title shown last.
void UpdateFrameTitle(wxTopLevelWindow& frame, wxDocument* doc, const std::string& program, std::string& shown);

// Saves the document to path and, only when that worked, takes the path as its
// path and title and adds it to the recent files; a failed save has shown its
// message and changes none of them.
bool SaveDocumentToPath(wxDocument& doc, const std::filesystem::path& path);

// The main frame of a single-document program (Korvo's and Tumo's): the
// menu bar with the recent files on its first menu, the view's place, the
// title "<document title> - <program>" kept up to date on idle, the window
// placement kept in the profile's section "Settings" ("MainFrmPos",
// "MainFrmMax"), the devices closed before the window closes and the view
// redrawn after the desktop's colours changed.
class SingleDocFrame : public wxDocParentFrame, public ViewHost {
public:
    struct Setup {
        std::string program;  // the title's second part
        wxSize size, minSize;
        plat::Profile* profile = nullptr;
        std::function<void()> closeDevices;   // before the window closes
        std::function<void()> refreshColors;  // after the desktop's colours changed
    };
    SingleDocFrame(wxDocManager* manager, Setup setup);

    // ViewHost.
    wxWindow* ViewParent() override { return viewArea_; }
    void AttachViewWindow(wxWindow* window) override;

    // The manager's document, null while there is none.
    wxDocument* Document() const;
    // The document's title with the program's name.
    void UpdateTitle();

protected:
    void InstallMenus(wxMenuBar* bar, const wxAcceleratorTable& accelerators);
    // The view's place: a panel of root, for the caller's sizer.
    wxPanel* MakeViewArea(wxWindow* root);
    // The placement from the profile; called once the bars are made.
    void RestorePlacement();
    // Buttons (of the bars) whose clicks go on as the menu commands of their ids.
    void ForwardButtonsAsMenu(std::initializer_list<int> ids);

private:
    void OnClose(wxCloseEvent& e);
    void OnSysColourChanged(wxSysColourChangedEvent& e);
    void OnIdle(wxIdleEvent& e);

    Setup setup_;
    wxPanel* viewArea_ = nullptr;
    wxSizer* viewSizer_ = nullptr;
    std::string title_;
};

// The document manager of a single-document program: a recent-file list of
// four, and New and Open reuse the one document instead of closing it (New
// resets it, Open reads into it after asking about unsaved changes). A file
// the document refuses changes nothing and does not enter the recent files.
class SingleDocManager : public RecentFilesDocManager {
public:
    // openChoice: the open dialog of File > Open.
    explicit SingleDocManager(FileChoice openChoice) : openChoice_(std::move(openChoice)) {}
    wxDocument* CreateDocument(const wxString& path, long flags = 0) override;
    // A new document is called "Untitled".
    wxString MakeNewDocumentName() override { return wxS("Untitled"); }
    // A recent file: reopened into the one document; a file that is refused
    // stays in the list (only a file that no longer exists leaves it).
    void OnRecentFile(wxCommandEvent& event);

private:
    FileChoice openChoice_;
    wxDECLARE_EVENT_TABLE();
};
