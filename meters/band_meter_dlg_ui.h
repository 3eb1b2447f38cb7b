// What the band meters' windows share beyond CMeterDlg: the File, Overlay and
// Edit menus with their common items, the run's controls (Start/Reset, Stop,
// frequency and time weighting, sampling rate, user time) with the choices
// they hold, their locking while a run goes, Start/Reset and Stop, and the
// close (Escape or the close box) that stops the run and stores the choices.
#pragma once

#include <algorithm>

#include <wx/combobox.h>

#include "meters/meter_dlg_ui.h"
#include "meters/meter_stream.h"

class wxTextCtrl;

class CBandMeterDlg : public CMeterDlg {
public:
    enum : int {
        kWeighting = 1149, kTimeWeighting = 1261, kUserTime = 1490, kRate = 1000, kStart = 1287, kStop = 1257,
        // The menus' common items.
        kOpen = 37833, kSave = 37834, kExportText = 37790, kExportCsv = 37820, kFileInfo = 37751,
        kSetAsOverlay = 37542, kDeleteAll = 37543, kDeleteLast = 37692, kLoadOverlay = 37783,
    };

    using CMeterDlg::CMeterDlg;
    // A run still going ends with the window.
    ~CBandMeterDlg() override;

    // Start/Reset (a new run from cleared filters, also while running): the
    // user time checked first (its range message, nothing else, when it is
    // bad), the controls read, the device setup read again, the run started
    // and the controls locked.
    void StartMeter();
    // Stops the input and unlocks the controls.
    void StopMeter() override;
    // The combos and the user time into the choices; a combo without a
    // selection keeps its choice, a user time outside 1 … 10000 s is not taken.
    void ReadControls();
    int Rate() const { return MeterRateOfIndex(rateIndex); }

    // The choices: 0 A, 1 C, 2 Z; 0 Slow, 1 Fast, 2 Impulse, 3 User def; the
    // rate index (2, 96000 Hz, is kept though the list lacks it).
    int weightingIndex = 0, timeIndex = 0, rateIndex = 1;
    double userTime = 10;

protected:
    struct MenuSet {
        wxMenu *file, *overlay, *edit;
    };
    // File (Open, Save, Export, File and user info), Overlay (Set as overlay,
    // Delete all, Delete last, Load as overlay), Edit (Copy, B/W) and Setup
    // as menu buttons; a meter adds its own items to the menus returned.
    MenuSet AddBandMeterMenus();
    // Start/Reset, Stop and the four choices' controls, Enter in the user time
    // doing nothing; the weighting combo reads the controls, the time
    // weighting combo also stores its choice (StoreTimeChoice).
    void AddRunControls();
    // The choices into their controls.
    void ShowChoices();
    // Stores what a start stores in the settings, gives the engine the
    // choices and starts it on the stream; false when it did not start.
    virtual bool StartRun() = 0;
    // The meter's own controls (ReadControls) and settings.
    virtual void ReadOwnControls() {}
    virtual void StoreTimeChoice() = 0;
    // On close: every choice and the meter's own settings.
    virtual void StoreSettings() = 0;
    // Stops, stores the settings and ends the dialog.
    void CloseMeter();

    // The settings records' shared fields.
    template <class Params>
    void TakeChoices(const Params& p) {
        timeIndex = std::clamp<int>(p.avgMode, 0, 3);
        userTime = p.usrIntgTime;
        weightingIndex = MeterLetterIndex("ACZ", p.weightChar);
        rateIndex = MeterRateIndex(p.sampleRate);
    }
    template <class Params>
    void StoreChoices(Params& p) const {
        p.weightChar = "ACZ"[std::clamp(weightingIndex, 0, 2)];
        p.sampleRate = Rate();
        p.avgMode = timeIndex;
        p.usrIntgTime = userTime;
    }

    // The choices into an engine's members of the same names.
    template <class Engine>
    void GiveChoices(Engine& e) const {
        e.fs = Rate();
        e.weightingIndex = weightingIndex;
        e.timeIndex = timeIndex;
        e.userTime = userTime;
    }

    wxComboBox *weighting_ = nullptr, *time_ = nullptr, *rate_ = nullptr;
    wxTextCtrl* userTime_ = nullptr;

private:
    void EnableForRun(bool running);
};
