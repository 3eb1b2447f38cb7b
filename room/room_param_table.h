// The room-acoustical parameter table of one estimate set: its cells as the
// grid report shows them, and the clipboard text and the two exports made
// from them (roomparm.txt, roomparm.csv).
#pragma once

#include <filesystem>
#include <string>

#include "room/grid_text.h"
#include "room/rev_est.h"

// Rows: "F (Hz)", T30, rT30, T20, rT20, T user, r user, EDT, C80, C50, D50,
// Ts and, for octave sets, BR (in column 1 only). Column 0 holds the names;
// one column per band from band 1 on, or from band 0 ("Wide") with the set's
// wideband column. A band not computed or without signal, a C80, C50 or D50
// that was not measured and a T30, T20, T user (each with its r), EDT or Ts
// that could not be evaluated read " - ", and so does BR unless its four bands
// (125 … 1000 Hz) were all computed with signal and their T20 evaluated (the
// clipboard text and both exports carry the same " - ").
GridCells RoomParamCells(const CRevEstData& set);
// "Room Acoustical Parameters (<set name>)".
std::string RoomParamCaption(const CRevEstData& set);
// "ROOM ACOUSTICAL PARAMETERS", then one padded line per band.
std::string RoomParamClipboardText(const CRevEstData& set);
// The same after a blank line; false (nothing written) when the file cannot be made.
bool RoomParamExportText(const CRevEstData& set, const std::filesystem::path& path);
// One CSV line per band with the user's decimal separator.
bool RoomParamExportCsv(const CRevEstData& set, const std::filesystem::path& path);
