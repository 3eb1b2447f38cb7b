// Sorv's command numbers (menus, accelerators, toolbars) and the ids of its
// main frame's bars and their controls. Menu commands become toolkit ids
// through CommandId (shell/ui/command_ids.h).
#pragma once

namespace sorv_id {

// Standard commands.
inline constexpr int kFilePrint = 57607, kFilePrintDirect = 57608, kFilePrintPreview = 57609;
// Several of these numbers are also written as plain digits in SorvToolbarButtons()
// (res/sorv/sorv_resources.cpp): 57634 there is kEditCopy, 37545 kBwBackground, 177
// kViewTimeRecord. A value changed here must be changed there too, or the button sends the old
// number and loses its tip and label. kEditCopy and kPrintSetup have the same values as in
// korvo_ids.h. The menu builders use wxID_EXIT, wxID_HELP and wxID_ABOUT directly, not kAppExit,
// kHelpManual and kAppAbout. kFitGraphTop and kFitButton share 194, so the menu item and the
// button stand for one number.
inline constexpr int kFileNew = 57600, kFileOpen = 57601, kFileSave = 57603, kFileSaveAs = 57604,
                     kPrintSetup = 57606, kAppExit = 57665, kEditCopy = 57634, kHelpManual = 57667,
                     kAppAbout = 57664;

// Frame commands.
inline constexpr int kAudioDevices = 32771, kCalibrate = 186, kFrCompensation = 37675, kFrCompensationFr = 37677,
                     kMeasurementSetup = 37674, kAnalysisParameters = 150, kGraphSetup = 32776, kUse64BitFft = 37739,
                     kColorsAndGrid = 32862, kRecorderRun = 32772, kRecorderStop = 32774, kGeneratorRun = 32779,
                     kGeneratorStop = 32780, kGeneratorConfigure = 32791, kGeneratorSaveWav = 37787,
                     kSaveAsPir = 37720, kSplMeter = 37707, kOctaveSpl = 37816, kThirdOctaveSpl = 37839,
                     kChannelLevels = 37842, kCopyWindow = 37736;
// Mode menu.
inline constexpr int kMenuModeImpulse = 32798, kMenuModeSpectrum = 32796, kMenuModeFr2 = 32797, kMenuModeFr1 = 32799;

// Document commands.
inline constexpr int kLoadAndSum = 188, kOverlaySet = 37780, kOverlayInfo = 37781, kOverlayDelete = 37782,
                     kOverlayLoad = 37783, kFileOptions = 37844, kDirectivity = 37748, kExportAscii = 165,
                     kExportCsv = 37764, kExportNormalisedAscii = 37695, kExportWav16 = 37679,
                     kExportWavFloat = 37811, kImportWav = 37687, kImportTim = 37685,
                     kImportNormalisedAscii = 37702, kImportAscii = 37704;

// Impulse-response view.
inline constexpr int kBwBackground = 37545, kGateTime = 37742, kSetMarker = 32818, kDeleteMarker = 32819,
                     kInvert = 32803, kRotate = 32804, kScale = 185, kInfo = 190, kMeasureIr = 172,
                     kFreqResponse = 32836, kDualGated = 37785, kDftResponse = 32822, kFrDistortion = 37803,
                     kStepResponse = 183, kEtc = 32828, kEnergyDecay = 32831, kOctGraph = 37826,
                     kOctTable = 37825, kThirdGraph = 37829, kThirdTable = 37828, kIsoSetup = 37814,
                     kSpatial = 37830, kCsd = 32835, kBurstDecay = 37756, kMtf = 32832, kSti = 32833,
                     kRasti = 32834, kSignalRecording = 37851;

// Real-time views.
inline constexpr int kExportRtCsv = 37758, kRtOverlaySet = 37696, kRtOverlayDelete = 37697,
                     kRtOverlayLoad = 37698, kRtOverlaySave = 37699, kOverlayDifference = 37849,
                     kFitGraphTop = 194, kAxisLin = 37530, kAxisLog = 37531, kAxisOctSmoothing = 37532,
                     kAxisOctBands = 37533, kRes1 = 37534, kRes2 = 37535, kRes3 = 37536, kRes6 = 37537,
                     kRes9 = 37538, kRes12 = 37539, kRes24 = 37541, kScaleDbFs = 32866, kScaleDbV = 32867,
                     kScalePsd = 32868, kDbV = 37557, kDbu = 37568, kDbRe20uPa = 37559, kDbRe1Pa = 37560,
                     kWeightNone = 32870, kWeightA = 32871, kWeightB = 32872, kWeightC = 32873, kRmsLevel = 32877,
                     kDistortion = 32878, kDistortionNoise = 32879, kSpectrumScaling = 32778,
                     kViewTimeRecord = 177, kSplPerV = 37562, kSplPer283V = 37563, kPaPerV = 37564,
                     kTargetGenerate = 37693, kTargetLoad = 37752, kTargetDelete = 37694, kCrossCorrelation = 37779;

// Dialog bars and their controls.
inline constexpr int kGenerator = 1046, kFrGenerator = 1205, kSampleRate = 1000, kFftSize = 1002,
                     kWindow = 1010, kAveraging = 1066, kReset = 1067, kFrDelay = 1305, kIrFftSize = 1074,
                     kGateWindow = 1095, kPhaseDelay = 1296, kGetDelay = 1302, kZeroDelay = 1301,
                     kInvertButton = 1098, kCursorMax = 1499, kSetButton = 1099, kDelButton = 1101,
                     kSpinTop = 1104, kSpinRange = 1207, kSpinFrHigh = 1209, kSpinFrLow = 1208, kFitButton = 194;

}  // namespace sorv_id
