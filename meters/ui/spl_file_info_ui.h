// "SPL statistics and user info" (dialog 256): the statistics head of the
// level history as text, Copy, and the user's note, stored on OK.
#pragma once

#include "meters/ui/meter_info_ui.h"

class CSplHistory;

class CSplFileInfo : public CMeterInfoDlg {
public:
    CSplFileInfo(wxWindow* parent, CSplHistory& history);
};
