// The level-history graph's setup dialog: the level and time windows, the
// curves, thick lines, the display mode and local time, over
// SplGraphSetupValues and its functions.
#pragma once

#include <functional>

#include <wx/dialog.h>

#include "meters/spl_graph_setup.h"

class wxCheckBox;
class wxChoice;
class wxSpinEvent;
class wxTextCtrl;

class CSplViewParams : public wxDialog {
public:
    enum : int {
        kTemplateId = 254,
        kTop = 1045, kRange = 1043, kMaxHours = 1408, kMaxMinutes = 1409, kMaxSeconds = 1410,
        kMinHours = 1402, kMinMinutes = 1404, kMinSeconds = 1407,
        kMaxHoursSpin = 1411, kMaxMinutesSpin = 1412, kMaxSecondsSpin = 1413,
        kMinHoursSpin = 1405, kMinMinutesSpin = 1403, kMinSecondsSpin = 1447,
        kLeq = 1442, kLf = 1443, kLs = 1444, kLi = 1445, kLcpk = 1446, kThick = 1320, kShow = 1149,
        kLocalTime = 1457, kDefault = 1300, kUpdate = 1204,
    };

    // apply: what Update does after a successful store (the meter's ApplyGraphSettings).
    CSplViewParams(wxWindow* parent, SplMeterParams& settings, std::function<void()> apply);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    SplGraphSetupValues values;

private:
    // Reads the fields and stores them; false (dialog stays) on a bad field or a refusal.
    bool Store();
    void OnSpin(wxSpinEvent& e);

    SplMeterParams& settings_;
    std::function<void()> apply_;
    wxTextCtrl *top_ = nullptr, *range_ = nullptr;
    wxTextCtrl* time_[6] = {};  // max h, m, s, min h, m, s
    wxCheckBox *leq_ = nullptr, *lf_ = nullptr, *ls_ = nullptr, *li_ = nullptr, *lcpk_ = nullptr;
    wxCheckBox *thick_ = nullptr, *localTime_ = nullptr;
    wxChoice* show_ = nullptr;
};
