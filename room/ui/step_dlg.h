// "Step Response": the window over CStepView that the impulse-response view
// opens for Analysis > Step response. It routes the offset, gain, zoom and
// scroll controls, File > Export (ASCII and CSV), Copy, B/W and Ctrl+P;
// closing keeps the zoom for the next window.
#pragma once

#include "room/ui/step_view.h"
#include "shell/ui/command_ids.h"
#include "shell/ui/graph_dialog.h"

class CPirView;

class CStepViewDlg : public GraphDialog {
public:
    static constexpr int kTemplateId = 181;
    static constexpr int kMenuId = 182;
    static constexpr int kGraph = 1157;
    static constexpr int kExportText = CommandId(165), kExportCsv = CommandId(37758);

    explicit CStepViewDlg(CPirView& view);
    ~CStepViewDlg() override;

    bool OnInitDialog() override;

    // File > Export: a save dialog, then the file ("Cant create file" when it
    // cannot be written). False when nothing was written.
    bool ExportText();
    bool ExportCsv();

    CStepView graph;

private:
    CPirView& pirView_;
};

// The opener of Analysis > Step response: the window modally for an impulse
// response, else the view's message. True when it ran.
bool RunStepWindow(CPirView& view, int command);
