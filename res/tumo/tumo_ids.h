// Tumo's command numbers (menu 128, accelerators, toolbar 128) and the ids of
// its main frame's bars and their controls. Menu commands become toolkit ids
// through CommandId (shell/ui/command_ids.h); New, Open, Save, Save As, Exit
// and About are the toolkit's own ids, which the document manager and the
// application handle. Help has a number of its own: the toolkit gives its
// help id the key F1, which does nothing in Tumo.
#pragma once

namespace tumo_id {

// Standard commands.
inline constexpr int kEditCopy = 57634, kFilePrint = 57607, kFilePrintPreview = 57609,
                     kPrintSetup = 57606, kHelpManual = 57667;

// Document commands.
inline constexpr int kOverlaySet = 148, kOverlayDelete = 149, kOverlayLoad = 150, kExportTxt = 32827,
                     kExportZma = 32828, kExportCsv = 40003, kTspAddedMass = 147, kTspClosedBox = 32811,
                     kRlcAtCursor = 32812;

// Frame commands.
inline constexpr int kFileInfo = 32819, kCsvFormat = 40004, kAudioDevices = 32771, kMeasurementSetup = 32777,
                     kGeneratorSetup = 32791, kCalibrate = 32802, kRecordStart = 32772, kRecordStop = 32774,
                     kColorsAndGrid = 154, kCopyWindow = 40001;

// View commands.
inline constexpr int kFitGraph = 32823, kGraphSetup = 32776, kViewMagnitude = 32813, kViewMagnitudePhase = 32814,
                     kBwBackground = 32801, kThickPen = 32817;

// Dialog bar 137 (top) and 159 (right), and the status panes.
inline constexpr int kBarTop = 137, kBarRight = 159;
inline constexpr int kGenCombo = 1032, kStartEdit = 1061, kStartSpin = 1106, kStopEdit = 1075, kStopSpin = 1105,
                     kAvgCombo = 1046, kResetButton = 1047;
inline constexpr int kMaxSpin = 1103, kMinSpin = 1104, kFrHighSpin = 1110, kFrLowSpin = 1109;
inline constexpr int kPaneLeft = 129, kPaneRight = 130, kPaneMode = 32803;

}  // namespace tumo_id
