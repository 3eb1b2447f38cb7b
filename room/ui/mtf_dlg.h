// "Modulation Transfer Function": the window over CMtfView that the
// impulse-response view opens for Analysis > Modulation transfer function. Its
// menus: Edit (Copy, B/W) and Band (125 Hz to 8000 Hz; a band that does not
// fit the sample rate does nothing); Ctrl+P copies the window.
#pragma once

#include "room/ui/mtf_view.h"
#include "shell/ui/command_ids.h"
#include "shell/ui/graph_dialog.h"

class CPirView;

class CMtfDlg : public GraphDialog {
public:
    static constexpr int kTemplateId = 157;
    static constexpr int kMenuId = 143;
    static constexpr int kGraph = 1311;
    // The band items 125 Hz … 8000 Hz are 32761 … 32767; the toolkit takes
    // ids only below 0x7FFF, so the last goes where CommandId puts the number
    // before 0x8000.
    static constexpr int BandId(int k) { return k < 6 ? 32761 + k : CommandId(0x8000) - 1; }

    explicit CMtfDlg(CPirView& view);

    bool OnInitDialog() override;

    CMtfView graph;

protected:
    wxString CreateFailureText() const override { return wxS("Can't create MtfView object...\n"); }

private:
    CPirView& pirView_;
};

// The opener of Analysis > Modulation transfer function: the window modally
// for an impulse response, else the view's message. True when it ran.
bool RunMtfWindow(CPirView& view, int command);
