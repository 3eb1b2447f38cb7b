// Layout helpers of the setup dialogs built in code: a list box of fixed
// entries, a labelled row, and the button row (extra buttons, OK, Cancel).
#pragma once

#include <initializer_list>
#include <utility>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "analyzer/vam_setup_values.h"
#include "shell/ui/dialog_range.h"

namespace setupdlg {

inline wxChoice* MakeChoice(wxWindow* parent, int id, std::initializer_list<const char*> items) {
    auto* c = new wxChoice(parent, id, wxDefaultPosition, wxSize(130, -1));
    for (const char* t : items) c->Append(wxString::FromUTF8(t));
    return c;
}

inline void Row(wxWindow* parent, wxSizer* s, const char* label, wxWindow* control) {
    auto* r = new wxBoxSizer(wxHORIZONTAL);
    r->Add(new wxStaticText(parent, wxID_ANY, wxString::FromUTF8(label)), 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    r->Add(control, 0);
    s->Add(r, 0, wxEXPAND | wxALL, 3);
}

inline wxBoxSizer* Buttons(wxDialog* d, std::initializer_list<std::pair<int, const char*>> extra) {
    auto* b = new wxBoxSizer(wxHORIZONTAL);
    for (auto [id, text] : extra) b->Add(new wxButton(d, id, wxString::FromUTF8(text)), 0, wxRIGHT, 5);
    b->AddStretchSpacer();
    b->Add(new wxButton(d, wxID_OK, wxS("OK")), 0, wxRIGHT, 5);
    b->Add(new wxButton(d, wxID_CANCEL, wxS("Cancel")));
    return b;
}

// A labelled edit of the graph setups' width.
struct EditRow {
    int id;
    const char* label;
    wxTextCtrl** edit;
};

// A group box of two labelled edits and a button below them; the caller may
// add more rows to it through its static box.
inline wxStaticBoxSizer* EditPairGroup(wxWindow* parent, const char* title, EditRow first, EditRow second,
                                       int buttonId, const char* button) {
    auto* group = new wxStaticBoxSizer(wxVERTICAL, parent, wxString::FromUTF8(title));
    wxWindow* box = group->GetStaticBox();
    for (const EditRow& r : {first, second}) {
        *r.edit = new wxTextCtrl(box, r.id, wxS(""), wxDefaultPosition, wxSize(110, -1));
        Row(box, group, r.label, *r.edit);
    }
    group->Add(new wxButton(box, buttonId, wxString::FromUTF8(button)), 0, wxALL, 3);
    return group;
}

// The level and frequency edits of the spectrum graph setups, each in its
// range; false (after the range message) leaves the values alone.
struct GraphAxisEdits {
    wxTextCtrl *top, *range, *high, *low;
};
inline bool ReadGraphAxisEdits(const GraphAxisEdits& e, float& top, float& range, float& high, float& low) {
    float t = 0, r = 0, h = 0, l = 0;
    if (!DlgReadFloat(e.top, kGraphTopMin, kGraphTopMax, t) || !DlgReadFloat(e.range, kGraphRangeMin, kGraphRangeMax, r) ||
        !DlgReadFloat(e.high, kGraphFreqMin, kGraphFreqMax, h) || !DlgReadFloat(e.low, kGraphFreqMin, kGraphFreqMax, l))
        return false;
    top = t;
    range = r;
    high = h;
    low = l;
    return true;
}

}  // namespace setupdlg
