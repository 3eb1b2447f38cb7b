// What every meter window shares on top of the graph dialog: the input stream
// and the device setup it reads, the message target the bridge posts its
// block, peak and overrun messages to, the input peak meter, the read-outs'
// fonts, the Setup menu (audio devices, calibration) that stops the meter
// first, B/W without a check mark, and Enter doing nothing.
#pragma once

#include <initializer_list>

#include <wx/font.h>

#include "meters/meter_stream.h"
#include "platform/messages.h"
#include "shell/ui/graph_dialog.h"

class CPeakMeter;
class CStaticFontColor;
class wxComboBox;
class wxMenu;

class CMeterDlg : public GraphDialog {
public:
    enum : int { kAudioDevices = 37792, kCalibrate = 37791, kPeakMeter = 1115 };
    // Alignment flags of the read-outs.
    static constexpr unsigned kRightAligned = 0x680, kLeftAligned = 0x640;

    CMeterDlg(unsigned templateId, wxWindow* parent, const wxString& title, const wxSize& templateSize,
              const wxSize& minTrack);

    bool Running() const { return stream.Running(); }
    // The text a read-out shows, and a new one.
    wxString ReadoutText(int id) const;
    void SetReadout(int id, const wxString& text);
    // Stops the input and unlocks the controls a run locks.
    virtual void StopMeter() = 0;

    MeterStream stream;
    MeterInput input;

protected:
    // The peak meter (control 1115, 100 dB) at pos.
    void AddPeakMeter(const wxPoint& pos, const wxSize& size);
    // A read-only combo at (labelX + comboOffset, y), as wide as its entries
    // need (at least 90), its label to its left at (labelX, y + 6).
    wxComboBox* AddLabelledCombo(int id, const char* label, int y, const wxString* items, int count, int labelX,
                                 int comboOffset = 126);
    // A read-out in "Arial Bold" 16 pt (bold) or "Arial" 10 pt showing text.
    CStaticFontColor* AddReadout(int id, const char* text, const wxPoint& pos, bool bold, unsigned flags);
    // Setup: "&Audio devices" and "&Calibrate audio devices", each stopping the
    // meter, running its dialog and reading the device setup again.
    wxMenu* AddSetupMenu(const wxPoint& pos, const wxSize& size);
    // The graph's placeholder at (0, kMeterGraphTop) 660 wide, down to the
    // client area's bottom, stretching with the dialog, and to its right the
    // Top and Range spins, Fit and Set, moving with the right edge; then the
    // graph takes the placeholder. Returns the row below Set for the meter's
    // own buttons (AddColumnButton).
    int AddGraphColumn(GraphWindow* graph, int placeholderId);
    // A label and a button of the graph's column at row y, moving with the
    // right edge.
    void AddColumnLabel(const char* text, int y);
    void AddColumnButton(int id, const char* text, int y);
    // The meter's controls, read-outs and peak meter lie above this row.
    static constexpr int kMeterGraphTop = 202;
    // Enables or disables the commands in the menus that carry them.
    void EnableCommands(std::initializer_list<int> commands, bool enable);
    // Enables or disables controls.
    void EnableControls(std::initializer_list<int> ids, bool enable);

    // The bridge's messages.
    virtual void OnInputBlock() = 0;
    virtual void OnInputOverrun() = 0;

    CPeakMeter* peak_ = nullptr;
    wxMenu* setup_ = nullptr;
    plat::PostTarget post_{this};

private:
    void OnPeaks(plat::PostedMessageEvent&);
    void OnDeviceStopped();

    wxFont bold_, plain_;  // the read-outs' fonts, kept while they draw
};
