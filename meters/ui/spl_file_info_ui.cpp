/*
 * Fills the shared information dialog with the level history's statistics and its own note.
 */
#include "meters/ui/spl_file_info_ui.h"

#include "meters/spl_history.h"

CSplFileInfo::CSplFileInfo(wxWindow* parent, CSplHistory& history)
    : CMeterInfoDlg(parent, wxS("SPL statistics and user info"), history.StatisticsHead(CSplHistory::HeadForm::Dialog),
                    history.note) {}
