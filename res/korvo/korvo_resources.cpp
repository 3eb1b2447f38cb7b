/*
 * Builds Korvo's menus, shortcuts, toolbar list, tool pictures and icon in code. The toolkit id
 * joins them: a menu item, an accelerator entry and a button for one command all pass its number
 * through CommandId, so they raise the same id. Open and Save carry their wxID_ values instead, in
 * the toolbar as in the menu. The ids in KorvoToolbarButtons() are the keys for
 * KorvoToolIsCheck(), KorvoToolTip() and KorvoToolBitmap(). A button added there also needs a row
 * in kTools and a branch in DrawGlyph(), or it gets an empty tip and the plain magnitude curve.
 */
#include "res/korvo/korvo_resources.h"

#include <cmath>

#include <wx/dcmemory.h>

#include "res/korvo/korvo_ids.h"
#include "res/tool_pictures.h"
#include "shell/ui/command_ids.h"

using namespace korvo_id;

namespace {

// Takes a ready toolkit id. In the text, & marks the mnemonic letter and what follows the tab is
// the shortcut, which the toolkit reads as well as shows.
void Add(wxMenu* m, int id, const char* text, wxItemKind kind = wxITEM_NORMAL) {
    m->Append(id, wxString::FromUTF8(text), wxString(), kind);
}
// For the numbers of korvo_ids.h, which must go through CommandId to match the ids in the
// accelerator table and the toolbar.
void Cmd(wxMenu* m, int command, const char* text, wxItemKind kind = wxITEM_NORMAL) {
    Add(m, CommandId(command), text, kind);
}

// Each menu builder returns a new menu that the caller must attach: a submenu then belongs to its
// parent menu and a menu to its bar, so nothing is deleted here.
wxMenu* FileMenu() {
    auto* m = new wxMenu;
    Add(m, wxID_NEW, "&New\tCtrl+N");
    Add(m, wxID_OPEN, "&Open...\tCtrl+O");
    Add(m, wxID_SAVE, "&Save\tCtrl+S");
    Add(m, wxID_SAVEAS, "Save &As...");
    m->AppendSeparator();
    auto* exports = new wxMenu;
    Cmd(exports, kExportMagnPhaseTxt, "&Magnitude + Phase (commented .TXT)");
    Cmd(exports, kExportFrd, "Magnitude + Phase (plain .&FRD)");
    Cmd(exports, kExportDistTxt, "Magnitude + &Distortion (.TXT)");
    Cmd(exports, kExportMagnPhaseCsv, "Magnitude + Phase (CSV)");
    Cmd(exports, kExportDistCsv, "Magnitude + Distortion (CSV)");
    m->AppendSubMenu(exports, wxS("&Export"));
    Cmd(m, kFileInfo, "File &Info");
    m->AppendSeparator();
    Cmd(m, kPrintSetup, "P&rint Setup...");
    m->AppendSeparator();
    Add(m, wxID_EXIT, "E&xit");
    return m;
}

wxMenu* EditMenu() {
    auto* m = new wxMenu;
    Cmd(m, kEditUndo, "&Undo\tCtrl+Z");
    m->AppendSeparator();
    Cmd(m, kEditCopy, "&Copy\tCtrl+C");
    m->AppendSeparator();
    auto* smooth = new wxMenu;
    Cmd(smooth, kSmoothOctave1, "1/&1 octave");
    Cmd(smooth, kSmoothOctave2, "1/&2 octave");
    Cmd(smooth, kSmoothOctave3, "1/&3 octave");
    m->AppendSubMenu(smooth, wxS("&Smooth Magnitude"));
    Cmd(m, kScaleLevel, "Scale &level");
    Cmd(m, kBoxDiffraction, "&LF box diffraction");
    Cmd(m, kCutBelowCursor, "Cut &below cursor");
    Cmd(m, kCutAboveCursor, "Cut &above cursor");
    m->AppendSeparator();
    Cmd(m, kColorsAndGrid, "C&olors and grid style");
    Cmd(m, kBwBackground, "&B/W background color\tCtrl+B", wxITEM_CHECK);
    Cmd(m, kThickPen, "Use &thick pen", wxITEM_CHECK);
    return m;
}

wxMenu* ViewMenu() {
    auto* m = new wxMenu;
    // Check items, not radio items: the toolkit flips the mark of the clicked one and leaves the
    // others alone, so keeping a single plot type marked is up to the code that sets the marks.
    // The pressure units below work the same way.
    Cmd(m, kViewMagnitude, "&Magnitude", wxITEM_CHECK);
    Cmd(m, kViewPhase, "&Phase", wxITEM_CHECK);
    Cmd(m, kViewMagnitudePhase, "M&agnitude+Phase", wxITEM_CHECK);
    Cmd(m, kViewMagnitudeDistortion, "Magnitude+&Distortion", wxITEM_CHECK);
    m->AppendSeparator();
    auto* units = new wxMenu;
    Cmd(units, kSplRe20uPaPerV, "dB re 20uPa/V", wxITEM_CHECK);
    Cmd(units, kSplRe20uPaPer283V, "dB re 20uPa/2.83V", wxITEM_CHECK);
    Cmd(units, kSplRe1PaPerV, "dB re 1Pa/V", wxITEM_CHECK);
    m->AppendSubMenu(units, wxS("Sound pressure &units"));
    Cmd(m, kFitGraphTop, "&Fit graph top");
    m->AppendSeparator();
    Cmd(m, kTimeRecord, "&Time Record");
    Cmd(m, kPercentageDistortion, "P&ercentage distortions");
    return m;
}

wxMenu* RecordMenu() {
    auto* m = new wxMenu;
    Cmd(m, kRecordRun, "&Run");
    // The shortcut texts in these menus repeat entries of KorvoAcceleratorTable(), so a changed
    // key has to be changed in both places.
    Cmd(m, kRecordStop, "&Stop\tEsc");
    m->AppendSeparator();
    Cmd(m, kDistortionVsAmplitude, "&Distortion vs. amplitude");
    Cmd(m, kLinearity, "&Linearity function");
    Cmd(m, kDisplacement, "Loudspeaker dis&placement/distortion");
    return m;
}

wxMenu* OverlayMenu() {
    auto* m = new wxMenu;
    Cmd(m, kOverlaySet, "&Set as overlay\tCtrl+A");
    Cmd(m, kOverlayDeleteAll, "&Delete all");
    Cmd(m, kOverlayDeleteLast, "Delete las&t");
    Cmd(m, kOverlayLoad, "&Load");
    m->AppendSeparator();
    Cmd(m, kManageOverlays, "&Manage overlays\tCtrl+M");
    return m;
}

wxMenu* SetupMenu() {
    auto* m = new wxMenu;
    Cmd(m, kAudioDevices, "&Audio devices", wxITEM_CHECK);
    Cmd(m, kCalibrate, "&Calibrate devices");
    Cmd(m, kMeasurementSetup, "&Measurements");
    Cmd(m, kFrCompensation, "&FR compensation", wxITEM_CHECK);
    Cmd(m, kGraphSetup, "&Graph");
    m->AppendSeparator();
    Cmd(m, kCsvFormat, "C&SV format");
    return m;
}

wxMenu* HelpMenu() {
    auto* m = new wxMenu;
    m->Append(wxID_HELP, wxS("&User manual"));
    m->Append(wxID_ABOUT, wxS("&About Korvo..."));
    return m;
}

// A tooltip row. One of command and id is non-zero in each row, and ToolId() picks it. The rows
// serve a search by id; the order of the buttons comes from KorvoToolbarButtons().
struct Tool {
    int command;  // 0: a toolkit id of its own (Open, Save)
    int id;
    const char* tip;
};

const Tool kTools[] = {
    {0, wxID_OPEN, "Open"},
    {0, wxID_SAVE, "Save"},
    {kEditCopy, 0, "Copy"},
    {kBwBackground, 0, "B/W background"},
    {kThickPen, 0, "Thick pen"},
    {kRecordRun, 0, "Run"},
    {kRecordStop, 0, "Stop"},
    {kMeasurementSetup, 0, "Measurements setup"},
    {kAudioDevices, 0, "Audio devices"},
    {kFrCompensation, 0, "FR compensation"},
    {kTimeRecord, 0, "Time record"},
    {kViewMagnitude, 0, "Magnitude"},
    {kViewPhase, 0, "Phase"},
    {kViewMagnitudePhase, 0, "Magnitude+Phase"},
    {kViewMagnitudeDistortion, 0, "Magnitude+Distortion"},
    {kPercentageDistortion, 0, "Percentage distortions"},
};

// The Copy row {kEditCopy, 0} gives CommandId(57634), the Open row {0, wxID_OPEN} gives wxID_OPEN
// unchanged.
int ToolId(const Tool& t) { return t.command ? CommandId(t.command) : t.id; }

// A curve through the tile: a response that rises, peaks and falls.
void Response(wxDC& dc, int top) {
    // The curve is 6 / (1 + u²) pixels high with its peak at x = 12. For top = 4 it starts at y =
    // 12, is at 11 for x = 4 (u = -2, 1.2 rounds to 1), reaches 6 at x = 12 and is back at 11 for
    // x = 19.
    wxPoint last(3, top + 8);
    for (int x = 4; x <= 19; ++x) {
        const double u = (x - 12) / 4.0;
        const wxPoint p(x, top + 8 - int(std::lround(6.0 / (1.0 + u * u))));
        dc.DrawLine(last, p);
        last = p;
    }
}

// A sine over the tile's width.
void Sine(wxDC& dc, int mid, int amplitude, double rate) {
    // The phase counts from x = 3, so the line starts on mid. The rate is in radians per pixel:
    // 0.9 gives a period of about 7 pixels, and with mid 11 and amplitude 6 the point at x = 5 is
    // at y = 5, because y grows downwards.
    wxPoint last(3, mid);
    for (int x = 4; x <= 19; ++x) {
        const wxPoint p(x, mid - int(std::lround(amplitude * std::sin((x - 3) * rate))));
        dc.DrawLine(last, p);
        last = p;
    }
}

// Draws for a tile of 22 by 22 pixels. The pen and brush set at the top hold for each branch until
// it sets its own, so a colour change must come before the shapes it is meant for and after those
// that keep the ink.
void DrawGlyph(wxDC& dc, int id) {
    const wxColour ink(20, 70, 40);
    dc.SetPen(wxPen(ink, 2));
    // Outlines stay hollow and let the tile's colour through. Branches that need a filled shape
    // set a brush first.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    auto is = [id](int command) { return id == CommandId(command); };
    if (id == wxID_OPEN) {
        dc.DrawRectangle(3, 7, 15, 11);
        dc.DrawLine(6, 7, 9, 4);
        dc.DrawLine(9, 4, 14, 4);
    } else if (id == wxID_SAVE) {
        dc.DrawRoundedRectangle(3, 3, 16, 16, 2);
        dc.DrawLine(7, 3, 7, 8);
        dc.DrawLine(7, 8, 15, 8);
    } else if (is(kEditCopy)) {
        dc.DrawRectangle(3, 3, 10, 12);
        dc.DrawRectangle(9, 7, 10, 12);
    } else if (is(kBwBackground)) {
        dc.SetBrush(*wxBLACK_BRUSH);
        dc.DrawRectangle(3, 3, 16, 8);
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.DrawRectangle(3, 11, 16, 8);
    } else if (is(kThickPen)) {
        dc.SetPen(wxPen(ink, 5));
        dc.DrawLine(5, 17, 17, 5);
    } else if (is(kRecordRun)) {
        dc.SetBrush(wxBrush(wxColour(0, 160, 0)));
        const wxPoint play[] = {{6, 4}, {18, 11}, {6, 18}};
        dc.DrawPolygon(3, play);
    } else if (is(kRecordStop)) {
        dc.SetBrush(wxBrush(wxColour(200, 0, 0)));
        dc.DrawRectangle(5, 5, 12, 12);
    } else if (is(kMeasurementSetup)) {
        for (int y : {5, 11, 17}) dc.DrawLine(3, y, 19, y);
        for (auto [x, y] : {std::pair{7, 5}, std::pair{14, 11}, std::pair{10, 17}}) dc.DrawCircle(x, y, 2);
    } else if (is(kAudioDevices)) {
        const wxPoint speaker[] = {{3, 8}, {7, 8}, {12, 4}, {12, 18}, {7, 14}, {3, 14}};
        dc.DrawPolygon(6, speaker);
        // Both ends are about 4.5 pixels from the centre (13, 11). The toolkit draws arcs
        // counter-clockwise from the first point to the second, so this one bulges right, away
        // from the speaker; swapped ends would give the long way round, across it.
        dc.DrawArc(15, 15, 15, 7, 13, 11);
    } else if (is(kFrCompensation)) {
        dc.DrawCircle(8, 8, 5);
        dc.DrawLine(8, 13, 8, 19);
        dc.SetPen(wxPen(wxColour(180, 60, 0), 1));
        dc.DrawLine(12, 16, 19, 12);
    } else if (is(kTimeRecord)) {
        Sine(dc, 11, 6, 0.9);
    } else if (is(kViewPhase)) {
        dc.DrawLine(3, 5, 19, 17);
    } else if (is(kPercentageDistortion)) {
        dc.DrawCircle(6, 6, 2);
        dc.DrawCircle(16, 16, 2);
        dc.DrawLine(5, 18, 17, 4);
    } else {
        // Magnitude, with phase or with a distortion curve below it.
        Response(dc, 4);
        // The thin pen is set after Response(), so the magnitude curve keeps the thick ink. That
        // curve spans y 6 to 12; the phase line falls from 12 to 19 and the distortion ripple
        // stays within 16 to 18. An id with no branch of its own also ends here and shows the
        // magnitude curve alone.
        if (is(kViewMagnitudePhase)) {
            dc.SetPen(wxPen(wxColour(150, 150, 150), 1));
            dc.DrawLine(3, 12, 19, 19);
        } else if (is(kViewMagnitudeDistortion)) {
            dc.SetPen(wxPen(wxColour(190, 0, 0), 1));
            Sine(dc, 17, 1, 1.4);
        }
    }
}

}  // namespace

// A new bar on each call, owned by the caller until a frame takes it with SetMenuBar().
wxMenuBar* KorvoMakeMenuBar() {
    auto* bar = new wxMenuBar;
    bar->Append(FileMenu(), wxS("&File"));
    bar->Append(EditMenu(), wxS("&Edit"));
    bar->Append(ViewMenu(), wxS("&View"));
    bar->Append(RecordMenu(), wxS("&Record"));
    bar->Append(OverlayMenu(), wxS("&Overlay"));
    bar->Append(SetupMenu(), wxS("&Setup"));
    bar->Append(HelpMenu(), wxS("&Help"));
    return bar;
}

// Ctrl+P for kCopyWindow is in this table alone: no menu above has an item for that command.
wxAcceleratorTable KorvoAcceleratorTable() {
    wxAcceleratorEntry entries[] = {
        {wxACCEL_CTRL, 'N', wxID_NEW},
        {wxACCEL_CTRL, 'O', wxID_OPEN},
        {wxACCEL_CTRL, 'S', wxID_SAVE},
        {wxACCEL_CTRL, 'Z', CommandId(kEditUndo)},
        {wxACCEL_CTRL, 'C', CommandId(kEditCopy)},
        {wxACCEL_CTRL, 'B', CommandId(kBwBackground)},
        {wxACCEL_CTRL, 'A', CommandId(kOverlaySet)},
        {wxACCEL_CTRL, 'M', CommandId(kManageOverlays)},
        {wxACCEL_CTRL, 'P', CommandId(kCopyWindow)},
        {wxACCEL_NORMAL, WXK_ESCAPE, CommandId(kRecordStop)},
    };
    // The table takes its own copy of the entries, so the local array may go when the function
    // returns.
    return wxAcceleratorTable(int(std::size(entries)), entries);
}

const std::vector<int>& KorvoToolbarButtons() {
    // Filled on the first call and kept for the life of the program, so the returned reference
    // stays valid. A 0 is a separator and must not be looked up as a button.
    static const std::vector<int> buttons = [] {
        const int order[] = {wxID_OPEN, wxID_SAVE, 0, CommandId(kEditCopy), CommandId(kBwBackground),
                             CommandId(kThickPen), 0, CommandId(kRecordRun), CommandId(kRecordStop), 0,
                             CommandId(kMeasurementSetup), 0, CommandId(kAudioDevices), CommandId(kFrCompensation), 0,
                             CommandId(kTimeRecord), 0, CommandId(kViewMagnitude), CommandId(kViewPhase),
                             CommandId(kViewMagnitudePhase), CommandId(kViewMagnitudeDistortion), 0,
                             CommandId(kPercentageDistortion)};
        return std::vector<int>(std::begin(order), std::end(order));
    }();
    return buttons;
}

bool KorvoToolIsCheck(int id) {
    // These are the buttons whose menu items are wxITEM_CHECK. The two lists must agree, or a
    // command would show a state in one place and not in the other. The pressure units are check
    // items too but have no button.
    for (int c : {kBwBackground, kThickPen, kViewMagnitude, kViewPhase, kViewMagnitudePhase, kViewMagnitudeDistortion,
                  kAudioDevices, kFrCompensation})
        if (id == CommandId(c)) return true;
    return false;
}

// A linear search. An id without a row, a separator's 0 included, is meant to give an empty
// string, so the result is never null.
const char* KorvoToolTip(int id) {
    for (const Tool& t : kTools)
        if (ToolId(t) == id) return t.tip;
    return "";
}

// The id is captured by value and must be a toolkit id, because DrawGlyph() compares it with
// CommandId(...) and not with the raw number.
wxBitmap KorvoToolBitmap(int id) {
    return DrawToolPicture(22, wxColour(238, 240, 234), [id](wxDC& dc) { DrawGlyph(dc, id); });
}

wxIcon KorvoProgramIcon() {
    // A stepped sine over a response curve on a dark tile.
    return IconFromPicture(DrawToolPicture(32, wxColour(250, 250, 250), [](wxDC& dc) {
        dc.SetPen(wxPen(wxColour(60, 60, 60)));
        dc.SetBrush(wxBrush(wxColour(12, 16, 30)));
        dc.DrawRoundedRectangle(0, 0, 32, 32, 5);
        dc.SetPen(wxPen(wxColour(250, 200, 40), 2));
        int y = 24;
        // A staircase of treads 5 pixels wide, each 3 higher than the last: y is 24 at x = 3, 21
        // at x = 8 and so on to 9 at x = 28. The last tread gets no riser, since that would stand
        // at x = 33, outside the 32-pixel tile.
        for (int x = 3; x < 29; x += 5) {
            dc.DrawLine(x, y, x + 5, y);
            if (x + 5 < 29) dc.DrawLine(x + 5, y, x + 5, y - 3);
            y -= 3;
        }
        dc.SetPen(wxPen(wxColour(80, 220, 255), 1));
        wxPoint last(3, 12);
        for (int x = 4; x < 29; ++x) {
            // A sine around y = 12 that stays within 8 to 16. At x = 4, 4 · sin(2.8) is about 1.3,
            // which rounds to 1 and gives y = 11.
            const wxPoint p(x, 12 - int(std::lround(4.0 * std::sin(x * 0.7))));
            dc.DrawLine(last, p);
            last = p;
        }
    }));
}
