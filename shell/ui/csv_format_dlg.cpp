/*
 * Builds a settings dialog from a layout that brings its own texts, ids and accessor functions.
 * The constructor reads the settings through the getters into the member values, the transfer
 * methods move these to and from the controls, and OnOK passes them to the setters. Groups, radio
 * buttons and values are matched by index, so the three lists must keep the same order and length.
 */
#include "shell/ui/csv_format_dlg.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

// The base class reads the title before layout is moved into layout_, so the body must use layout_
// from here on.
CCSVformat::CCSVformat(wxWindow* parent, CsvFormatLayout layout)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8(layout.title)), layout_(std::move(layout)) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(layout_.comboLabel)), 0, wxLEFT | wxRIGHT | wxTOP, 10);
    combo_ = new wxChoice(this, layout_.comboId);
    combo_->Append(wxS("Dot (.)"));
    combo_->Append(wxS("Comma (,)"));
    top->Add(combo_, 0, wxALL | wxEXPAND, 10);
    for (const CsvFormatLayout::Group& g : layout_.groups) {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, this, wxString::FromUTF8(g.label));
        // The frame's caption does not widen the box by itself.
        box->SetMinSize(wxSize(box->GetStaticBox()->GetTextExtent(wxString::FromUTF8(g.label)).x + 30, -1));
        std::vector<wxRadioButton*> buttons;
        // The first button of each box starts a new radio group; without that flag, a choice in
        // one box would clear the choice in another.
        for (std::size_t i = 0; i < g.buttons.size(); ++i) {
            auto* r = new wxRadioButton(box->GetStaticBox(), g.buttons[i].id, wxString::FromUTF8(g.buttons[i].label),
                                        wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
            box->Add(r, 0, wxALL, 3);
            buttons.push_back(r);
        }
        radios_.push_back(std::move(buttons));
        top->Add(box, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 10);
    }
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxALIGN_RIGHT, 10);
    SetSizerAndFit(top);
    Bind(wxEVT_BUTTON, &CCSVformat::OnOK, this, wxID_OK);

    // Any code but 46 selects the comma: a stored ';' shows as index 1, and OK then stores ','.
    // Without a getter the dot is shown.
    m_separatorIndex = layout_.getSeparator && layout_.getSeparator() != '.' ? 1 : 0;
    for (const CsvFormatLayout::Group& g : layout_.groups) m_groupValues.push_back(g.get ? g.get() : 0);
}

bool CCSVformat::TransferDataToWindow() {
    combo_->SetSelection(m_separatorIndex);
    for (std::size_t g = 0; g < radios_.size(); ++g) {
        const int v = m_groupValues[g];
        // A value that matches no button is skipped, which leaves the toolkit's initial selection.
        if (v >= 0 && std::size_t(v) < radios_[g].size()) radios_[g][std::size_t(v)]->SetValue(true);
    }
    return true;
}

bool CCSVformat::TransferDataFromWindow() {
    // An empty selection is -1 and counts as index 0, the dot.
    m_separatorIndex = std::max(combo_->GetSelection(), 0);
    for (std::size_t g = 0; g < radios_.size(); ++g)
        for (std::size_t i = 0; i < radios_[g].size(); ++i)
            if (radios_[g][i]->GetValue()) m_groupValues[g] = int(i);
    return true;
}

void CCSVformat::OnOK(wxCommandEvent&) {
    if (!Validate() || !TransferDataFromWindow()) return;
    if (layout_.setSeparator) layout_.setSeparator(m_separatorIndex == 1 ? ',' : '.');
    // A group without a setter is shown but its choice goes nowhere beyond m_groupValues.
    for (std::size_t g = 0; g < layout_.groups.size(); ++g)
        if (layout_.groups[g].set) layout_.groups[g].set(m_groupValues[g]);
    EndModal(wxID_OK);
}
