/*
 * Builds Sorv's menus, shortcuts, toolbar lists, tool pictures and icon in code. A menu id of 128,
 * 144 or 130 picks one of three bars, and most builders take that id to add or leave out items:
 * 128 gets the analysis menu, while 144 and 130 get view, recorder and generator menus. The tables
 * hold raw command numbers, which Item() and SorvAcceleratorTable() turn into toolkit ids through
 * CommandId as the last step. Toolbar ids are a set of their own, 128 and 131. SorvToolTip() and
 * SorvToolBitmap() expect the raw numbers from those lists, not toolkit ids.
 */
#include "res/sorv/sorv_resources.h"

#include <cmath>
#include <string>

#include <wx/dcmemory.h>
#include <wx/font.h>

#include "res/sorv/sorv_ids.h"
#include "shell/ui/command_ids.h"

using namespace sorv_id;

namespace {

// Takes a raw command number, so a wxID_ value must not be passed here; Exit, Help and About are
// appended directly for that reason.
void Item(wxMenu* m, int command, const char* text, wxItemKind kind = wxITEM_NORMAL) {
    m->Append(CommandId(command), wxString::FromUTF8(text), wxString(), kind);
}

wxMenu* FileMenu(int menuId) {
    auto* m = new wxMenu;
    Item(m, kFileNew, "&New\tCtrl+N");
    Item(m, kFileOpen, "&Open...\tCtrl+O");
    Item(m, kFileSave, "&Save\tCtrl+S");
    Item(m, kFileSaveAs, "Save &As...");
    Item(m, kSaveAsPir, "Save as &PIR...");
    // Made before the branch because both branches fill it and attach it. A branch that did not
    // attach it would leak it, as a menu is deleted by the parent it was appended to.
    auto* exports = new wxMenu;
    if (menuId == 128) {
        Item(m, kLoadAndSum, "&Load and sum...");
        m->AppendSeparator();
        Item(exports, kExportAscii, "&ASCII file");
        Item(exports, kExportCsv, "&CSV file");
        Item(exports, kExportNormalisedAscii, "&Normalised ASCII file");
        Item(exports, kExportWav16, ".&WAV file (16bit PCM)");
        Item(exports, kExportWavFloat, ".WAV file (32bit &float)");
        m->AppendSubMenu(exports, wxS("&Export..."));
        auto* imports = new wxMenu;
        Item(imports, kImportWav, ".&WAV file");
        Item(imports, kImportTim, ".&tim file");
        Item(imports, kImportNormalisedAscii, "&Normalised ASCII file (.txt)");
        Item(imports, kImportAscii, "&ASCII file (.txt)");
        m->AppendSubMenu(imports, wxS("&Import..."));
        m->AppendSeparator();
        Item(m, kFileOptions, "Op&tions...");
    } else {
        m->AppendSeparator();
        Item(exports, kExportAscii, "&ASCII file");
        // The ASCII export has one command in all the bars, but CSV has two: kExportCsv for menu
        // 128 and kExportRtCsv here. A handler for one does not receive the other.
        Item(exports, kExportRtCsv, "&CSV file");
        m->AppendSubMenu(exports, wxS("&Export..."));
    }
    m->AppendSeparator();
    // Direct printing is offered by menus 144 and 130 only; Print Setup is in all three. Print
    // shows no shortcut, since Ctrl+P is bound to kCopyWindow in SorvAcceleratorEntries().
    if (menuId != 128) {
        Item(m, kFilePrint, "&Print...");
        Item(m, kFilePrintDirect, "Print &Direct");
        Item(m, kFilePrintPreview, "Print Pre&view");
    }
    Item(m, kPrintSetup, "P&rint Setup...");
    m->AppendSeparator();
    m->Append(wxID_EXIT, wxS("E&xit"));
    return m;
}

wxMenu* EditMenu(int menuId) {
    auto* m = new wxMenu;
    Item(m, kEditCopy, "&Copy\tCtrl+C");
    // Marker, invert, rotate, scale and info commands, and the gate time below, exist for menu 128
    // alone. Copy, background and colours are common to the three bars.
    if (menuId == 128) {
        m->AppendSeparator();
        Item(m, kSetMarker, "Set &Marker");
        Item(m, kDeleteMarker, "&Delete Marker");
        Item(m, kInvert, "&Invert");
        Item(m, kRotate, "&Rotate at cursor");
        Item(m, kScale, "&Scale");
        Item(m, kInfo, "&Info");
    }
    m->AppendSeparator();
    Item(m, kBwBackground, "&B/W background color\tCtrl+B", wxITEM_CHECK);
    Item(m, kColorsAndGrid, "Colors and &grid style");
    if (menuId == 128) Item(m, kGateTime, "&Gate time  (m @ 344m/s)", wxITEM_CHECK);
    return m;
}

// Built anew for each bar, because a menu can have only one parent. The items are check items, so
// the toolkit does not keep them exclusive: the code that sets the marks has to clear the old one.
wxMenu* AxisMenu() {
    auto* m = new wxMenu;
    Item(m, kAxisLin, "&Lin", wxITEM_CHECK);
    Item(m, kAxisLog, "Lo&g", wxITEM_CHECK);
    Item(m, kAxisOctSmoothing, "Octave &Smoothing", wxITEM_CHECK);
    Item(m, kAxisOctBands, "Octave &Bands", wxITEM_CHECK);
    return m;
}

wxMenu* ResolutionMenu() {
    auto* m = new wxMenu;
    Item(m, kRes1, "1/&1 octave", wxITEM_CHECK);
    Item(m, kRes2, "1/&2 octave", wxITEM_CHECK);
    Item(m, kRes3, "1/&3 octave", wxITEM_CHECK);
    Item(m, kRes6, "1/&6 octave", wxITEM_CHECK);
    Item(m, kRes9, "1/&9 octave", wxITEM_CHECK);
    Item(m, kRes12, "1/1&2 octave", wxITEM_CHECK);
    Item(m, kRes24, "1/2&4 octave", wxITEM_CHECK);
    return m;
}

// Called for 144 and 130 only, as the bar of menu 128 has no View menu. Anything other than 144
// takes the second branch.
wxMenu* ViewMenu(int menuId) {
    auto* m = new wxMenu;
    Item(m, kFitGraphTop, "&Fit graph top");
    m->AppendSubMenu(AxisMenu(), wxS("Frequency &Axis..."));
    m->AppendSubMenu(ResolutionMenu(), wxS("&Resolution..."));
    // Menu 144 shows levels, so its pressure units are absolute (dB re 20uPa) and come with
    // scaling, voltage and weighting choices. The other branch shows a response, so its units are
    // per volt (dB re 20uPa/V) and use other command numbers.
    if (menuId == 144) {
        auto* scaling = new wxMenu;
        Item(scaling, kScaleDbFs, "dB &FS", wxITEM_CHECK);
        Item(scaling, kScaleDbV, "dB &V (SPL)", wxITEM_CHECK);
        Item(scaling, kScalePsd, "&PSD", wxITEM_CHECK);
        m->AppendSubMenu(scaling, wxS("S&caling"));
        auto* volts = new wxMenu;
        Item(volts, kDbV, "dBV", wxITEM_CHECK);
        Item(volts, kDbu, "dBu", wxITEM_CHECK);
        m->AppendSubMenu(volts, wxS("&Voltage units"));
        auto* pressure = new wxMenu;
        Item(pressure, kDbRe20uPa, "dB re 20uPa", wxITEM_CHECK);
        Item(pressure, kDbRe1Pa, "dB re 1Pa", wxITEM_CHECK);
        m->AppendSubMenu(pressure, wxS("Sound Pressure &units"));
        auto* weighting = new wxMenu;
        Item(weighting, kWeightNone, "&None", wxITEM_CHECK);
        Item(weighting, kWeightA, "&A", wxITEM_CHECK);
        Item(weighting, kWeightB, "&B", wxITEM_CHECK);
        Item(weighting, kWeightC, "&C", wxITEM_CHECK);
        m->AppendSubMenu(weighting, wxS("&Weighting"));
        m->AppendSeparator();
        Item(m, kRmsLevel, "Rms Level", wxITEM_CHECK);
        Item(m, kDistortion, "Distortion", wxITEM_CHECK);
        Item(m, kDistortionNoise, "Distortion+Noise", wxITEM_CHECK);
        m->AppendSeparator();
        Item(m, kSpectrumScaling, "&Spectrum scaling");
    } else {
        auto* pressure = new wxMenu;
        Item(pressure, kSplPerV, "dB re 20uPa/V", wxITEM_CHECK);
        Item(pressure, kSplPer283V, "dB re 20uPa/2.83V", wxITEM_CHECK);
        Item(pressure, kPaPerV, "dB re 1Pa/V", wxITEM_CHECK);
        m->AppendSubMenu(pressure, wxS("Sound Pressure &units"));
    }
    return m;
}

// Menu 128 has its own set of overlay commands. The other two share the kRtOverlay ones, and 130
// adds the target responses. The same label therefore stands for different commands, such as
// kOverlaySet and kRtOverlaySet for "Set as overlay".
wxMenu* OverlayMenu(int menuId) {
    auto* m = new wxMenu;
    if (menuId == 128) {
        Item(m, kOverlaySet, "&Set as overlay");
        Item(m, kOverlayLoad, "&Load as overlay...");
        Item(m, kOverlayDelete, "&Delete overlay");
        Item(m, kOverlayInfo, "Overlay &Info");
        return m;
    }
    // Ctrl+A is shown here and not in the branch for 128, because the accelerator entry sends
    // kRtOverlaySet.
    Item(m, kRtOverlaySet, "&Set as overlay\tCtrl+A");
    Item(m, kRtOverlayDelete, "&Delete overlay");
    Item(m, kRtOverlayLoad, "&Load overlay...");
    Item(m, kRtOverlaySave, "Sa&ve overlay...");
    Item(m, kOverlayDifference, "Show diffe&rence from overlay", wxITEM_CHECK);
    if (menuId == 130) {
        m->AppendSeparator();
        Item(m, kTargetGenerate, "&Generate target response...");
        Item(m, kTargetLoad, "Load &target response...");
        Item(m, kTargetDelete, "Delete target &response");
    }
    return m;
}

// Goes into the bar of menu 128 only, in the place that Recorder and Generator take in the other
// two.
wxMenu* AnalysisMenu() {
    auto* m = new wxMenu;
    Item(m, kMeasureIr, "Impulse &response / Signal time record ");
    Item(m, kSignalRecording, "&Signal recording");
    m->AppendSeparator();
    Item(m, kFreqResponse, "Single-gated smoothed &Frequency response / Spectrum");
    Item(m, kDualGated, "&Dual-gated smoothed frequency response");
    Item(m, kDftResponse, "&Unsmoothed DFT frequency response / Spectrum");
    Item(m, kFrDistortion, "Fre&quency response and distortions");
    Item(m, kStepResponse, "Step respo&nse");
    Item(m, kEtc, "&ETC -Impulse Response Envelope");
    Item(m, kEnergyDecay, "Acoustical ener&gy decay ");
    auto* iso = new wxMenu;
    Item(iso, kOctGraph, "&Graphical presentation for 1/1 octave bands");
    Item(iso, kOctTable, "&Table presentation for 1/1 octave bands");
    Item(iso, kThirdGraph, "G&raphical presentation for 1/3 octave bands");
    Item(iso, kThirdTable, "Ta&ble presentation for 1/3 octave bands");
    iso->AppendSeparator();
    Item(iso, kIsoSetup, "&Setup ");
    m->AppendSubMenu(iso, wxS("&Acoustical parameters (ISO 3382)"));
    Item(m, kSpatial, "Spatia&l acoustical parameters");
    Item(m, kCsd, "&Cumulative spectrum");
    Item(m, kBurstDecay, "&Burst decay");
    Item(m, kMtf, "&Modulation transfer fuction");
    Item(m, kSti, "&STI");
    Item(m, kRasti, "&RASTI");
    return m;
}

wxMenu* RecorderMenu(int menuId) {
    auto* m = new wxMenu;
    Item(m, kRecorderRun, "&Run");
    Item(m, kRecorderStop, "&Stop");
    m->AppendSeparator();
    Item(m, kViewTimeRecord, "&View time record");
    // Needs menu 130, the one that also has the target responses; 144 gets the plain recorder
    // commands.
    if (menuId == 130) Item(m, kCrossCorrelation, "&Crosscorrelation /  delay estimation");
    return m;
}

wxMenu* GeneratorMenu() {
    auto* m = new wxMenu;
    Item(m, kGeneratorRun, "&Run");
    Item(m, kGeneratorStop, "&Stop");
    m->AppendSeparator();
    Item(m, kGeneratorConfigure, "&Configure...");
    Item(m, kGeneratorSaveWav, "Save in .&wav file...");
    return m;
}

wxMenu* ToolsMenu(int menuId) {
    auto* m = new wxMenu;
    Item(m, kSplMeter, "&Integrating SPL meter");
    Item(m, kOctaveSpl, "&Octave SPL and Noise Rating");
    Item(m, kThirdOctaveSpl, "&Third octave SPL and Loudness");
    Item(m, kChannelLevels, "&Levels of two input channels");
    if (menuId == 128) {
        m->AppendSeparator();
        Item(m, kDirectivity, "&Directivity Patterns");
    }
    return m;
}

wxMenu* SetupMenu(int menuId) {
    auto* m = new wxMenu;
    Item(m, kAudioDevices, "&Audio devices...", wxITEM_CHECK);
    Item(m, kCalibrate, "&Calibrate devices...");
    // The frequency-response menu carries the same compensation command as the others.
    Item(m, kFrCompensation, "&FR compensation...", wxITEM_CHECK);
    m->AppendSeparator();
    Item(m, kMeasurementSetup, "&Measurement...");
    // Offered with menu 128 only, like the analysis menu.
    if (menuId == 128) Item(m, kAnalysisParameters, "Analysis &parameters...");
    Item(m, kGraphSetup, "&Graph setup...");
    m->AppendSeparator();
    Item(m, kUse64BitFft, "Use &64-bit FFT", wxITEM_CHECK);
    return m;
}

// The same four items are in all three bars, so each mode can be reached from the others. They are
// check items, and marking the current mode alone is left to the code that updates them.
wxMenu* ModeMenu() {
    auto* m = new wxMenu;
    Item(m, kMenuModeImpulse, "&Impulse response", wxITEM_CHECK);
    Item(m, kMenuModeFr2, "&Dual channel - frequency response", wxITEM_CHECK);
    Item(m, kMenuModeFr1, "&Single channel - frequency response", wxITEM_CHECK);
    Item(m, kMenuModeSpectrum, "Spectrum &analyzer", wxITEM_CHECK);
    return m;
}

wxMenu* HelpMenu() {
    auto* m = new wxMenu;
    m->Append(wxID_HELP, wxS("&User Manual ..."));
    m->Append(wxID_ABOUT, wxS("&About ..."));
    return m;
}

// The text for one button: a label of two characters drawn on the tile, and the tooltip. Commands
// are raw numbers.
struct Tool {
    int command;
    const char* label;
    const char* tip;
};

// Searched by command, so the order is free but a command should appear once: SorvToolTip() takes
// the first match, SorvToolBitmap() the last. Labels can differ by case alone, as St for the step
// response and ST for STI. kSpectrumScaling has no row; both functions handle it themselves.
constexpr Tool kTools[] = {
    {kEditCopy, "Cp", "Copy the graph"},
    {kBwBackground, "BW", "Black-and-white background"},
    {kMenuModeImpulse, "IR", "Impulse response mode"},
    {kMenuModeFr2, "F2", "Dual-channel frequency response mode"},
    {kMenuModeFr1, "F1", "Single-channel frequency response mode"},
    {kMenuModeSpectrum, "SA", "Spectrum analyzer mode"},
    {kMeasureIr, "Me", "Measure impulse response / record signal"},
    {kAudioDevices, "Au", "Audio devices setup"},
    {kFrCompensation, "Co", "Frequency response compensation"},
    {kFreqResponse, "Fr", "Smoothed frequency response"},
    {kDualGated, "DG", "Dual-gated frequency response"},
    {kDftResponse, "Df", "Unsmoothed DFT frequency response"},
    {kStepResponse, "St", "Step response"},
    {kEtc, "Et", "Energy-time curve"},
    {kEnergyDecay, "De", "Acoustical energy decay"},
    {kCsd, "Cs", "Cumulative spectrum"},
    {kBurstDecay, "Bu", "Burst decay"},
    {kSti, "ST", "STI"},
    {kRasti, "RA", "RASTI"},
    {kRecorderRun, "R>", "Recorder run"},
    {kRecorderStop, "R#", "Recorder stop"},
    {kGeneratorRun, "G>", "Generator run"},
    {kGeneratorStop, "G#", "Generator stop"},
    {kGraphSetup, "Gs", "Graph setup"},
    {kMeasurementSetup, "Ms", "Measurement setup"},
    {kGeneratorConfigure, "Gc", "Generator configuration"},
    {kViewTimeRecord, "TR", "View time record"},
};

}  // namespace

// Returns null for an id other than 128, 144 or 130, before anything is allocated, so a caller
// must check the result. Otherwise the bar is new on each call and belongs to the caller until a
// frame takes it.
wxMenuBar* SorvMakeMenuBar(int menuId) {
    if (menuId != 128 && menuId != 144 && menuId != 130) return nullptr;
    auto* bar = new wxMenuBar;
    bar->Append(FileMenu(menuId), wxS("&File"));
    bar->Append(EditMenu(menuId), wxS("&Edit"));
    if (menuId != 128) bar->Append(ViewMenu(menuId), wxS("&View"));
    bar->Append(OverlayMenu(menuId), wxS("&Overlay"));
    // Menu positions depend on this choice: with 128, Overlay is third and Analysis fourth; with
    // the others, View is third, Overlay fourth, and Recorder and Generator follow. Code that
    // finds a menu by index has to allow for that.
    if (menuId == 128) {
        bar->Append(AnalysisMenu(), wxS("&Analysis"));
    } else {
        bar->Append(RecorderMenu(menuId), wxS("&Recorder"));
        bar->Append(GeneratorMenu(), wxS("&Generator"));
    }
    bar->Append(ToolsMenu(menuId), wxS("&Tools"));
    bar->Append(SetupMenu(menuId), wxS("&Setup"));
    bar->Append(ModeMenu(), wxS("&Mode"));
    bar->Append(HelpMenu(), wxS("&Help"));
    return bar;
}

// One list for all the bars, in raw command numbers. It repeats the shortcuts written in the menu
// texts and adds Ctrl+P for kCopyWindow, which has no menu item, so a changed key must be changed
// in both places.
const std::vector<SorvAccelerator>& SorvAcceleratorEntries() {
    static const std::vector<SorvAccelerator> entries = {
        {wxACCEL_CTRL, 'P', kCopyWindow}, {wxACCEL_CTRL, 'C', kEditCopy},     {wxACCEL_CTRL, 'N', kFileNew},
        {wxACCEL_CTRL, 'O', kFileOpen},   {wxACCEL_CTRL, 'S', kFileSave},     {wxACCEL_CTRL, 'A', kRtOverlaySet},
        {wxACCEL_CTRL, 'B', kBwBackground},
    };
    return entries;
}

wxAcceleratorTable SorvAcceleratorTable() {
    std::vector<wxAcceleratorEntry> e;
    // CommandId is applied here so that a key and its menu item raise the same toolkit id. The
    // table copies the entries, so the local vector may go afterwards.
    for (const SorvAccelerator& a : SorvAcceleratorEntries()) e.emplace_back(a.flags, a.key, CommandId(a.command));
    return wxAcceleratorTable(static_cast<int>(e.size()), e.data());
}

// Lists raw command numbers with 0 for a separator, unlike Korvo's list, which already holds
// toolkit ids. The digits are those of sorv_ids.h: 172 is kMeasureIr and 32778 is
// kSpectrumScaling. A new command needs a row in kTools as well, or it shows "?" and an empty tip.
const std::vector<int>& SorvToolbarButtons(int toolbarId) {
    static const std::vector<int> ir = {57634, 37545, 0,     32798, 32797, 32799, 32796, 0,     172,
                                        0,     32771, 37675, 0,     32836, 37785, 32822, 0,     183,
                                        32828, 32831, 32835, 37756, 0,     32833, 32834};
    static const std::vector<int> rt = {57634, 37545, 0, 32798, 32797, 32799, 32796, 0,     32772, 32774, 0,    32779,
                                        32780, 0,     32778, 0, 37674, 0,     32771, 37675, 0,     32791, 177};
    // Static because the function returns a reference: an unknown toolbar id gives this empty
    // list, which stays valid like the other two.
    static const std::vector<int> none;
    if (toolbarId == 128) return ir;
    if (toolbarId == 131) return rt;
    return none;
}

const char* SorvToolTip(int command) {
    for (const Tool& t : kTools)
        if (t.command == command) return t.tip;
    // Reached when the table has no row. Any other unknown command gives an empty string, never
    // null.
    if (command == kSpectrumScaling) return "Spectrum scaling";
    return "";
}

wxBitmap SorvToolBitmap(int command) {
    // Stays "?" for a command without a label, so a missing table row is visible on the toolbar.
    std::string label = "?";
    for (const Tool& t : kTools)
        if (t.command == command) label = t.label;
    if (command == kSpectrumScaling) label = "Sc";
    wxBitmap bmp(22, 22, 24);
    wxMemoryDC dc(bmp);
    dc.SetBackground(wxBrush(wxColour(236, 236, 236)));
    dc.Clear();
    dc.SetPen(wxPen(wxColour(90, 110, 160)));
    dc.SetBrush(wxBrush(wxColour(214, 224, 245)));
    dc.DrawRoundedRectangle(1, 1, 20, 20, 3);
    // The font must be set before the text is measured, since GetTextExtent() uses the font
    // selected at that moment.
    dc.SetFont(wxFont(wxFontInfo(7).Bold()));
    dc.SetTextForeground(wxColour(20, 30, 80));
    wxCoord w = 0, h = 0;
    dc.GetTextExtent(wxString::FromUTF8(label), &w, &h);
    // Centres the label in the 22-pixel tile: a text 12 wide and 10 high starts at (5, 6).
    dc.DrawText(wxString::FromUTF8(label), (22 - w) / 2, (22 - h) / 2);
    // The bitmap must be released from the device context before it is used elsewhere, and the
    // return value is made while dc still exists, so leaving it to dc's destructor would be too
    // late.
    dc.SelectObject(wxNullBitmap);
    return bmp;
}

wxIcon SorvProgramIcon() {
    // A decaying impulse response on a light tile.
    wxBitmap bmp(32, 32, 24);
    {
        // The inner block ends the device context, and with it the hold on the bitmap, before
        // CopyFromBitmap() reads it below.
        wxMemoryDC dc(bmp);
        dc.SetBackground(wxBrush(wxColour(250, 250, 250)));
        dc.Clear();
        dc.SetPen(wxPen(wxColour(40, 60, 140)));
        dc.SetBrush(wxBrush(wxColour(20, 24, 40)));
        dc.DrawRoundedRectangle(0, 0, 32, 32, 5);
        dc.SetPen(wxPen(wxColour(0, 230, 0), 2));
        wxPoint last(3, 16);
        for (int x = 4; x < 30; ++x) {
            const double t = (x - 6) / 26.0;
            // Flat at y = 16 up to x = 5, then a cosine that starts at full height and dies away.
            // At x = 6, t = 0 gives 16 - 13 = 3. At x = 10, t is about 0.154 and the term about
            // -6.5, which the cast cuts to -6, so y = 22. Those are the extremes, so the curve
            // stays inside the 32-pixel tile, and by x = 29 it is back at 16.
            const int y = x < 6 ? 16 : 16 - int(13.0 * std::exp(-4.0 * t) * std::cos(18.0 * t));
            dc.DrawLine(last, wxPoint(x, y));
            last = wxPoint(x, y);
        }
    }
    wxIcon icon;
    icon.CopyFromBitmap(bmp);
    return icon;
}
