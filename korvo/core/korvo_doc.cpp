/*
 * Connects menu commands and the document manager's new, open and save calls to the model that
 * holds the curve, overlays and undo list. A command passes CommandEnabled, then a dialog where it
 * needs one, then the model; views are told only after the model has accepted the change. Curve
 * edits go through Edited, which also sets the modified flag, while overlay commands and undo only
 * refresh the views. While a measurement runs, the commands handled here are refused.
 */
#include "korvo/core/korvo_doc.h"

#include "korvo/core/korvo_doc_dialogs.h"
#include "korvo/core/korvo_exports.h"
#include "korvo/core/korvo_hsw.h"
#include "korvo/core/korvo_records.h"
#include "korvo/core/korvo_ui_util.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "res/korvo/korvo_ids.h"
#include "shell/ui/command_ids.h"
#include "shell/ui/diffr_eq_dlg.h"
#include "shell/ui/file_chooser.h"

namespace fs = std::filesystem;
using namespace korvo_id;

wxIMPLEMENT_DYNAMIC_CLASS(CKorvoDoc, wxDocument);

namespace {

constexpr const char* kHswFilterName = "Korvo Files (*.hsw)";
constexpr const char* kCantOpenFile = "Cant open file";
constexpr const char* kCantCreateFile = "Cant create file";
// 16 * 2^20 = 16777216 bytes, the limit handed to ReadDocumentFile for documents and overlays
// alike.
constexpr std::uintmax_t kReadLimit = 16u << 20;

std::string Utf8(const wxString& s) { return s.utf8_string(); }

FileChoice HswChoice(bool save, std::string proposed = {}) {
    return FileChoice{save, "hsw", kHswFilterName, "*.hsw", std::move(proposed), !save};
}

// The commands of the document, each with the condition under which it is
// enabled beside "no measurement runs".
enum class Needs { nothing, curve, overlays, undo, unsmoothed };
struct DocCommand {
    int command;
    Needs needs;
};
// Drives both the enabling of menu items and the check made when a command arrives. A new command
// needs a row here as well as a Bind in the constructor: without the row CommandEnabled answers
// false for it.
const DocCommand kCommands[] = {
    {kExportMagnPhaseTxt, Needs::curve}, {kExportFrd, Needs::curve},          {kExportDistTxt, Needs::curve},
    {kExportMagnPhaseCsv, Needs::curve}, {kExportDistCsv, Needs::curve},      {kFileInfo, Needs::curve},
    {kOverlaySet, Needs::nothing},       {kOverlayDeleteAll, Needs::overlays}, {kOverlayDeleteLast, Needs::overlays},
    {kOverlayLoad, Needs::nothing},      {kEditUndo, Needs::undo},            {kSmoothOctave1, Needs::unsmoothed},
    {kSmoothOctave2, Needs::unsmoothed}, {kSmoothOctave3, Needs::unsmoothed}, {kScaleLevel, Needs::curve},
    {kBoxDiffraction, Needs::curve},     {kCutBelowCursor, Needs::curve},     {kCutAboveCursor, Needs::curve},
};

}  // namespace

// A null hint or one of another class gives 0, so a view can pass on whatever OnUpdate receives.
int KorvoHintValue(const wxObject* hint) {
    const auto* h = dynamic_cast<const KorvoUpdateHint*>(hint);
    return h ? h->value : 0;
}

bool KorvoReadFile(const fs::path& path, std::string& bytes) { return ReadDocumentFile(path, kReadLimit, bytes); }

wxWindow* CKorvoDoc::Parent() const { return GetDocumentWindow(); }

// Empty until the document has been opened from or written to a file, even if a file name is
// already set.
std::string CKorvoDoc::PathName() const { return GetDocumentSaved() ? Utf8(GetFilename()) : std::string(); }

// The hint lives on the stack and UpdateAllViews calls the views before it returns, so a view must
// not keep the pointer. The null sender means that no view is left out.
void CKorvoDoc::UpdateViews(int hint) {
    KorvoUpdateHint h(hint);
    UpdateAllViews(nullptr, &h);
}

bool CKorvoDoc::OnNewDocument() {
    ResetDocumentToUntitled(*this);
    model.New();
    UpdateViews();
    return true;
}

// Unlike OnNewDocument this leaves the document modified, so closing it asks about saving. With
// the saved flag cleared, Save goes to SaveAs and cannot overwrite the file that was open before
// the run.
void CKorvoDoc::NewForRun() {
    SetDocumentSaved(false);
    SetTitle(wxS("Untitled"));
    SetFilename(wxEmptyString, true);
    model.New();
    Modify(true);
    UpdateViews();
}

bool CKorvoDoc::OnOpenDocument(const wxString& file) {
    std::string bytes;
    if (!KorvoReadFile(fs::path(Utf8(file)), bytes)) {
        plat::MessageBox(kCantOpenFile, 0, Parent());
        return false;
    }
    const std::string name = KorvoFileNamePart(Utf8(file));
    bool newer = false;
    const std::string message = model.Open(bytes, name, &newer);
    // The newer flag is separate from a refusal: with an empty message the file still opens after
    // this notice.
    if (newer) plat::MessageBox(kHswNewer, 0, Parent());
    // A refused file changes nothing: content, path, title and modified flag stay.
    if (!message.empty()) {
        plat::MessageBox(message, 0, Parent());
        return false;
    }
    // Reached only once the model has taken the content. Setting the saved flag together with the
    // path lets PathName return it and lets a later Save write back to the same file.
    SetFilename(file, true);
    SetTitle(wxString::FromUTF8(name));
    Modify(false);
    SetDocumentSaved(true);
    // Hint 1 sets a freshly opened file apart from other updates; views read it with
    // KorvoHintValue.
    UpdateViews(1);
    return true;
}

// Called by wxDocument::OnSaveDocument, which clears the modified flag and takes over the path
// only on true, so a failed write leaves the document marked as unsaved.
bool CKorvoDoc::DoSaveDocument(const wxString& file) {
    // The file holds no name; the curve takes the file's name only once it is written.
    if (!plat::WriteFileAtomically(fs::path(Utf8(file)), HswEncode(model.current, model.note))) {
        plat::MessageBox(kCantCreateFile, 0, Parent());
        return false;
    }
    model.current.SetFileName(KorvoFileNamePart(Utf8(file)));
    return true;
}

bool CKorvoDoc::SaveAs() {
    std::string proposed = Utf8(GetTitle());
    // "Untitled" is proposed as "Untitled.hsw" and "amp.v2" as "amp.v2.hsw", since its extension
    // is ".v2"; "amp.hsw" stays as it is.
    if (fs::path(proposed).extension() != ".hsw") proposed += ".hsw";
    const auto path = ChooseFile(HswChoice(true, proposed), Parent());
    // A cancelled chooser gives no path, and the result is false without a message.
    return path && SaveToPath(*path);
}

bool CKorvoDoc::SaveToPath(const fs::path& path) { return SaveDocumentToPath(*this, path); }

// Overlays are not part of what DoSaveDocument writes (the current curve and the note), so
// changing them does not set the modified flag.
bool CKorvoDoc::SetAsOverlay() {
    if (!model.SetAsOverlay()) return false;
    UpdateViews();
    return true;
}

bool CKorvoDoc::ReplaceOverlay(int i) {
    if (!model.ReplaceOverlay(i)) return false;
    UpdateViews();
    return true;
}

// Takes the model's answer directly: an edit that changed nothing neither marks the document
// modified nor redraws.
void CKorvoDoc::Edited(bool changed) {
    if (!changed) return;
    Modify(true);
    UpdateViews();
}

// ---- Command routing -------------------------------------------------------------


CKorvoDoc::CKorvoDoc() {
    for (const DocCommand& c : kCommands) Bind(wxEVT_UPDATE_UI, &CKorvoDoc::OnUpdateCommand, this, CommandId(c.command));
    // The file commands are the document manager's; while a run measures they are off.
    for (int id : {int(wxID_NEW), int(wxID_OPEN), int(wxID_SAVE), int(wxID_SAVEAS)})
        Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) {
            // Skip lets the event travel on to the document manager's own handler, which decides
            // as usual; without it these items would never get that decision.
            if (KorvoIsMeasuring()) e.Enable(false);
            else e.Skip();
        }, id);
    for (int id : {kExportMagnPhaseTxt, kExportFrd, kExportDistTxt, kExportMagnPhaseCsv, kExportDistCsv})
        Bind(wxEVT_MENU, &CKorvoDoc::OnExport, this, CommandId(id));
    Bind(wxEVT_MENU, &CKorvoDoc::OnFileInfo, this, CommandId(kFileInfo));
    Bind(wxEVT_MENU, &CKorvoDoc::OnSetAsOverlay, this, CommandId(kOverlaySet));
    Bind(wxEVT_MENU, &CKorvoDoc::OnDeleteAllOverlays, this, CommandId(kOverlayDeleteAll));
    Bind(wxEVT_MENU, &CKorvoDoc::OnDeleteLastOverlay, this, CommandId(kOverlayDeleteLast));
    Bind(wxEVT_MENU, &CKorvoDoc::OnLoadOverlay, this, CommandId(kOverlayLoad));
    Bind(wxEVT_MENU, &CKorvoDoc::OnUndo, this, CommandId(kEditUndo));
    for (int id : {kSmoothOctave1, kSmoothOctave2, kSmoothOctave3})
        Bind(wxEVT_MENU, &CKorvoDoc::OnSmooth, this, CommandId(id));
    Bind(wxEVT_MENU, &CKorvoDoc::OnScaleLevel, this, CommandId(kScaleLevel));
    Bind(wxEVT_MENU, &CKorvoDoc::OnBoxDiffraction, this, CommandId(kBoxDiffraction));
    Bind(wxEVT_MENU, &CKorvoDoc::OnCutBelow, this, CommandId(kCutBelowCursor));
    Bind(wxEVT_MENU, &CKorvoDoc::OnCutAbove, this, CommandId(kCutAboveCursor));
}

// The menu handlers ask this again, because wxWidgets refreshes menu states from time to time and
// a command can arrive after the state has changed. A number that is not in the table gives false.
bool CKorvoDoc::CommandEnabled(int command) const {
    if (KorvoIsMeasuring()) return false;
    for (const DocCommand& c : kCommands) {
        if (c.command != command) continue;
        switch (c.needs) {
        case Needs::nothing: return true;
        case Needs::curve: return !model.current.IsEmpty();
        case Needs::overlays: return !model.overlays.empty();
        case Needs::undo: return !model.undoList.empty();
        case Needs::unsmoothed: return model.current.Smoothing() == 0;
        }
    }
    return false;
}

void CKorvoDoc::OnUpdateCommand(wxUpdateUIEvent& e) { e.Enable(CommandEnabled(CommandNumber(e.GetId()))); }

// ---- Exports and File Info -------------------------------------------------------

void CKorvoDoc::OnExport(wxCommandEvent& e) {
    if (!CommandEnabled(CommandNumber(e.GetId()))) return;
    struct Kind {
        int command;
        const char *ext, *filter, *name;
        bool (*write)(KorvoData&, int, const fs::path&);
    };
    // A lambda without captures converts to a plain function pointer, so a row can hold either a
    // wrapper or the exporter itself.
    static const Kind kKinds[] = {
        {kExportMagnPhaseTxt, "txt", "Txt Files (*.txt)", "magn-ph.txt",
         [](KorvoData& c, int u, const fs::path& p) { return KorvoExportMagnPhaseTxt(c, u, p); }},
        {kExportFrd, "frd", "FRD Text Files (*.frd)", "mgph.frd",
         [](KorvoData& c, int u, const fs::path& p) { return KorvoExportFrd(c, u, p); }},
        {kExportDistTxt, "txt", "Txt Files (*.txt)", "swp-dist.txt", KorvoExportDistTxt},
        {kExportMagnPhaseCsv, "csv", "CSV Files (*.csv)", "magn-phase.csv",
         [](KorvoData& c, int u, const fs::path& p) { return KorvoExportMagnPhaseCsv(c, u, p); }},
        {kExportDistCsv, "csv", "CSV Files (*.csv)", "magn-dist.csv", KorvoExportDistCsv},
    };
    for (const Kind& k : kKinds)
        if (CommandId(k.command) == e.GetId()) Export(k.ext, k.filter, k.name, k.write);
}

void CKorvoDoc::Export(const char* ext, const char* filterName, const char* initialName,
                       bool (*write)(KorvoData&, int, const fs::path&)) {
    const auto path =
        ChooseFile(FileChoice{true, ext, filterName, std::string("*.") + ext, initialName, false}, Parent());
    if (!path) return;
    // The exporter gets the document's own curve by non-const reference, not a copy, along with
    // the level unit currently set for the plot.
    if (!write(model.current, KorvoViewSetupGet()->plotSPLunits, *path))
        plat::MessageBox(kCantCreateFile, 0, Parent());
}

void CKorvoDoc::OnFileInfo(wxCommandEvent&) {
    if (!CommandEnabled(kFileInfo)) return;
    CFileInfo dlg(Parent(), *this);
    dlg.ShowModal();
}

// ---- Overlays ----------------------------------------------------------------------

void CKorvoDoc::OnSetAsOverlay(wxCommandEvent&) {
    if (CommandEnabled(kOverlaySet)) SetAsOverlay();
}

void CKorvoDoc::OnDeleteAllOverlays(wxCommandEvent&) {
    if (!CommandEnabled(kOverlayDeleteAll)) return;
    model.DeleteAllOverlays();
    UpdateViews();
}

void CKorvoDoc::OnDeleteLastOverlay(wxCommandEvent&) {
    if (!CommandEnabled(kOverlayDeleteLast)) return;
    model.DeleteLastOverlay();
    UpdateViews();
}

void CKorvoDoc::OnLoadOverlay(wxCommandEvent&) {
    if (!CommandEnabled(kOverlayLoad)) return;
    const auto path = ChooseFile(HswChoice(false, "*.hsw"), Parent());
    if (!path) return;
    std::string bytes;
    if (!KorvoReadFile(*path, bytes)) {
        plat::MessageBox(kCantOpenFile, 0, Parent());
        return;
    }
    bool newer = false;
    // Same sequence as OnOpenDocument, but the document's path, title and modified flag stay: only
    // the overlay list is meant to grow.
    const std::string message = model.LoadOverlay(bytes, KorvoFileNamePart(path->string()), &newer);
    if (newer) plat::MessageBox(kHswNewer, 0, Parent());
    if (!message.empty()) {
        plat::MessageBox(message, 0, Parent());
        return;
    }
    UpdateViews();
}

// ---- Edits -------------------------------------------------------------------------

void CKorvoDoc::OnUndo(wxCommandEvent&) {
    // Does not go through Edited, so the modified flag stays as the edit left it.
    if (CommandEnabled(kEditUndo) && model.Undo()) UpdateViews();
}

void CKorvoDoc::OnSmooth(wxCommandEvent& e) {
    const int command = CommandNumber(e.GetId());
    if (!CommandEnabled(command)) return;
    // All three commands need Smoothing() to be 0, so a curve already smoothed to one width cannot
    // be smoothed again to another on top of it.
    Edited(model.Smooth(command == kSmoothOctave1 ? 1 : command == kSmoothOctave2 ? 2 : 3));
}

void CKorvoDoc::OnScaleLevel(wxCommandEvent&) {
    if (!CommandEnabled(kScaleLevel)) return;
    ScaleMagnDlg dlg(Parent(), *this);
    if (dlg.ShowModal() != wxID_OK) return;
    // Cancel has returned above, so level and alsoDistortion are read only after OK.
    Edited(model.ScaleLevel(dlg.level, dlg.alsoDistortion != 0));
}

void CKorvoDoc::OnBoxDiffraction(wxCommandEvent&) {
    if (!CommandEnabled(kBoxDiffraction)) return;
    KorvoDiffrSetup& setup = *KorvoDiffrSetupGet();
    // The dialog works on a copy, so Cancel leaves the shared setup as it was. After OK the values
    // are stored before the edit, and the next dialog starts from them even if the curve did not
    // change.
    BoxDiffrValues values{setup.boxForm, setup.widthCm, setup.heightCm};
    CDlgDiffrEq dlg(Parent(), values, KorvoDiffrEqLayout());
    if (dlg.ShowModal() != wxID_OK) return;
    setup = KorvoDiffrSetup{values.boxForm, values.widthCm, values.heightCm};
    Edited(model.BoxDiffraction(dlg.SizeMetres(), dlg.BoxForm()));
}

void CKorvoDoc::OnCutBelow(wxCommandEvent&) {
    // CommandEnabled asks only for a curve that is not empty; whether the cursor allows a cut is
    // left to the model, whose false makes Edited do nothing.
    if (CommandEnabled(kCutBelowCursor)) Edited(model.CutBelowCursor());
}

void CKorvoDoc::OnCutAbove(wxCommandEvent&) {
    if (CommandEnabled(kCutAboveCursor)) Edited(model.CutAboveCursor());
}

// ---- The document manager ----------------------------------------------------------

CKorvoDocManager::CKorvoDocManager() : SingleDocManager(HswChoice(false)) {}
