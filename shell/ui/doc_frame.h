// What the programs' single-document frames share: the place a view puts its
// window (ViewHost, the main frame), a plain view for a window not built yet,
// and the document manager that keeps the one document for the whole run.
#pragma once

#include <filesystem>
#include <string>

#include <wx/docview.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include "shell/ui/app_helpers.h"
#include "shell/ui/file_chooser.h"

class wxSizer;
class wxSpinButton;

// Where a view puts its window: the main frame gives the parent and takes the
// window into its layout.
class ViewHost {
public:
    virtual ~ViewHost() = default;
    virtual wxWindow* ViewParent() = 0;
    virtual void AttachViewWindow(wxWindow* window) = 0;
};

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

// Shows "<document title> - <program>" ("Untitled" without a document) as the
// frame's title when it differs from `shown`, the title shown last.
void UpdateFrameTitle(wxTopLevelWindow& frame, wxDocument* doc, const std::string& program, std::string& shown);

// Saves the document to path and, only when that worked, takes the path as its
// path and title and adds it to the recent files; a failed save has shown its
// message and changes none of them.
bool SaveDocumentToPath(wxDocument& doc, const std::filesystem::path& path);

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
    wxString MakeNewDocumentName() override { return "Untitled"; }
    // A recent file: reopened into the one document; a file that is refused
    // stays in the list (only a file that no longer exists leaves it).
    void OnRecentFile(wxCommandEvent& event);

private:
    FileChoice openChoice_;
    wxDECLARE_EVENT_TABLE();
};
