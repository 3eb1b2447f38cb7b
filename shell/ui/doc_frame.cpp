/*
 * Gives single-document programs their bar controls, document file helpers, main frame and
 * document manager. A view's OnCreate calls AttachViewWindow, which finds the top window as a
 * ViewHost, has the view's window made on its view area and hands it over for layout;
 * DetachViewWindow undoes this on close. The frame must therefore have run MakeViewArea before a
 * view is created. The manager keeps reusing its first document, and the frame looks that document
 * up afresh whenever it needs it, as for the title on idle.
 */
#include "shell/ui/doc_frame.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <wx/app.h>
#include <wx/filehistory.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/skeleton.h"

namespace fs = std::filesystem;

namespace {
std::string Utf8(const wxString& s) { return s.utf8_string(); }
fs::path PathOf(const wxString& s) { return fs::path(Utf8(s)); }
}  // namespace

wxSpinButton* AddBarSpin(wxWindow* bar, wxSizer* s, int id, const char* label) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(bar, wxID_ANY, wxString::FromUTF8(label)), 1, wxALIGN_CENTER_VERTICAL);
    auto* spin = new wxSpinButton(bar, id, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    // The wide range around 0 leaves room for a million steps either way before an end stops the
    // button.
    spin->SetRange(-1000000, 1000000);
    spin->SetValue(0);
    row->Add(spin, 0, wxALIGN_CENTER_VERTICAL);
    s->Add(row, 0, wxEXPAND | wxALL, 2);
    return spin;
}

wxTextCtrl* AddBarFrequency(wxWindow* bar, wxSizer* s, const char* label, int editId, int spinId) {
    s->Add(new wxStaticText(bar, wxID_ANY, wxString::FromUTF8(label)), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
    auto* edit = new wxTextCtrl(bar, editId, wxS(""), wxDefaultPosition, wxSize(80, -1), wxTE_READONLY);
    s->Add(edit, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP | wxBOTTOM, 2);
    auto* spin = new wxSpinButton(bar, spinId, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    spin->SetRange(-1000000, 1000000);
    s->Add(spin, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2);
    return edit;
}

void LoadToolbarButtons(wxToolBar* toolbar, const ToolbarRecipe& recipe) {
    for (int id : recipe.buttons) {
        // Separators are dealt with first, so the recipe's functions are never asked about id 0.
        if (id == 0) {
            toolbar->AddSeparator();
            continue;
        }
        toolbar->AddTool(id, wxString::FromUTF8(recipe.tip(id)), recipe.bitmap(id), wxString::FromUTF8(recipe.tip(id)),
                         recipe.isCheck(id) ? wxITEM_CHECK : wxITEM_NORMAL);
    }
    // The toolkit needs Realize after the tools are added, or they may not appear.
    toolbar->Realize();
}

bool ReadDocumentFile(const fs::path& path, std::uintmax_t limit, std::string& bytes) {
    std::error_code ec;
    // The error_code overloads report a missing or unreadable path as false instead of throwing.
    // bytes is still untouched at these early returns.
    if (!fs::is_regular_file(path, ec)) return false;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // With a limit of 100, a file of 250 bytes gives its first 100. If the file has shrunk to 80
    // bytes by the time it is read, the second resize cuts the buffer to those 80. Such a short
    // read sets eof and fail but not bad, so it still counts as success.
    bytes.resize(std::size_t(std::min(size, limit)));
    in.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(std::size_t(in.gcount()));
    return !in.bad();
}

bool AskToSaveModified(wxDocument& doc) {
    if (!doc.IsModified()) return true;
    const long answer = plat::MessageBox("Save changes to " + Utf8(doc.GetUserReadableName()) + "?",
                                         plat::kBoxYes | plat::kBoxNo | plat::kBoxCancel | plat::kBoxIconQuestion,
                                         doc.GetDocumentWindow());
    if (answer == plat::kBoxCancel) return false;
    if (answer == plat::kBoxNo) {
        // Clearing the flag keeps a later check from asking about the same changes again.
        doc.Modify(false);
        return true;
    }
    return doc.Save();
}

void ResetDocumentToUntitled(wxDocument& doc) {
    if (doc.GetDocumentManager()) {
        // The qualified call goes to the library's version even when the document overrides
        // OnNewDocument, so an override can call this function without recursing. That version
        // asks the manager for the new name, which is why a document without one takes the other
        // branch.
        doc.wxDocument::OnNewDocument();
    } else {
        doc.SetDocumentSaved(false);
        doc.SetTitle(wxS("Untitled"));
        doc.SetFilename(wxEmptyString, true);
    }
    doc.Modify(false);
}

void UpdateFrameTitle(wxTopLevelWindow& frame, wxDocument* doc, const std::string& program, std::string& shown) {
    const std::string title =
        (doc ? doc->GetUserReadableName().utf8_string() : std::string("Untitled")) + " - " + program;
    // This runs on each idle event, so the comparison spares the window a title change when
    // nothing differs.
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

// ---- The main frame of a single-document program ------------------------------------

namespace {
constexpr const char* kPlacementSection = "Settings";
}  // namespace

// The base class is built before setup_, so it reads the program name and size from setup before
// the move empties it.
SingleDocFrame::SingleDocFrame(wxDocManager* manager, Setup setup)
    : wxDocParentFrame(manager, nullptr, wxID_ANY, wxString::FromUTF8(setup.program), wxDefaultPosition, setup.size),
      setup_(std::move(setup)) {
    SetMinSize(setup_.minSize);
    Bind(wxEVT_CLOSE_WINDOW, &SingleDocFrame::OnClose, this);
    Bind(wxEVT_SYS_COLOUR_CHANGED, &SingleDocFrame::OnSysColourChanged, this);
    Bind(wxEVT_IDLE, &SingleDocFrame::OnIdle, this);
}

void SingleDocFrame::InstallMenus(wxMenuBar* bar, const wxAcceleratorTable& accelerators) {
    SetMenuBar(bar);
    wxDocManager* manager = GetDocumentManager();
    if (wxFileHistory* history = manager ? manager->GetFileHistory() : nullptr) {
        // UseMenu makes files added later appear in the menu; AddFilesToMenu puts in those the
        // history already holds. The bar needs at least one menu by now.
        history->UseMenu(bar->GetMenu(0));
        history->AddFilesToMenu(bar->GetMenu(0));
    }
    SetAcceleratorTable(accelerators);
}

wxPanel* SingleDocFrame::MakeViewArea(wxWindow* root) {
    viewArea_ = new wxPanel(root, wxID_ANY);
    viewSizer_ = new wxBoxSizer(wxVERTICAL);
    viewArea_->SetSizer(viewSizer_);
    return viewArea_;
}

// Needs MakeViewArea to have run, since both the sizer and the panel come from there. Proportion 1
// with wxEXPAND lets the window fill the area.
void SingleDocFrame::AttachViewWindow(wxWindow* window) {
    viewSizer_->Add(window, 1, wxEXPAND);
    viewArea_->Layout();
}

void SingleDocFrame::RestorePlacement() {
    if (setup_.profile) plat::LoadFramePlacement(*this, *setup_.profile, kPlacementSection);
}

void SingleDocFrame::ForwardButtonsAsMenu(std::initializer_list<int> ids) {
    for (int id : ids)
        Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
            // The click is sent again as a menu event with the same id, starting at this frame, so
            // one menu handler serves both the button and the menu item.
            wxCommandEvent menu(wxEVT_MENU, e.GetId());
            menu.SetEventObject(this);
            ProcessWindowEvent(menu);
        }, id);
}

wxDocument* SingleDocFrame::Document() const {
    wxDocManager* manager = GetDocumentManager();
    if (!manager) return nullptr;
    const wxDocVector docs = manager->GetDocumentsVector();
    return docs.empty() ? nullptr : docs.front();
}

void SingleDocFrame::UpdateTitle() { UpdateFrameTitle(*this, Document(), setup_.program, title_); }

void SingleDocFrame::OnIdle(wxIdleEvent& e) {
    UpdateTitle();
    e.Skip();
}

// Handlers added with Bind run before the base class's event table, so both steps here come before
// the library's own close handling. Each is left out when its setup member is empty or null.
void SingleDocFrame::OnClose(wxCloseEvent& e) {
    if (setup_.closeDevices) setup_.closeDevices();
    if (setup_.profile) plat::SaveFramePlacement(*this, *setup_.profile, kPlacementSection);
    e.Skip();  // the document manager asks about unsaved changes and ends the program
}

void SingleDocFrame::OnSysColourChanged(wxSysColourChangedEvent& e) {
    e.Skip();
    // The colours are refreshed before the view is repainted, so the repaint can use the new ones.
    if (setup_.refreshColors) setup_.refreshColors();
    if (wxDocument* doc = Document())
        if (wxView* view = doc->GetFirstView())
            if (wxWindow* w = view->GetFrame()) w->Refresh();
}

// ---- The view of a window not built yet ----------------------------------------------

CPendingView::CPendingView(std::string modeName) : modeName_(std::move(modeName)) {}

// After a normal close DetachViewWindow has set window_ to null, so this destroys only a window
// that was never detached.
CPendingView::~CPendingView() {
    if (window_) window_->Destroy();
}

std::string CPendingView::TextFor(const std::string& modeName) { return modeName + ": this view is not built yet"; }

wxWindow* AttachViewWindow(wxView& view, const std::function<wxWindow*(wxWindow* parent)>& make) {
    auto* host = dynamic_cast<ViewHost*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    if (!host) return nullptr;
    wxWindow* window = make(host->ViewParent());
    view.SetFrame(window);
    host->AttachViewWindow(window);
    return window;
}

// window is a reference to the caller's pointer; setting it to null makes a second call harmless
// and tells the view's destructor that nothing is left.
void DetachViewWindow(wxView& view, wxWindow*& window) {
    if (!window) return;
    window->Destroy();
    window = nullptr;
    view.SetFrame(nullptr);
}

// Without a ViewHost as top window, window_ stays null and the view is still created.
bool CPendingView::OnCreate(wxDocument* doc, long flags) {
    if (!wxView::OnCreate(doc, flags)) return false;
    window_ = AttachViewWindow(*this, [this](wxWindow* parent) {
        auto* panel = new wxPanel(parent);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->AddStretchSpacer();
        sizer->Add(new wxStaticText(panel, wxID_ANY, wxString::FromUTF8(TextFor(modeName_))), 0, wxALIGN_CENTER);
        sizer->AddStretchSpacer();
        panel->SetSizer(sizer);
        return panel;
    });
    return true;
}

bool CPendingView::OnClose(bool deleteWindow) {
    // The base class goes first because it can refuse the close, and then the window must stay.
    if (!wxView::OnClose(deleteWindow)) return false;
    DetachViewWindow(*this, window_);
    return true;
}

// A derived class's table is searched before its base's, so these ids reach OnRecentFile first,
// and what it skips goes on to the base.
wxBEGIN_EVENT_TABLE(SingleDocManager, RecentFilesDocManager)
    EVT_MENU_RANGE(wxID_FILE1, wxID_FILE9, SingleDocManager::OnRecentFile)
wxEND_EVENT_TABLE()

void SingleDocManager::OnRecentFile(wxCommandEvent& event) {
    wxFileHistory* history = GetFileHistory();
    // The menu ids run on from the history's base id, so the third entry gives n = 2. Without a
    // history n is -1, which the next check turns away.
    const int n = history ? event.GetId() - history->GetBaseId() : -1;
    if (n < 0 || std::size_t(n) >= history->GetCount()) {
        event.Skip();
        return;
    }
    // The name is copied out before the entry is removed, as the message below still needs it.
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
    // Only the first call, with no document yet, lets the library create one.
    if (!doc) return wxDocManager::CreateDocument(path, flags);

    // The one document is kept: New resets it, Open reads into it.
    if (flags & wxDOC_NEW) {
        if (!doc->OnSaveModified()) return nullptr;
        doc->OnNewDocument();
        // The views outlive the reset, so they have to be told that the contents changed.
        doc->UpdateAllViews();
        return doc;
    }
    wxString file = path;
    if (file.empty()) {
        const auto chosen = ChooseFile(openChoice_, doc->GetDocumentWindow());
        if (!chosen) return nullptr;
        file = wxString::FromUTF8(chosen->string());
    }
    // The question about unsaved changes comes after the file is picked, so cancelling the file
    // dialog never raises it. A refusal here or in OnOpenDocument returns before the history is
    // touched.
    if (!doc->OnSaveModified()) return nullptr;
    if (!doc->OnOpenDocument(file)) return nullptr;
    AddFileToHistory(file);
    return doc;
}
