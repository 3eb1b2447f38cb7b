// "LF Box Diffraction": the form and size of a loudspeaker box's front, for
// the low-frequency step of box_diffraction.h. The program passes its
// template, title and control ids (Sorv's are the defaults) and the values
// to edit, which OK stores back; the caller then reads D and the form.
#pragma once

#include <string>

#include <wx/dialog.h>

#include "shell/ui/box_diffraction.h"

class wxChoice;
class wxTextCtrl;

struct DiffrEqLayout {
    int templateId = 224;
    std::string title = "LF Box Diffraction";
    int formCombo = 1328, widthEdit = 1235, heightEdit = 1258;
};

inline constexpr float kBoxDiffrMinCm = 1.0f, kBoxDiffrMaxCm = 1000.0f;

class CDlgDiffrEq : public wxDialog {
public:
    CDlgDiffrEq(wxWindow* parent, BoxDiffrValues& values, const DiffrEqLayout& layout = {});

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    // After OK: the equivalent size in metres and the box form.
    float SizeMetres() const { return size_; }
    int BoxForm() const { return values_.boxForm; }

private:
    void OnForm(wxCommandEvent&);
    void OnOk(wxCommandEvent&);

    BoxDiffrValues& values_;
    BoxDiffrValues edited_;
    float size_ = 0.0f;
    wxChoice* form_ = nullptr;
    wxTextCtrl *width_ = nullptr, *height_ = nullptr;
};
