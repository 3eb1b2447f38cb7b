// Sorv's one document: an impulse response or time record of up to 262,144
// samples with its parameter block and note, kept as a .pir file; the two
// channel buffers the real-time loop writes into; an optional overlay
// response; the target curves of the single-channel view. Its commands load
// and sum, handle the overlay, set the file options and run the imports and
// exports. One document lives for the whole run: New and Open reuse it
// (CVamDocManager).
#pragma once

#include <filesystem>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include <wx/docview.h>

#include "shell/core/pir_file.h"
#include "shell/core/sorv_records.h"
#include "shell/core/target_fr.h"
#include "shell/ui/app_helpers.h"
#include "shell/ui/doc_frame.h"
#include "shell/ui/command_ids.h"

struct IrImport;
struct CsvFormatLayout;

// Command numbers of the document (toolkit ids through CommandId).
inline constexpr int kIdFileLoadAndSum = 188;
inline constexpr int kIdOverlaySet = 37780;
inline constexpr int kIdOverlayInfo = 37781;
inline constexpr int kIdOverlayDelete = 37782;
inline constexpr int kIdOverlayLoad = 37783;
inline constexpr int kIdFileOptions = 37844;
inline constexpr int kIdExportAscii = 165;
inline constexpr int kIdExportCsv = 37764;
inline constexpr int kIdExportNormalisedAscii = 37695;
inline constexpr int kIdExportWav16 = 37679;
inline constexpr int kIdExportWavFloat = 37811;
inline constexpr int kIdImportWav = 37687;
inline constexpr int kIdImportTim = 37685;
inline constexpr int kIdImportNormalisedAscii = 37702;
inline constexpr int kIdImportAscii = 37704;

// Sorv's "File load and import/export setup" (dialog 246) over its settings.
CsvFormatLayout SorvCsvFormatLayout();

class CVamDoc : public wxDocument {
public:
    CVamDoc();
    ~CVamDoc() override;

    float* leftChannel = nullptr;   // the document's channel buffers, not owned
    float* rightChannel = nullptr;
    std::vector<float> impulseResponse;  // 262,144 samples, owned
    std::vector<float> overlay;          // sampleCount samples; empty when there is none
    int newData = 0;
    AcqInfo acquisition;
    PirParams params;
    PirParams overlayParams;
    GenParams generator;
    std::string note;
    std::vector<std::unique_ptr<CTargetFr>> targets;

    bool HasOverlay() const { return !overlay.empty(); }
    // Asks which channel of a stereo WAV file to import (0 left, 1 right);
    // when empty, CImportChDlg asks.
    std::function<int()> chooseChannel;

    bool OnNewDocument() override;
    bool OnOpenDocument(const wxString& file) override;
    // Save writes to the document's path; without one it is Save As.
    bool Save() override;
    // Save As asks through the file chooser, starting from the title.
    bool SaveAs() override;
    // A modified document asks "Save changes to <title>?": Yes saves (a failed
    // or cancelled save keeps the document), No drops the changes, Cancel
    // keeps everything; true when the caller may go on.
    bool OnSaveModified() override;
    // Writes the .pir file and, only when that worked, takes the path as the
    // document's path and title and adds it to the recent files; a failed
    // save has shown its message and changes none of them.
    bool SaveToPath(const std::filesystem::path& path);

    void ClearChannelBuffers();
    void DeleteTargetCurves();
    // Appends a target of plot type 0, "TargetResponse", visible, colour 0;
    // nothing when the three arrays differ in length.
    void AddTargetCurve(const std::vector<float>& frequencies, const std::vector<float>& magnitudes,
                        const std::vector<float>& phases);

    // Commands.
    void OnLoadAndSum(wxCommandEvent&);
    void OnSetAsOverlay(wxCommandEvent&);
    void OnDeleteOverlay(wxCommandEvent&);
    void OnUpdateDeleteOverlay(wxUpdateUIEvent&);
    void OnLoadAsOverlay(wxCommandEvent&);
    void OnOverlayInfo(wxCommandEvent&);
    void OnOptions(wxCommandEvent&);
    void OnExportAscii(wxCommandEvent&);
    void OnExportCsv(wxCommandEvent&);
    void OnExportNormalisedAscii(wxCommandEvent&);
    void OnExportWav16(wxCommandEvent&);
    void OnExportWavFloat(wxCommandEvent&);
    void OnImportWav(wxCommandEvent&);
    void OnImportTim(wxCommandEvent&);
    void OnImportNormalisedAscii(wxCommandEvent&);
    void OnImportAscii(wxCommandEvent&);

    // The name an export proposes: the title with its extension replaced by `suffix`.
    std::string ExportFileName(const std::string& suffix) const;

protected:
    bool DoOpenDocument(const wxString& file) override;
    bool DoSaveDocument(const wxString& file) override;

private:
    wxWindow* Parent() const;
    void InvalidateFirstView();
    // Resets the document and fills it with an import; the title becomes
    // `title` with no path, so a later Save asks where to write.
    void TakeImport(const IrImport& imported, std::int32_t contentKind, std::int32_t excitation,
                    const std::string& newNote, const std::string& title);
    void ExportText(const char* suffix, const char* ext, const char* filterName, const std::string& failMessage,
                    const std::function<bool(std::string&)>& make);
    void ExportWav(bool floatFormat);
    // Asks for a text file and reads it; false (after the message) when nothing was imported.
    bool ImportText(const char* filterName, std::string (*read)(std::istream&, IrImport&), IrImport& imported,
                    std::filesystem::path& path);

    wxDECLARE_DYNAMIC_CLASS(CVamDoc);
    wxDECLARE_EVENT_TABLE();
};

// The document manager of the single-document program: a recent-file list of
// four, and New and Open reuse the one document instead of closing it.
class CVamDocManager : public SingleDocManager {
public:
    CVamDocManager();
};
