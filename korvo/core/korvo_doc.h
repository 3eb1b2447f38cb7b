// Korvo's one document over KorvoDocModel: the .hsw file opened (a refused
// file changes nothing: path, title, recent files and curve stay) and saved
// atomically (the curve takes the file's name only when the save worked), the
// overlay commands, the edits with undo, File Info, Scale level, LF box
// diffraction and the five exports, with the file choosers and message boxes.
// One document lives for the whole run (CKorvoDocManager). Every command is
// disabled while a measurement runs.
#pragma once

#include <filesystem>
#include <string>

#include <wx/docview.h>

#include "korvo/core/korvo_doc_model.h"
#include "shell/ui/doc_frame.h"

// The hint of UpdateAllViews: 1 after a file was read (the view fits its
// graph top), 0 otherwise.
class KorvoUpdateHint : public wxObject {
public:
    explicit KorvoUpdateHint(int v) : value(v) {}
    int value;
};
// The hint's value (0 for no hint).
int KorvoHintValue(const wxObject* hint);

class CKorvoDoc : public wxDocument {
public:
    CKorvoDoc();

    KorvoDocModel model;

    // A new document: the model's New, no path ("Untitled"), not modified.
    bool OnNewDocument() override;
    // The stepped-sine run's new document: the model's New, no path (so Save
    // asks where), titled "Untitled" and modified.
    void NewForRun();
    bool OnOpenDocument(const wxString& file) override;
    // A modified document asks "Save changes to <title>?" (Yes, No, Cancel).
    bool OnSaveModified() override { return AskToSaveModified(*this); }
    bool SaveAs() override;
    // Writes the file and, only when that worked, takes the path as the
    // document's path and title and adds it to the recent files.
    bool SaveToPath(const std::filesystem::path& path);
    // The document's path name ("" while it has none).
    std::string PathName() const;
    // All views updated with the hint's value.
    void UpdateViews(int hint = 0);

    // Overlay commands (also the run's automatic overlay and the overlay manager).
    bool SetAsOverlay();
    bool ReplaceOverlay(int i);
    // Whether a document command (its number) is enabled now.
    bool CommandEnabled(int command) const;

protected:
    bool DoSaveDocument(const wxString& file) override;

private:
    wxWindow* Parent() const;
    // An edit's result: when it changed the curve, modified and views updated.
    void Edited(bool changed);
    void Export(const char* ext, const char* filterName, const char* initialName,
                bool (*write)(KorvoData&, int, const std::filesystem::path&));

    void OnExport(wxCommandEvent& e);
    void OnFileInfo(wxCommandEvent&);
    void OnSetAsOverlay(wxCommandEvent&);
    void OnDeleteAllOverlays(wxCommandEvent&);
    void OnDeleteLastOverlay(wxCommandEvent&);
    void OnLoadOverlay(wxCommandEvent&);
    void OnUndo(wxCommandEvent&);
    void OnSmooth(wxCommandEvent& e);
    void OnScaleLevel(wxCommandEvent&);
    void OnBoxDiffraction(wxCommandEvent&);
    void OnCutBelow(wxCommandEvent&);
    void OnCutAbove(wxCommandEvent&);
    void OnUpdateCommand(wxUpdateUIEvent& e);

    wxDECLARE_DYNAMIC_CLASS(CKorvoDoc);
};

// The document manager of Korvo: one document, File > Open through the file
// chooser with the filter "Korvo Files (*.hsw)".
class CKorvoDocManager : public SingleDocManager {
public:
    CKorvoDocManager();
};

// Reads a file (at most 16 MB of it: no .hsw file comes near) into `bytes`;
// false when it is not a regular file or cannot be read.
bool KorvoReadFile(const std::filesystem::path& path, std::string& bytes);
