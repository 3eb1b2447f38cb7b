/*
 * Builds the report text of an octave or third-octave record and passes it, with the record's own
 * note, to the common information dialog.
 */
#include "meters/ui/band_meter_info_ui.h"

#include "meters/octave_spl_data.h"
#include "meters/octave_spl_meter.h"
#include "meters/third_oct_spl_data.h"
#include "meters/third_oct_spl_meter.h"

COctSplInfo::COctSplInfo(wxWindow* parent, COctaveSplData& record)
    : CMeterInfoDlg(parent, wxS("File and User Info"), OctSplInfoText(record), record.note) {}

CThirdOctSplInfo::CThirdOctSplInfo(wxWindow* parent, CThirdOctSplData& record)
    : CMeterInfoDlg(parent, wxS("File and User Info"), ThirdOctSplInfoText(record), record.note) {}
