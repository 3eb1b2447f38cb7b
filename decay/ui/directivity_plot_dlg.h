// "Directivity pattern" (dialog 234), Tools > Directivity Patterns: the
// window in which the user creates, loads, saves, exports and looks at the
// program's directivity data set. Its File and Edit menus are buttons; every
// display choice goes into DirectivityParams and the view at once.
// "File Info" (CDifInfo, dialog 189) shows the set's summary and edits its note.
#pragma once

#include <string>

#include <wx/dialog.h>

#include "decay/ui/directivity_view.h"
#include "shell/ui/command_ids.h"
#include "shell/ui/copy_options.h"
#include "shell/ui/graph_dialog.h"

class CDirectivityData;
class CPolarOvrMng;
class wxCheckBox;
class wxChoice;
class wxMenu;
class wxTextCtrl;

namespace dircmd {
inline constexpr int kCreate = CommandId(37745);
inline constexpr int kSave = CommandId(37747);
inline constexpr int kLoad = CommandId(37746);
inline constexpr int kExportPolar1Text = CommandId(37769);
inline constexpr int kExportPolar1Csv = CommandId(37770);
inline constexpr int kExportPolar3Text = CommandId(37773);
inline constexpr int kExportPolar3Csv = CommandId(37774);
inline constexpr int kExportDiText = CommandId(37767);
inline constexpr int kExportDiCsv = CommandId(37768);
inline constexpr int kFileInfo = CommandId(37751);
}  // namespace dircmd

class CDlgDirectivityPlot : public GraphDialog {
public:
    static constexpr unsigned kTemplateId = 234;
    static constexpr int kMenuId = 235;
    enum Control {
        kGraph = 1274, kMode = 1275, kModeLabel = 1271, kPalette = 1294, kPaletteLabel = 1272, kColored = 1357,
        kContoured = 1362, kGrid = 1411, kRangeEdit = 1370, kRangeSpin = 1371, kRangeLabel = 1344,
        kFrequencyEdit = 1347, kFrequencySpin = 1348, kFrequencyLabel = 1360, kOverlay = 1243, kTopSpin = 1367,
        kTopLabel = 1366, kNormalise = 1369, kShowDi = 1372, kThickLine = 1320, kPolarGroup = 1363
    };
    static constexpr int kMinWidth = 450, kMinHeight = 360;

    // data: the set the window works on (null: the program's one).
    explicit CDlgDirectivityPlot(wxWindow* parent, CDirectivityData* data = nullptr);

    bool OnInitDialog() override;

    // The commands and controls as the user reaches them.
    void CreateData();
    void LoadData();
    void SaveData();
    enum Export { kPolar1Text, kPolar1Csv, kPolar3Text, kPolar3Csv, kDiText, kDiCsv };
    void ExportData(Export which);
    void FileInfo();
    void SetPlotType(int type);
    void SetPaletteType(int type);
    void SetContoured(bool on);
    void SetColored(bool on);
    void SetThickLine(bool on);
    void SetNormalise(bool on);
    void SetShowDi(bool on);
    void SetGrid(bool on);
    // The spinners' arrows (up: the upper arrow).
    void StepFrequency(bool up);
    void StepRange(bool up);
    void StepTopDivision(bool up);
    // "Overlay": opens the overlay manager, or brings the open one forward
    // (only while the set holds responses).
    void Overlay();
    // The open overlay manager; null when none is.
    CPolarOvrMng* OverlayManager() const;

    wxMenu* FileMenu() const { return file_; }
    wxMenu* EditMenu() const { return edit_; }
    // The frequency field as shown.
    std::string FrequencyText() const;
    std::string RangeText() const;
    // True once the window has finished opening.
    bool Ready() const { return ready_; }

    CDirectivityView graph;

protected:
    wxString CreateFailureText() const override { return wxS("Can't create CsdView object...\n"); }
    void OnBlackWhiteSwitched() override;

private:
    // The frequency field snapped to the nearest band; the view's band follows.
    void SnapFrequency();
    void ApplyPalette();
    void ShowTitle(const char* form);
    void Repaint();

    CDirectivityData& data_;
    wxMenu *file_ = nullptr, *edit_ = nullptr;
    wxChoice *mode_, *palette_;
    wxCheckBox *coloredCheck_, *contouredCheck_, *gridCheck_, *normaliseCheck_, *showDiCheck_, *thickCheck_;
    wxTextCtrl *rangeEdit_, *frequencyEdit_;
    // Data-exchange values.
    float range_, frequency_;
    int plotType_, paletteType_;
    bool contoured_, colored_, thick_, normalise_, showDi_, grid_;
    bool ready_ = false;
    // Declared last: destroyed first, it closes an open overlay manager.
    ModelessDialogTracker overlayTracker_;
};

// "File Info" of a directivity data set.
class CDifInfo : public wxDialog {
public:
    static constexpr int kTemplateId = 189;
    enum Control { kText = 1194, kNote = 1206 };

    CDifInfo(wxWindow* parent, CDirectivityData& data);

    bool TransferDataFromWindow() override;
    std::string Text() const;
    wxTextCtrl* NoteEdit() const { return note_; }

private:
    CDirectivityData& data_;
    wxTextCtrl* note_;
    std::string text_;
};

// Tools > Directivity Patterns: the window modally, without a parent.
void RunDirectivityWindow(wxWindow* frame);
