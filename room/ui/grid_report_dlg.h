// "Grid Report": one estimate set as a table (a row per parameter, a column
// per band) with Copy (the table as text on the clipboard) and the two
// exports, roomparm.csv and roomparm.txt.
#pragma once

#include <wx/dialog.h>

#include "room/rev_est.h"

class wxGrid;

class CDlgGridReport : public wxDialog {
public:
    static constexpr int kTemplateId = 261;
    enum Id { kGrid = 1472, kCopy = 1148, kSaveCsv = 1232, kSaveText = 1388 };

    // The set is shown, never changed; it must outlive the dialog.
    explicit CDlgGridReport(const CRevEstData* set, wxWindow* parent = nullptr);

    wxGrid* Grid() const { return grid_; }
    void Copy();
    void SaveCsv();
    void SaveText();

private:
    void Save(bool csv);
    void Fill();

    const CRevEstData* set_;
    wxGrid* grid_ = nullptr;
};
