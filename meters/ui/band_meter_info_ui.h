// The band meters' "File and User Info" (dialog 256): the current record's
// report and its note, which OK stores when it was edited.
#pragma once

#include "meters/ui/meter_info_ui.h"

class COctaveSplData;
class CThirdOctSplData;

// The octave record: bands, integration time, level and the noise ratings.
class COctSplInfo : public CMeterInfoDlg {
public:
    COctSplInfo(wxWindow* parent, COctaveSplData& record);
};

// The third-octave record: SPL, integration time, loudness and the bands.
class CThirdOctSplInfo : public CMeterInfoDlg {
public:
    CThirdOctSplInfo(wxWindow* parent, CThirdOctSplData& record);
};
