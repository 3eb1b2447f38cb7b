// "File load and import/export setup": the CSV decimal separator and, in
// Sorv, groups of radio buttons (how WAV and ASCII imports are treated, where
// the cursor goes after a load). Each program passes its own ids, texts,
// groups and settings; Korvo and Tumo pass the separator combo alone.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>

struct CsvFormatLayout {
    int templateId = 0;
    std::string title;
    int comboId = wxID_ANY;
    std::string comboLabel;
    // The separator setting as a character code (46 '.', 44 ','); index 1 is
    // shown for anything but '.'.
    std::function<int()> getSeparator;
    std::function<void(int)> setSeparator;

    struct Button {
        int id;
        std::string label;
    };
    struct Group {
        std::string label;
        std::vector<Button> buttons;  // value i is button i
        std::function<int()> get;
        std::function<void(int)> set;
    };
    std::vector<Group> groups;
};

// The dialog: the controls start from the settings; OK stores the separator
// and every group through their setters; Cancel changes nothing.
class CCSVformat : public wxDialog {
public:
    CCSVformat(wxWindow* parent, CsvFormatLayout layout);

    int m_separatorIndex = 0;       // 0 dot, 1 comma
    std::vector<int> m_groupValues; // one per group

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    wxChoice* Combo() { return combo_; }
    wxRadioButton* Radio(int group, int value) { return radios_[std::size_t(group)][std::size_t(value)]; }

private:
    void OnOK(wxCommandEvent&);

    CsvFormatLayout layout_;
    wxChoice* combo_ = nullptr;
    std::vector<std::vector<wxRadioButton*>> radios_;
};
