/*
 * Shows a document's file facts above an editable note: the constructor fills both from the
 * document, and OnOK writes back the note alone before closing.
 */
#include "tumo/tumo_info_dlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "tumo/tumo_doc.h"
#include "tumo/tumo_exports.h"

CTumInfo::CTumInfo(wxWindow* parent, CTumoDoc& doc) : wxDialog(parent, wxID_ANY, wxS("File Info")), doc_(doc) {
    auto* s = new wxBoxSizer(wxVERTICAL);
    s->Add(new wxStaticText(this, kIdInfoText, wxString::FromUTF8(TumoFileInfoText(doc.model.curve, doc.PathName()))),
           0, wxALL, 8);
    s->Add(new wxStaticText(this, wxID_ANY, wxS("User supplied additional informations")), 0, wxLEFT | wxRIGHT, 8);
    note_ = new wxTextCtrl(this, kIdInfoNote, wxString::FromUTF8(doc.model.note), wxDefaultPosition, wxSize(360, 140),
                           wxTE_MULTILINE);
    s->Add(note_, 1, wxEXPAND | wxALL, 8);
    s->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(s);
    Bind(wxEVT_BUTTON, &CTumInfo::OnOK, this, wxID_OK);
}

void CTumInfo::OnOK(wxCommandEvent&) {
    // The text given at construction does not count as an edit, so OK on an untouched note leaves
    // the document's modified state as it was.
    if (note_->IsModified()) {
        doc_.model.note = note_->GetValue().utf8_string();
        doc_.Modify(true);
    }
    EndModal(wxID_OK);
}
