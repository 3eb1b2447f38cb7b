/*
 * Connects the menu commands and file handling of the Tumo document to its TumoDocModel. Commands
 * that change the model do so first and then call UpdateAllViews, so the views redraw from the new
 * state; exports, RLC and the Thiele-Small dialogs work from the current curve and update no
 * views. Model calls that parse a file return a message, where an empty string means success, and
 * the document shows the message in a box.
 */
#include "tumo/tumo_doc.h"

#include "audio/wave_device.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "res/tumo/tumo_ids.h"
#include "shell/ui/command_ids.h"
#include "shell/ui/file_chooser.h"
#include "tumo/tumo_exports.h"
#include "tumo/tumo_records.h"
#include "tumo/tumo_tsp_dlg.h"

namespace fs = std::filesystem;
using namespace tumo_id;

wxIMPLEMENT_DYNAMIC_CLASS(CTumoDoc, wxDocument);

// RLC and the two Thiele-Small commands have an update handler beside their menu handler, which
// greys them out while a device is open. The overlay and export commands have none here, so this
// table leaves them enabled during a measurement.
wxBEGIN_EVENT_TABLE(CTumoDoc, wxDocument)
    EVT_MENU(CommandId(kOverlaySet), CTumoDoc::OnSetAsOverlay)
    EVT_MENU(CommandId(kOverlayDelete), CTumoDoc::OnDeleteOverlay)
    EVT_MENU(CommandId(kOverlayLoad), CTumoDoc::OnLoadOverlay)
    EVT_MENU(CommandId(kExportTxt), CTumoDoc::OnExportTxt)
    EVT_MENU(CommandId(kExportZma), CTumoDoc::OnExportZma)
    EVT_MENU(CommandId(kExportCsv), CTumoDoc::OnExportCsv)
    EVT_MENU(CommandId(kRlcAtCursor), CTumoDoc::OnRlc)
    EVT_UPDATE_UI(CommandId(kRlcAtCursor), CTumoDoc::OnUpdateNoDeviceOpen)
    EVT_MENU(CommandId(kTspAddedMass), CTumoDoc::OnTspAddedMass)
    EVT_MENU(CommandId(kTspClosedBox), CTumoDoc::OnTspClosedBox)
    EVT_UPDATE_UI(CommandId(kTspAddedMass), CTumoDoc::OnUpdateNoDeviceOpen)
    EVT_UPDATE_UI(CommandId(kTspClosedBox), CTumoDoc::OnUpdateNoDeviceOpen)
wxEND_EVENT_TABLE()

namespace {

constexpr const char* kTumFilterName = "Tumo Files (*.tum)";
// No valid .tum file comes near this size (576 points and a note of text).
constexpr std::uintmax_t kReadLimit = 16u << 20;

std::string Utf8(const wxString& s) { return s.utf8_string(); }

}  // namespace

// Shared by opening a document and loading an overlay, so both obey the same size limit.
bool TumoReadFile(const fs::path& path, std::string& bytes) { return ReadDocumentFile(path, kReadLimit, bytes); }

wxWindow* CTumoDoc::Parent() const { return GetDocumentWindow(); }

// The saved flag decides, not the file name, so an untitled document reports an empty path.
std::string CTumoDoc::PathName() const { return GetDocumentSaved() ? Utf8(GetFilename()) : std::string(); }

bool CTumoDoc::OnNewDocument() {
    ResetDocumentToUntitled(*this);
    model.New();
    UpdateAllViews();
    return true;
}

// Differs from OnNewDocument in ending as modified, so that the coming measurement counts as
// unsaved work. The hint lives on the stack and is valid only during UpdateAllViews; a view must
// not keep a pointer to it.
void CTumoDoc::NewForMeasurement() {
    SetDocumentSaved(false);
    SetTitle(wxS("Untitled"));
    SetFilename(wxEmptyString, true);
    model.New();
    Modify(true);
    TumoRunStartHint runStart;
    UpdateAllViews(nullptr, &runStart);
}

bool CTumoDoc::OnOpenDocument(const wxString& file) {
    std::string bytes;
    if (!TumoReadFile(fs::path(Utf8(file)), bytes)) {
        plat::MessageBox("Cant open file", 0, Parent());
        return false;
    }
    // A refused file changes nothing: content, path, title and modified flag stay.
    if (const std::string message = model.Open(bytes); !message.empty()) {
        plat::MessageBox(message, 0, Parent());
        return false;
    }
    // Reached only after the model has accepted the bytes. Path, title and flags are set before
    // the views update, so they see a consistent document.
    SetFilename(file, true);
    SetTitle(wxString::FromUTF8(fs::path(Utf8(file)).filename().string()));
    Modify(false);
    SetDocumentSaved(true);
    UpdateAllViews();
    return true;
}

bool CTumoDoc::DoSaveDocument(const wxString& file) {
    // Only writes the model's bytes and reports the outcome; path, title and modified flag are not
    // touched here.
    if (!plat::WriteFileAtomically(fs::path(Utf8(file)), model.Save())) {
        plat::MessageBox("Cant create file", 0, Parent());
        return false;
    }
    return true;
}

bool CTumoDoc::SaveAs() {
    // The title serves as the proposed name: "Untitled" becomes "Untitled.tum", "Box.tum" stays as
    // it is, and "v1.2" becomes "v1.2.tum" because its extension counts as ".2".
    std::string proposed = Utf8(GetTitle());
    if (fs::path(proposed).extension() != ".tum") proposed += ".tum";
    const auto path = ChooseFile(FileChoice{true, "tum", kTumFilterName, "*.tum", proposed, false}, Parent());
    // A cancelled chooser yields no path and makes the save return false, just as a failed write
    // does.
    return path && SaveToPath(*path);
}

bool CTumoDoc::SaveToPath(const fs::path& path) { return SaveDocumentToPath(*this, path); }

std::string CTumoDoc::ExportFileName(const std::string& ext) const {
    // The document's path: the dialog starts beside it, not in the working folder.
    return TumoExportProposedName(GetDocumentSaved() ? Utf8(GetFilename()) : Utf8(GetTitle()), ext);
}

// ---- Overlays ----------------------------------------------------------------------

void CTumoDoc::OnSetAsOverlay(wxCommandEvent&) {
    model.SetAsOverlay();
    UpdateAllViews();
}

void CTumoDoc::OnDeleteOverlay(wxCommandEvent&) {
    model.DeleteOverlay();
    UpdateAllViews();
}

void CTumoDoc::OnLoadOverlay(wxCommandEvent&) {
    const auto path = ChooseFile(FileChoice{false, "tum", "Impedance Files (*.tum)", "*.tum", {}, true}, Parent());
    if (!path) return;
    std::string bytes;
    if (!TumoReadFile(*path, bytes)) {
        plat::MessageBox("Cant open file", 0, Parent());
        return;
    }
    // A refusal only shows its message and still goes on to the view update, whereas a cancelled
    // chooser or an unreadable file returns before the model is touched.
    if (const std::string message = model.LoadOverlay(bytes); !message.empty())
        plat::MessageBox(message, 0, Parent());
    UpdateAllViews();
}

// ---- Exports and RLC ------------------------------------------------------------------

void CTumoDoc::Export(const char* ext, const char* filterName, const std::string& text) {
    const std::string dotted = std::string(".") + ext;
    const auto path = ChooseFile(
        FileChoice{true, ext, filterName, std::string("*.") + ext, ExportFileName(dotted), false}, Parent());
    if (!path) return;
    if (!TumoWriteExport(*path, text)) plat::MessageBox("Cant create file", 0, Parent());
}

void CTumoDoc::OnExportTxt(wxCommandEvent&) { Export("txt", "Txt Files (*.txt)", TumoExportTxt(model.curve)); }

void CTumoDoc::OnExportZma(wxCommandEvent&) { Export("ZMA", "ZMA files (*.ZMA)", TumoExportZma(model.curve)); }

void CTumoDoc::OnExportCsv(wxCommandEvent&) {
    // The decimal separator is looked up at each export and passed in, so the export function
    // itself does not have to choose one.
    Export("csv", "CSV Files (*.csv)", TumoExportCsv(model.curve, TumoDecimalSep()));
}

void CTumoDoc::OnRlc(wxCommandEvent&) { plat::MessageBox(TumoRlcText(model.curve), 0, Parent()); }

// ---- Thiele-Small parameters ----------------------------------------------------------

void CTumoDoc::OnTspAddedMass(wxCommandEvent&) {
    // The dialog gets a pointer to the model's overlay. That is sound because ShowModal returns
    // before the handler ends, so the dialog is gone while the document still exists.
    CDlgEstTspMass dlg(Parent(), model.curve, &model.overlay);
    dlg.ShowModal();
}

void CTumoDoc::OnTspClosedBox(wxCommandEvent&) {
    CDlgEstTspBox dlg(Parent(), model.curve, &model.overlay);
    dlg.ShowModal();
}

void CTumoDoc::OnUpdateNoDeviceOpen(wxUpdateUIEvent& e) {
    // Either direction being open disables the command: with only the generator playing, the
    // output test alone is enough. The state is read afresh at each update event, so the commands
    // come back once both devices are closed.
    e.Enable(!audio::WaveIsInputOpen() && !audio::WaveIsOutputOpen());
}

// ---- The document manager ----------------------------------------------------------

CTumoDocManager::CTumoDocManager() : SingleDocManager(FileChoice{false, "tum", kTumFilterName, "*.tum", {}, true}) {}
