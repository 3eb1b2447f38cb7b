/*
 * Builds the modal setup form for the level-history graph and carries its fields between a working
 * copy, `values`, and the meter's settings. TransferDataToWindow shows the copy,
 * TransferDataFromWindow parses the fields back into it, and Store then hands it to
 * SplGraphSetupStore, which may refuse it with a message. Update stores and runs the apply
 * callback with the dialog still open, while OK stores and closes. The settings are held by
 * reference, so they must outlive the dialog.
 */
#include "meters/ui/spl_view_params_ui.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/message_box.h"
#include "shell/ui/dialog_range.h"

namespace {

// Order is max h, m, s, then min h, m, s. kTimeSpins, time_ and the arrays in both transfer
// methods use the same index, so reorder them together; i % 3 == 0 picks out the hours.
constexpr int kTimeEdits[6] = {CSplViewParams::kMaxHours, CSplViewParams::kMaxMinutes, CSplViewParams::kMaxSeconds,
                               CSplViewParams::kMinHours, CSplViewParams::kMinMinutes, CSplViewParams::kMinSeconds};
constexpr int kTimeSpins[6] = {CSplViewParams::kMaxHoursSpin, CSplViewParams::kMaxMinutesSpin,
                               CSplViewParams::kMaxSecondsSpin, CSplViewParams::kMinHoursSpin,
                               CSplViewParams::kMinMinutesSpin, CSplViewParams::kMinSecondsSpin};

}  // namespace

CSplViewParams::CSplViewParams(wxWindow* parent, SplMeterParams& settings, std::function<void()> apply)
    : wxDialog(parent, wxID_ANY, wxS("SPL graph setup")), settings_(settings), apply_(std::move(apply)) {
    values = SplGraphSetupFrom(settings_);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* levels = new wxFlexGridSizer(2, 4, 4);
    levels->Add(new wxStaticText(this, wxID_ANY, wxS("Magn top (dB)")), 0, wxALIGN_CENTER_VERTICAL);
    top_ = new wxTextCtrl(this, kTop, wxS(""), wxDefaultPosition, wxSize(80, -1));
    levels->Add(top_);
    levels->Add(new wxStaticText(this, wxID_ANY, wxS("Magn range (dB)")), 0, wxALIGN_CENTER_VERTICAL);
    range_ = new wxTextCtrl(this, kRange, wxS(""), wxDefaultPosition, wxSize(80, -1));
    levels->Add(range_);
    top->Add(levels, 0, wxALL, 8);

    // Seven columns: the row label, then three pairs of edit and spin button. The empty heads fill
    // the cells above the spin buttons.
    auto* times = new wxFlexGridSizer(7, 4, 4);
    times->Add(new wxStaticText(this, wxID_ANY, wxS("")));
    for (const char* head : {"Hours", "", "Minutes", "", "Seconds", ""})
        times->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(head)));
    for (int row = 0; row < 2; ++row) {
        times->Add(new wxStaticText(this, wxID_ANY, row == 0 ? wxS("Graph max") : wxS("Graph min")), 0, wxALIGN_CENTER_VERTICAL);
        for (int k = 0; k < 3; ++k) {
            // Row 1 (min) with k = 2 gives 5, the min seconds.
            const int i = row * 3 + k;
            time_[i] = new wxTextCtrl(this, kTimeEdits[i], wxS(""), wxDefaultPosition, wxSize(50, -1));
            times->Add(time_[i]);
            times->Add(new wxSpinButton(this, kTimeSpins[i], wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL));
            Bind(wxEVT_SPIN_UP, &CSplViewParams::OnSpin, this, kTimeSpins[i]);
            Bind(wxEVT_SPIN_DOWN, &CSplViewParams::OnSpin, this, kTimeSpins[i]);
        }
    }
    top->Add(times, 0, wxALL, 8);

    auto* curves = new wxBoxSizer(wxHORIZONTAL);
    leq_ = new wxCheckBox(this, kLeq, wxS("Leq"));
    lf_ = new wxCheckBox(this, kLf, wxS("Lfast"));
    ls_ = new wxCheckBox(this, kLs, wxS("Lslow"));
    li_ = new wxCheckBox(this, kLi, wxS("Limpulse"));
    lcpk_ = new wxCheckBox(this, kLcpk, wxS("Lpeak"));
    for (wxCheckBox* c : {leq_, lf_, ls_, li_, lcpk_}) curves->Add(c, 0, wxRIGHT, 8);
    top->Add(curves, 0, wxALL, 8);
    thick_ = new wxCheckBox(this, kThick, wxS("Thick plot lines"));
    top->Add(thick_, 0, wxALL, 8);
    auto* show = new wxBoxSizer(wxHORIZONTAL);
    show->Add(new wxStaticText(this, wxID_ANY, wxS("Show")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    // The position in this list is the stored displayMode: 0 is the graph, 1 to 5 the large
    // read-outs. Reordering the entries would change what saved settings mean.
    const wxString modes[] = {wxS(" SPL history record graph"),   wxS(" Leq level - large font"),
                              wxS(" SPL (Slow) - large font"),    wxS(" SPL (Fast) - large font "),
                              wxS(" SPL (Impulse) - large font"), wxS(" Peak SPL - large font")};
    show_ = new wxChoice(this, kShow, wxDefaultPosition, wxDefaultSize, 6, modes);
    show->Add(show_);
    top->Add(show, 0, wxALL, 8);
    localTime_ = new wxCheckBox(this, kLocalTime, wxS("Show local time"));
    top->Add(localTime_, 0, wxALL, 8);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kDefault, wxS("Default")), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, kUpdate, wxS("Update")), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_OK, wxS("OK")), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxS("Cancel")));
    top->Add(buttons, 0, wxALL, 8);
    SetSizerAndFit(top);

    // Default changes only `values` and the fields; the settings stay as they were until Update or
    // OK.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        values = SplGraphSetupFrom(*SorvSplMeterParamsDefaultsGet());
        TransferDataToWindow();
    }, kDefault);
    // The apply callback may be empty, and it runs only once the store has succeeded. A later
    // Cancel doesn't take back what Update stored.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (Store() && apply_) apply_();
    }, kUpdate);
    // The event isn't skipped, so wxDialog's own OK handling doesn't run and a failed store keeps
    // the dialog open.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (Store()) EndModal(wxID_OK);
    }, wxID_OK);
}

bool CSplViewParams::TransferDataToWindow() {
    DlgShowFloat(top_, values.top);
    DlgShowFloat(range_, values.range);
    const int t[6] = {values.maxHours, values.maxMinutes, values.maxSeconds,
                      values.minHours, values.minMinutes, values.minSeconds};
    for (int i = 0; i < 6; ++i) time_[i]->ChangeValue(wxString::Format(wxS("%d"), t[i]));
    leq_->SetValue(values.leq);
    lf_->SetValue(values.lf);
    ls_->SetValue(values.ls);
    li_->SetValue(values.li);
    lcpk_->SetValue(values.lcpk);
    thick_->SetValue(values.thickLines);
    // A mode outside 0 to 5 is shown as the history graph.
    show_->SetSelection(values.displayMode >= 0 && values.displayMode <= 5 ? values.displayMode : 0);
    localTime_->SetValue(values.localTime);
    return true;
}

// Parses into a copy and assigns it at the end, so a bad field halfway through leaves `values`
// unchanged.
bool CSplViewParams::TransferDataFromWindow() {
    SplGraphSetupValues v = values;
    int* t[6] = {&v.maxHours, &v.maxMinutes, &v.maxSeconds, &v.minHours, &v.minMinutes, &v.minSeconds};
    if (!DlgReadFloat(top_, -200.0f, 200.0f, v.top) || !DlgReadFloat(range_, 0.1f, 400.0f, v.range)) return false;
    // Hours (i = 0 and 3) accept 0 to 24, minutes and seconds 0 to 59.
    for (int i = 0; i < 6; ++i)
        if (!DlgReadInt(time_[i], 0, i % 3 == 0 ? 24 : 59, *t[i])) return false;
    v.leq = leq_->GetValue();
    v.lf = lf_->GetValue();
    v.ls = ls_->GetValue();
    v.li = li_->GetValue();
    v.lcpk = lcpk_->GetValue();
    v.thickLines = thick_->GetValue();
    // With nothing selected GetSelection gives -1, which becomes mode 0.
    v.displayMode = std::max(0, show_->GetSelection());
    v.localTime = localTime_->GetValue();
    values = v;
    return true;
}

// After a refusal `values` already holds the new entries, but the dialog stays open so that they
// can be corrected.
bool CSplViewParams::Store() {
    if (!TransferDataFromWindow()) return false;
    const std::string refusal = SplGraphSetupStore(values, settings_);
    if (refusal.empty()) return true;
    plat::MessageBox(refusal, 0, this);
    return false;
}

// Finds the edit that shares its index with the spin button's id. An empty edit counts as 0, and
// the last argument tells SplGraphSetupSpin whether the field is an hours field.
void CSplViewParams::OnSpin(wxSpinEvent& e) {
    const int delta = e.GetEventType() == wxEVT_SPIN_UP ? 1 : -1;
    for (int i = 0; i < 6; ++i) {
        if (kTimeSpins[i] != e.GetId()) continue;
        long v = 0;
        time_[i]->GetValue().ToLong(&v);
        time_[i]->ChangeValue(wxString::Format(wxS("%d"), SplGraphSetupSpin(int(v), delta, i % 3 == 0)));
    }
}
