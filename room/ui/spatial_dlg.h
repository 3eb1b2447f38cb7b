// "Spatial acoustical parameters": IACC or LF/LFC of the document's current
// and overlay responses as a table, with Copy and the two exports. Every
// Estimate takes both responses from the document again.
#pragma once

#include <wx/dialog.h>

#include "room/grid_text.h"
#include "room/spatial.h"

class CPirView;
class CVamDoc;
class wxButton;
class wxGrid;
class wxRadioButton;

class CSpatialAcParDlg : public wxDialog {
public:
    static constexpr int kTemplateId = 275;
    enum Id {
        kGrid = 1472,
        kIacc = 1505,
        kLf = 1506,
        kEstimate = 1499,
        kSaveText = 1388,
        kSaveCsv = 1232,
        kCopy = 1148
    };

    // The document must outlive the dialog.
    explicit CSpatialAcParDlg(const CVamDoc& doc, wxWindow* parent = nullptr);

    wxGrid* Grid() const { return grid_; }
    wxButton* EstimateButton() const { return estimate_; }
    bool IaccMode() const { return iacc_; }
    const GridCells& Cells() const { return cells_; }
    void SetIaccMode(bool iacc);
    void Estimate();

private:
    const CVamDoc& doc_;
    CIaccData iaccData_;
    CLFData lfData_;
    bool iacc_ = true;
    bool tableIacc_ = true;  // what the table holds: IACC rows, else LF rows
    GridCells cells_;
    wxGrid* grid_ = nullptr;
    wxRadioButton* iaccRadio_ = nullptr;
    wxRadioButton* lfRadio_ = nullptr;
    wxButton* estimate_ = nullptr;
};

// The opener of Analysis > Spatial acoustical parameters: this table of the
// current and the overlay response when the document has an overlay, else
// the two-channel measurement.
bool RunSpatialWindow(CPirView& view, int command);
