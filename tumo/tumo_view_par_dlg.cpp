/*
 * Lets the user edit a working copy of the graph's ranges as text and hands it back only once it
 * has been checked. The constructor fills the fields from the given ranges, and Read is the one
 * way back from the fields to numbers. Update and OK both run Read on a copy of result, so a
 * refused entry leaves result as it was. Update then passes result to the callback and keeps the
 * dialog open, while OK closes it.
 */
#include "tumo/tumo_view_par_dlg.h"

#include <algorithm>
#include <cmath>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/message_box.h"
#include "shell/ui/dialog_range.h"

// The curve is held by reference and must outlive the dialog; the ranges are copied into result.
CTumoViewPar::CTumoViewPar(wxWindow* parent, const TumoViewRanges& ranges, const TumoCurve& curve,
                           std::function<void(const TumoViewRanges&)> update)
    : wxDialog(parent, wxID_ANY, wxS("Graph  Setup")), result(ranges), curve_(curve), update_(std::move(update)) {
    auto* grid = new wxFlexGridSizer(2, 4, 8);
    auto field = [&](const wxString& label, int id, const wxString& value) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxTextCtrl(this, id, value, wxDefaultPosition, wxSize(100, -1)), 0);
    };
    // The cast drops fractions: 22.5 shows as 22, and an accepted OK then stores 22.
    field(wxS("High frequency (Hz)"), kIdParHigh, wxString::Format(wxS("%d"), int(ranges.frHigh)));
    field(wxS("Low frequency (Hz)"), kIdParLow, wxString::Format(wxS("%d"), int(ranges.frLow)));
    field(wxS("Maximum (ohms)"), kIdParMax, wxS(""));
    field(wxS("Minimum (ohms)"), kIdParMin, wxS(""));
    // Edit looks the control up by id, so this must follow the field calls that create it.
    DlgShowFloat(Edit(kIdParMax), ranges.top);
    DlgShowFloat(Edit(kIdParMin), ranges.bottom);
    phase_ = new wxCheckBox(this, kIdParPhase, wxS("View Phase"));
    phase_->SetValue(ranges.showPhase);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kIdParViewAll, wxS("View all")), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, kIdParUpdate, wxS("Update")), 0, wxRIGHT, 4);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, wxS("OK")), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxS("Cancel")), 0);
    auto* s = new wxBoxSizer(wxVERTICAL);
    s->Add(grid, 0, wxALL, 8);
    s->Add(phase_, 0, wxLEFT | wxRIGHT, 8);
    s->Add(buttons, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(s);
    Bind(wxEVT_BUTTON, &CTumoViewPar::OnViewAll, this, kIdParViewAll);
    Bind(wxEVT_BUTTON, &CTumoViewPar::OnUpdate, this, kIdParUpdate);
    Bind(wxEVT_BUTTON, &CTumoViewPar::OnOK, this, wxID_OK);
}

wxTextCtrl* CTumoViewPar::Edit(int id) const { return dynamic_cast<wxTextCtrl*>(FindWindow(id)); }

bool CTumoViewPar::Read(TumoViewRanges& r, bool withPhase) {
    int high = 0, low = 0;
    float maximum = 0, minimum = 0;
    // Evaluation stops at the first field that fails; r is written only after all checks, so false
    // leaves it untouched.
    if (!DlgReadInt(Edit(kIdParHigh), 10, 100000, high) || !DlgReadInt(Edit(kIdParLow), 1, 50000, low) ||
        !DlgReadFloat(Edit(kIdParMax), 0.1f, 1e6f, maximum) || !DlgReadFloat(Edit(kIdParMin), 0.0f, 20000.0f, minimum))
        return false;
    if (const std::string message = TumoViewParCheck(maximum, minimum); !message.empty()) {
        plat::MessageBox(message, 0, this);
        return false;
    }
    r.top = maximum;
    r.bottom = minimum;
    // With low 500 and high 200 the new axis is still taken, but r keeps its earlier frequencies.
    if (low < high) {
        r.frLow = float(low);
        r.frHigh = float(high);
    }
    if (withPhase) r.showPhase = phase_->GetValue();
    return true;
}

void CTumoViewPar::OnViewAll(wxCommandEvent&) {
    const int n = std::clamp(curve_.count, 0, kTumoCurvePoints);
    int low = n > 0 ? int(curve_.frequency[0]) : 0;
    // The top end is rounded, 19999.6 to 20000, and capped at 50000; the low end is truncated.
    const int high = n > 0 ? std::min(int(std::lround(curve_.frequency[n - 1])), 50000) : 0;
    // A first point at 0.5 Hz truncates to 0 and becomes 1, the least Read accepts.
    if (low <= 0) low = 1;
    // Only the text changes here; result waits for Update or OK.
    Edit(kIdParLow)->ChangeValue(wxString::Format(wxS("%d"), low));
    Edit(kIdParHigh)->ChangeValue(wxString::Format(wxS("%d"), high));
}

void CTumoViewPar::OnUpdate(wxCommandEvent&) {
    // Update goes through OK's check: equal or crossed limits are never applied.
    TumoViewRanges r = result;
    // The phase box is left out, so a changed tick takes effect only through OK.
    if (!Read(r, false)) return;
    result.top = r.top;
    result.bottom = r.bottom;
    result.frLow = r.frLow;
    result.frHigh = r.frHigh;
    if (update_) update_(result);
}

void CTumoViewPar::OnOK(wxCommandEvent&) {
    TumoViewRanges r = result;
    if (!Read(r, true)) return;
    result = r;
    EndModal(wxID_OK);
}
