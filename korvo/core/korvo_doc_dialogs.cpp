/*
 * Builds Korvo's two small modal dialogs by hand with sizers and fills the layouts that fit shared
 * dialogs to its control ids. On OK, File Info writes the note straight into the document's model
 * and marks the document modified. The scale dialog does not touch the curve: it leaves its answer
 * in level and alsoDistortion, which hold the user's choice once the dialog has ended with
 * wxID_OK.
 */
#include "korvo/core/korvo_doc_dialogs.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "korvo/core/korvo_doc.h"
#include "korvo/core/korvo_exports.h"
#include "korvo/core/korvo_records.h"
#include "res/korvo/korvo_ids.h"
#include "shell/ui/dialog_range.h"

using namespace korvo_id;

CFileInfo::CFileInfo(wxWindow* parent, CKorvoDoc& doc)
    : wxDialog(parent, kFileInfoDialog, wxS("File Info")), doc_(doc) {
    auto* s = new wxBoxSizer(wxVERTICAL);
    s->Add(new wxStaticText(this, kFileInfoSummary,
                            wxString::FromUTF8(KorvoFileInfoText(doc.model.current, doc.PathName()))),
           0, wxALL, 8);
    note_ = new wxTextCtrl(this, kFileInfoNote, wxString::FromUTF8(doc.model.note), wxDefaultPosition,
                           wxSize(380, 140), wxTE_MULTILINE);
    s->Add(note_, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, wxS("OK")));
    s->Add(buttons, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(s);
    // OnOK takes the place of wxDialog's own OK handling, because it does not skip the event; it
    // must therefore end the modal loop itself.
    Bind(wxEVT_BUTTON, &CFileInfo::OnOK, this, wxID_OK);
    // No Cancel button: Esc closes without taking the note.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_ESCAPE) EndModal(wxID_CANCEL);
        else e.Skip();
    });
}

void CFileInfo::OnOK(wxCommandEvent&) {
    // The text given to the constructor does not count as a modification, so OK on an untouched
    // note leaves the document's modified flag alone.
    if (note_->IsModified()) {
        doc_.model.note = note_->GetValue().utf8_string();
        doc_.Modify(true);
    }
    EndModal(wxID_OK);
}

ScaleMagnDlg::ScaleMagnDlg(wxWindow* parent, CKorvoDoc& doc)
    : wxDialog(parent, kScaleDialog, wxS("Scale Magnitude Level")), doc_(doc) {
    auto* s = new wxBoxSizer(wxVERTICAL);
    s->Add(new wxStaticText(this, wxID_ANY, wxS("Enter value to scale magnitude in dB")), 0, wxLEFT | wxRIGHT | wxTOP, 10);
    level_ = new wxTextCtrl(this, kScaleLevelEdit, wxS(""), wxDefaultPosition, wxSize(120, -1));
    // level is still 0 from its member initializer here; a value assigned to it after construction
    // does not reach the edit.
    DlgShowFloat(level_, level);
    s->Add(level_, 0, wxALL, 10);
    also_ = new wxCheckBox(this, kScaleDistortionCheck, wxS("Also. scale distortion level"));
    s->Add(also_, 0, wxLEFT | wxRIGHT, 10);
    s->Add(new wxStaticText(this, wxID_ANY, wxS("Allowed range from -100 dB to 100 dB")), 0, wxALL, 10);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, wxS("OK")), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxS("Cancel")));
    s->Add(buttons, 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(s);
    Bind(wxEVT_BUTTON, &ScaleMagnDlg::OnOK, this, wxID_OK);
}

void ScaleMagnDlg::OnOK(wxCommandEvent&) {
    // Read into a local copy, so that a refused entry leaves level as it was.
    float v = level;
    // Outside -100..100 the range message shows and the dialog stays open.
    if (!DlgReadFloat(level_, -100.0f, 100.0f, v)) return;
    level = v;
    alsoDistortion = also_->GetValue() ? 1 : 0;
    EndModal(wxID_OK);
}

DiffrEqLayout KorvoDiffrEqLayout() {
    DiffrEqLayout l;
    l.templateId = 153;
    l.formCombo = 1204;
    l.widthEdit = 1266;
    l.heightEdit = 1099;
    return l;
}

CsvFormatLayout KorvoCsvFormatLayout() {
    CsvFormatLayout l;
    l.templateId = 178;
    l.title = "CSV decimal format";
    l.comboId = 1228;
    l.comboLabel = "CSV file decimal separator character";
    // Both callbacks capture nothing, so the returned layout stays usable after this function
    // ends.
    l.getSeparator = [] { return KorvoDecimalSep(); };
    l.setSeparator = [](int c) { KorvoSetDecimalSep(c); };
    return l;
}
