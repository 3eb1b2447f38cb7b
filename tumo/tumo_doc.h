// Tumo's one document over TumoDocModel: the .tum file opened and saved (a
// refused file changes nothing), the overlay commands, the text, ZMA and CSV
// exports and RLC at the cursor, with the file choosers and message boxes.
// One document lives for the whole run (SingleDocManager).
#pragma once

#include <filesystem>
#include <string>

#include <wx/docview.h>

#include "shell/ui/doc_frame.h"
#include "tumo/tumo_doc_model.h"

// The hint of the views' update at the start of a measurement: what a view
// says once per run is said again in this one.
class TumoRunStartHint : public wxObject {};

class CTumoDoc : public wxDocument {
public:
    CTumoDoc() = default;

    TumoDocModel model;

    // A new document: the model's New, no path ("Untitled"), not modified.
    bool OnNewDocument() override;
    // At the start of a measurement: cleared without asking, no path
    // ("Untitled"), modified; the views updated with a TumoRunStartHint.
    void NewForMeasurement();
    bool OnOpenDocument(const wxString& file) override;
    // A modified document asks "Save changes to <title>?" (Yes, No, Cancel).
    bool OnSaveModified() override { return AskToSaveModified(*this); }
    bool SaveAs() override;
    // Writes the file and, only when that worked, takes the path as the
    // document's path and title and adds it to the recent files.
    bool SaveToPath(const std::filesystem::path& path);
    // The document's path name ("" while it has none).
    std::string PathName() const;
    // The name an export proposes: the document's path with every ".tum" of
    // its file name replaced by `ext` (TumoExportProposedName).
    std::string ExportFileName(const std::string& ext) const;

    // Commands.
    void OnSetAsOverlay(wxCommandEvent&);
    void OnDeleteOverlay(wxCommandEvent&);
    void OnLoadOverlay(wxCommandEvent&);
    void OnExportTxt(wxCommandEvent&);
    void OnExportZma(wxCommandEvent&);
    void OnExportCsv(wxCommandEvent&);
    void OnRlc(wxCommandEvent&);
    void OnTspAddedMass(wxCommandEvent&);
    void OnTspClosedBox(wxCommandEvent&);
    void OnUpdateNoDeviceOpen(wxUpdateUIEvent& e);

protected:
    bool DoSaveDocument(const wxString& file) override;

private:
    wxWindow* Parent() const;
    void Export(const char* ext, const char* filterName, const std::string& text);

    wxDECLARE_DYNAMIC_CLASS(CTumoDoc);
    wxDECLARE_EVENT_TABLE();
};

// The document manager of Tumo: one document, File > Open through the file
// chooser with the filter "Tumo Files (*.tum)".
class CTumoDocManager : public SingleDocManager {
public:
    CTumoDocManager();
};

// Reads a file (at most 16 MB of it: no .tum file comes near) into `bytes`;
// false when it is not a regular file or cannot be read.
bool TumoReadFile(const std::filesystem::path& path, std::string& bytes);
