/*
 * Builds Tumo's menu bar, accelerator table, toolbar data and program icon with wxWidgets. Numbers
 * from tumo_id pass through CommandId before they reach the toolkit, while wxID_ constants go in
 * as they are. Menus, accelerators and toolbar use the same ids, so one handler can serve a
 * command whichever way it is given. The toolbar functions work as a set: the button list supplies
 * the ids, and check state, tooltip and picture are looked up by those ids. Apart from constant
 * tables, nothing is kept between calls.
 */
#include "res/tumo/tumo_resources.h"

#include <cmath>

#include <wx/dcmemory.h>

#include "res/tool_pictures.h"
#include "res/tumo/tumo_ids.h"
#include "shell/ui/command_ids.h"

using namespace tumo_id;

namespace {

// The text may hold an ampersand before its mnemonic letter and, after a tab, a shortcut that
// wxWidgets both shows and binds.
void Item(wxMenu* m, int id, const char* text, wxItemKind kind = wxITEM_NORMAL) {
    m->Append(id, wxString::FromUTF8(text), wxString(), kind);
}
// Takes tumo_id numbers only. A wxID_ constant is already a toolkit id and must go through Item,
// or CommandId would be applied to it as well.
void Command(wxMenu* m, int command, const char* text, wxItemKind kind = wxITEM_NORMAL) {
    Item(m, CommandId(command), text, kind);
}

wxMenu* FileMenu() {
    auto* m = new wxMenu;
    Item(m, wxID_NEW, "&New\tCtrl+N");
    Item(m, wxID_OPEN, "&Open...\tCtrl+O");
    Item(m, wxID_SAVE, "&Save\tCtrl+S");
    Item(m, wxID_SAVEAS, "Save &As...");
    m->AppendSeparator();
    Command(m, kFileInfo, "&Info");
    auto* exports = new wxMenu;
    Command(exports, kExportTxt, "Commented .&TXT file");
    Command(exports, kExportZma, "Plain .&ZMA file");
    Command(exports, kExportCsv, "&CSV file");
    // The parent menu takes ownership of the submenu here, so it is never deleted separately.
    m->AppendSubMenu(exports, wxS("&Export as ..."));
    m->AppendSeparator();
    // The label names no shortcut: Ctrl+P belongs to kCopyWindow in TumoAcceleratorTable, and a
    // second binding here would compete with it.
    Command(m, kFilePrint, "&Print...");
    Command(m, kFilePrintPreview, "Print Pre&view");
    Command(m, kPrintSetup, "P&rint Setup...");
    m->AppendSeparator();
    Item(m, wxID_EXIT, "E&xit");
    return m;
}

wxMenu* EditMenu() {
    auto* m = new wxMenu;
    Command(m, kEditCopy, "&Copy\tCtrl+C");
    m->AppendSeparator();
    Command(m, kBwBackground, "&B/W background color", wxITEM_CHECK);
    Command(m, kThickPen, "Use &thick pen", wxITEM_CHECK);
    Command(m, kColorsAndGrid, "Colors and &grid style");
    return m;
}

wxMenu* ViewMenu() {
    auto* m = new wxMenu;
    Command(m, kViewMagnitude, "&Magnitude", wxITEM_CHECK);
    Command(m, kViewMagnitudePhase, "Magnitude+&Phase", wxITEM_CHECK);
    m->AppendSeparator();
    Command(m, kFitGraph, "&Fit graph range");
    return m;
}

wxMenu* RecordMenu() {
    auto* m = new wxMenu;
    Command(m, kRecordStart, "&Start");
    Command(m, kRecordStop, "S&top");
    m->AppendSeparator();
    Command(m, kCalibrate, "&Calibrate", wxITEM_CHECK);
    return m;
}

wxMenu* OverlayMenu() {
    auto* m = new wxMenu;
    Command(m, kOverlaySet, "&Set as overlay");
    Command(m, kOverlayDelete, "&Delete");
    Command(m, kOverlayLoad, "&Load...");
    return m;
}

wxMenu* AnalyzeMenu() {
    auto* m = new wxMenu;
    Command(m, kTspAddedMass, "Loudspeaker parameters - &Added mass method");
    Command(m, kTspClosedBox, "Loudspeaker parameters - &Closed box method");
    m->AppendSeparator();
    Command(m, kRlcAtCursor, "&RLC impedance values at cursor position");
    return m;
}

wxMenu* SetupMenu() {
    auto* m = new wxMenu;
    Command(m, kAudioDevices, "&Audio devices");
    Command(m, kMeasurementSetup, "&Measurement");
    Command(m, kGeneratorSetup, "&Generator");
    Command(m, kGraphSetup, "G&raph");
    m->AppendSeparator();
    Command(m, kCsvFormat, "&CSV format");
    return m;
}

wxMenu* HelpMenu() {
    auto* m = new wxMenu;
    Command(m, kHelpManual, "&User manual");
    m->Append(wxID_ABOUT, wxS("&About Tumo..."));
    return m;
}

struct Tool {
    int id;
    const char* tip;
};

// Each button of TumoToolbarButtons needs a row here, or its tooltip is empty. The order of the
// rows is free, since TumoToolTip searches by id.
const Tool kTools[] = {
    {wxID_OPEN, "Open"},
    {wxID_SAVE, "Save"},
    {CommandId(kEditCopy), "Copy"},
    {CommandId(kBwBackground), "B/W background"},
    {CommandId(kThickPen), "Thick pen"},
    {CommandId(kRecordStart), "Start"},
    {CommandId(kRecordStop), "Stop"},
    {CommandId(kCalibrate), "Calibrate"},
    {CommandId(kMeasurementSetup), "Measurement setup"},
    {CommandId(kGeneratorSetup), "Generator"},
    {CommandId(kViewMagnitude), "Magnitude"},
    {CommandId(kViewMagnitudePhase), "Magnitude+Phase"},
};

// A small picture per tool, drawn with lines on a light tile.
void DrawGlyph(wxDC& dc, int id) {
    // Coordinates are fixed for the 22-pixel tile of TumoToolBitmap. This pen and the transparent
    // brush are the defaults; a branch that needs a filled shape or another line sets its own and
    // restores nothing, because the DC serves one picture. An id that matches no branch gets the
    // magnitude curve of the final else.
    const wxPen ink(wxColour(30, 50, 110), 2);
    dc.SetPen(ink);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    if (id == wxID_OPEN) {
        dc.DrawRectangle(4, 8, 14, 9);
        dc.DrawLine(4, 8, 8, 5);
        dc.DrawLine(8, 5, 12, 5);
    } else if (id == wxID_SAVE) {
        dc.DrawRectangle(4, 4, 14, 14);
        dc.DrawRectangle(7, 4, 8, 5);
    } else if (id == CommandId(kEditCopy)) {
        dc.DrawRectangle(4, 4, 9, 11);
        dc.DrawRectangle(9, 8, 9, 11);
    } else if (id == CommandId(kBwBackground)) {
        dc.SetBrush(*wxBLACK_BRUSH);
        dc.DrawRectangle(4, 4, 7, 14);
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.DrawRectangle(11, 4, 7, 14);
    } else if (id == CommandId(kThickPen)) {
        dc.SetPen(wxPen(wxColour(30, 50, 110), 4));
        dc.DrawLine(5, 16, 17, 6);
    } else if (id == CommandId(kRecordStart)) {
        dc.SetBrush(wxBrush(wxColour(0, 150, 0)));
        const wxPoint play[] = {{6, 4}, {17, 11}, {6, 18}};
        dc.DrawPolygon(3, play);
    } else if (id == CommandId(kRecordStop)) {
        dc.SetBrush(wxBrush(wxColour(190, 0, 0)));
        dc.DrawRectangle(6, 6, 10, 10);
    } else if (id == CommandId(kCalibrate)) {
        dc.DrawCircle(11, 11, 7);
        dc.DrawLine(11, 11, 15, 6);
    } else if (id == CommandId(kMeasurementSetup)) {
        for (int y : {6, 11, 16}) dc.DrawLine(4, y, 18, y);
    } else if (id == CommandId(kGeneratorSetup)) {
        wxPoint last(3, 11);
        for (int x = 4; x <= 19; ++x) {
            // A sine of amplitude 5 around y = 11, subtracted because y grows downwards. At x = 4,
            // 5 * sin(0.8) = 3.59 rounds to 4, so y = 7. The 16 steps of 0.8 radians make about
            // two periods.
            const wxPoint p(x, 11 - int(std::lround(5 * std::sin((x - 3) * 0.8))));
            dc.DrawLine(last, p);
            last = p;
        }
    } else {
        // Magnitude, and magnitude with phase: a resonance peak, with a second trace.
        const wxPoint peak[] = {{3, 16}, {8, 15}, {11, 5}, {14, 14}, {19, 12}};
        dc.DrawLines(5, peak);
        if (id == CommandId(kViewMagnitudePhase)) {
            dc.SetPen(wxPen(wxColour(150, 150, 150), 1));
            dc.DrawLine(3, 9, 10, 9);
            dc.DrawLine(10, 9, 13, 18);
            dc.DrawLine(13, 18, 19, 17);
        }
    }
}

}  // namespace

// Builds a new bar on every call. Append hands each menu to the bar; the bar itself belongs to the
// caller until a frame takes it over.
wxMenuBar* TumoMakeMenuBar() {
    auto* bar = new wxMenuBar;
    bar->Append(FileMenu(), wxS("&File"));
    bar->Append(EditMenu(), wxS("&Edit"));
    bar->Append(ViewMenu(), wxS("&View"));
    bar->Append(RecordMenu(), wxS("&Record"));
    bar->Append(OverlayMenu(), wxS("&Overlay"));
    bar->Append(AnalyzeMenu(), wxS("&Analyze"));
    bar->Append(SetupMenu(), wxS("&Setup"));
    bar->Append(HelpMenu(), wxS("&Help"));
    return bar;
}

// Ctrl+N, O, S and C repeat the shortcuts in the menu labels, so a change in one place needs the
// same change in the other. The menus above have no item for kCopyWindow, which leaves Ctrl+P as
// its entry. The array can be local because the table does not refer to it after construction.
wxAcceleratorTable TumoAcceleratorTable() {
    wxAcceleratorEntry entries[] = {
        {wxACCEL_CTRL, 'N', wxID_NEW},
        {wxACCEL_CTRL, 'O', wxID_OPEN},
        {wxACCEL_CTRL, 'S', wxID_SAVE},
        {wxACCEL_CTRL, 'C', CommandId(kEditCopy)},
        {wxACCEL_CTRL, 'P', CommandId(kCopyWindow)},
    };
    return wxAcceleratorTable(int(std::size(entries)), entries);
}

const std::vector<int>& TumoToolbarButtons() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // The zeros are not ids: TumoToolBitmap(0) would draw the magnitude curve.
    static const std::vector<int> buttons = {
        wxID_OPEN, wxID_SAVE, 0, CommandId(kEditCopy), CommandId(kBwBackground), CommandId(kThickPen), 0,
        CommandId(kRecordStart), CommandId(kRecordStop), CommandId(kCalibrate), 0, CommandId(kMeasurementSetup),
        CommandId(kGeneratorSetup), 0, CommandId(kViewMagnitude), CommandId(kViewMagnitudePhase)};
    return buttons;
}

// Calibrate counts as a plain button here, although its menu item is checkable.
bool TumoToolIsCheck(int id) {
    for (int c : {kBwBackground, kThickPen, kViewMagnitude, kViewMagnitudePhase})
        if (id == CommandId(c)) return true;
    return false;
}

// Returns a string literal that the caller must not free; an unknown id gives an empty string, not
// null.
const char* TumoToolTip(int id) {
    for (const Tool& t : kTools)
        if (t.id == id) return t.tip;
    return "";
}

wxBitmap TumoToolBitmap(int id) {
    // The size must match DrawGlyph's coordinates, as nothing is scaled.
    return DrawToolPicture(22, wxColour(240, 240, 236), [id](wxDC& dc) { DrawGlyph(dc, id); });
}

wxIcon TumoProgramIcon() {
    // An impedance curve with its resonance peak on a dark tile.
    return IconFromPicture(DrawToolPicture(32, wxColour(250, 250, 250), [](wxDC& dc) {
        dc.SetPen(wxPen(wxColour(60, 60, 60)));
        dc.SetBrush(wxBrush(wxColour(10, 10, 10)));
        dc.DrawRoundedRectangle(0, 0, 32, 32, 5);
        dc.SetPen(wxPen(wxColour(0, 230, 0), 2));
        wxPoint last(3, 24);
        for (int x = 4; x < 30; ++x) {
            const double u = (x - 11) / 3.0;
            // A bell-shaped peak 16 pixels high at x = 11, where u = 0 and y = 24 - 16 = 8; at x =
            // 4, u * u = 5.44 and y = 24 - 2 = 22. Right of x = 20 the curve climbs one pixel
            // every two columns, so x = 29 gives y = 24 - 0 - 4 = 20.
            const int y = 24 - int(16.0 / (1.0 + u * u)) - (x > 20 ? (x - 20) / 2 : 0);
            dc.DrawLine(last, wxPoint(x, y));
            last = wxPoint(x, y);
        }
    }));
}
