// Korvo's command numbers (menu 128, accelerators, toolbar 128) and the ids of
// its main frame's bars and their controls. Menu commands become toolkit ids
// through CommandId (shell/ui/command_ids.h); New, Open, Save, Save As, Exit,
// Undo, Help and About are the toolkit's own ids.
#pragma once

namespace korvo_id {

// Standard commands.
inline constexpr int kEditCopy = 57634, kEditUndo = 57643, kPrintSetup = 57606;

// Document commands.
inline constexpr int kExportMagnPhaseTxt = 32834, kExportFrd = 32836, kExportDistTxt = 32833,
                     kExportMagnPhaseCsv = 32866, kExportDistCsv = 32867, kFileInfo = 32801, kOverlaySet = 32771,
                     kOverlayDeleteAll = 32773, kOverlayDeleteLast = 32837, kOverlayLoad = 32772,
                     kSmoothOctave1 = 32803, kSmoothOctave2 = 32804, kSmoothOctave3 = 32805, kScaleLevel = 32808,
                     kBoxDiffraction = 32839, kCutBelowCursor = 32806, kCutAboveCursor = 32807;

// Frame commands.
inline constexpr int kAudioDevices = 32774, kCalibrate = 32778, kMeasurementSetup = 32777, kFrCompensation = 32779,
                     kCsvFormat = 32863, kRecordRun = 32775, kRecordStop = 32776, kTimeRecord = 32798,
                     kPercentageDistortion = 32827, kDistortionVsAmplitude = 32853, kLinearity = 32861,
                     kDisplacement = 32862, kCopyWindow = 32849;

// View commands.
inline constexpr int kColorsAndGrid = 32780, kBwBackground = 32782, kThickPen = 32825, kGraphSetup = 32783,
                     kFitGraphTop = 32794, kViewMagnitude = 32811, kViewPhase = 32812, kViewMagnitudePhase = 32815,
                     kViewMagnitudeDistortion = 32816, kSplRe20uPaPerV = 32818, kSplRe20uPaPer283V = 32819,
                     kSplRe1PaPerV = 32820, kManageOverlays = 32845;

// Run bar 150 (top) and graph bar 149 (right), and the status panes.
inline constexpr int kRunBar = 150, kGraphBar = 149;
inline constexpr int kStartEdit = 1085, kStartSpin = 1086, kStopEdit = 1017, kStopSpin = 1088, kStepCombo = 1010,
                     kDelayEdit = 1001, kAutoOverlayCheck = 1070;
inline constexpr int kTopSpin = 1140, kRangeSpin = 1257, kFrHighSpin = 1260, kFrLowSpin = 1258;
inline constexpr int kPaneLeft = 32784, kPaneRight = 32785, kPaneMode = 32786;

// File Info (142) and Scale Magnitude Level (143).
inline constexpr int kFileInfoDialog = 142, kFileInfoSummary = 1022, kFileInfoNote = 1078;
inline constexpr int kScaleDialog = 143, kScaleLevelEdit = 1024, kScaleDistortionCheck = 1072;

}  // namespace korvo_id
