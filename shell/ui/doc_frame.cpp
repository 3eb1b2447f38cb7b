#include "shell/ui/doc_frame.h"

#include <filesystem>

#include <wx/app.h>
#include <wx/filehistory.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>

#include "platform/message_box.h"

namespace fs = std::filesystem;

namespace {
std::string Utf8(const wxString& s) { return s.utf8_string(); }
fs::path PathOf(const wxString& s) { return fs::path(Utf8(s)); }
}  // namespace

wxSpinButton* AddBarSpin(wxWindow* bar, wxSizer* s, int id, const char* label) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(bar, wxID_ANY, label), 1, wxALIGN_CENTER_VERTICAL);
    auto* spin = new wxSpinButton(bar, id, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    spin->SetRange(-1000000, 1000000);
    spin->SetValue(0);
    row->Add(spin, 0, wxALIGN_CENTER_VERTICAL);
    s->Add(row, 0, wxEXPAND | wxALL, 2);
    return spin;
}

void UpdateFrameTitle(wxTopLevelWindow& frame, wxDocument* doc, const std::string& program, std::string& shown) {
    const std::string title =
        (doc ? doc->GetUserReadableName().utf8_string() : std::string("Untitled")) + " - " + program;
    if (title != shown) {
        shown = title;
        frame.SetTitle(wxString::FromUTF8(title));
    }
}

bool SaveDocumentToPath(wxDocument& doc, const fs::path& path) {
    const wxString file = wxString::FromUTF8(path.string());
    if (!doc.OnSaveDocument(file)) return false;
    doc.SetFilename(file, true);
    doc.SetTitle(wxString::FromUTF8(path.filename().string()));
    if (wxDocManager* manager = doc.GetDocumentManager()) manager->AddFileToHistory(file);
    return true;
}

// ---- The view of a window not built yet ----------------------------------------------

CPendingView::CPendingView(std::string modeName) : modeName_(std::move(modeName)) {}

CPendingView::~CPendingView() {
    if (window_) window_->Destroy();
}

std::string CPendingView::TextFor(const std::string& modeName) { return modeName + ": this view is not built yet"; }

bool CPendingView::OnCreate(wxDocument* doc, long flags) {
    if (!wxView::OnCreate(doc, flags)) return false;
    if (auto* host = dynamic_cast<ViewHost*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr)) {
        auto* panel = new wxPanel(host->ViewParent());
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->AddStretchSpacer();
        sizer->Add(new wxStaticText(panel, wxID_ANY, TextFor(modeName_)), 0, wxALIGN_CENTER);
        sizer->AddStretchSpacer();
        panel->SetSizer(sizer);
        window_ = panel;
        SetFrame(panel);
        host->AttachViewWindow(panel);
    }
    return true;
}

bool CPendingView::OnClose(bool deleteWindow) {
    if (!wxView::OnClose(deleteWindow)) return false;
    if (window_) {
        window_->Destroy();
        window_ = nullptr;
    }
    return true;
}

wxBEGIN_EVENT_TABLE(SingleDocManager, RecentFilesDocManager)
    EVT_MENU_RANGE(wxID_FILE1, wxID_FILE9, SingleDocManager::OnRecentFile)
wxEND_EVENT_TABLE()

void SingleDocManager::OnRecentFile(wxCommandEvent& event) {
    wxFileHistory* history = GetFileHistory();
    const int n = history ? event.GetId() - history->GetBaseId() : -1;
    if (n < 0 || std::size_t(n) >= history->GetCount()) {
        event.Skip();
        return;
    }
    const wxString file = history->GetHistoryFile(std::size_t(n));
    std::error_code ec;
    if (!fs::is_regular_file(PathOf(file), ec)) {
        history->RemoveFileFromHistory(std::size_t(n));
        plat::MessageBox("The file '" + Utf8(file) +
                         "' doesn't exist and couldn't be opened.\nIt has been removed from the most recently used "
                         "files list.");
        return;
    }
    CreateDocument(file, wxDOC_SILENT);
}

wxDocument* SingleDocManager::CreateDocument(const wxString& path, long flags) {
    const wxDocVector docs = GetDocumentsVector();
    wxDocument* doc = docs.empty() ? nullptr : docs.front();
    if (!doc) return wxDocManager::CreateDocument(path, flags);

    // The one document is kept: New resets it, Open reads into it.
    if (flags & wxDOC_NEW) {
        if (!doc->OnSaveModified()) return nullptr;
        doc->OnNewDocument();
        doc->UpdateAllViews();
        return doc;
    }
    wxString file = path;
    if (file.empty()) {
        const auto chosen = ChooseFile(openChoice_, doc->GetDocumentWindow());
        if (!chosen) return nullptr;
        file = wxString::FromUTF8(chosen->string());
    }
    if (!doc->OnSaveModified()) return nullptr;
    if (!doc->OnOpenDocument(file)) return nullptr;
    AddFileToHistory(file);
    return doc;
}
