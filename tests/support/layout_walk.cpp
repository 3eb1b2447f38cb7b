/*
 * Measures the controls of a window and returns each layout fault as a line of text. Walk takes
 * the shown children of one parent, compares them with each other and with the parent's client
 * area, hands tables to CheckGrid, and calls itself for containers; faults are appended to one
 * vector passed down by reference. LayoutFaults does this once at the present size, while
 * LayoutFaultsAtSizes also resizes the window, pumps events so the new layout takes hold, and
 * measures again. The opening flag tells CheckGrid whether a table's columns must also be in view.
 */
#include "tests/support/layout_walk.h"

#include <algorithm>

#include <wx/anybutton.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/display.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/spinbutt.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/toplevel.h>

#include "tests/support/gui_harness.h"

namespace testgui {

namespace {

std::string SizeText(const wxSize& s) { return std::to_string(s.x) + " x " + std::to_string(s.y); }

std::string RectText(const wxRect& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + SizeText(r.GetSize()) + ")";
}

std::string Describe(const wxWindow& w) {
    const wxClassInfo* info = w.GetClassInfo();
    std::string text = info ? wxString(info->GetClassName()).utf8_string() : std::string("window");
    wxString label = w.GetLabel();
    if (label.empty()) label = w.GetName();
    return text + " \"" + label.utf8_string() + "\" (id " + std::to_string(w.GetId()) + ")";
}

// The programs' own compact arrow pair (shell/ui/arrow_spin.h), found by its
// class name so that a program without it links the walk all the same.
bool IsArrowSpin(const wxWindow& w) {
    // The lookup runs once per process and its result is kept. A null result makes the answer
    // false for every window.
    static const wxClassInfo* const info = wxClassInfo::FindClass(wxS("ArrowSpin"));
    return info && w.IsKindOf(info);
}

// Controls whose text or arrows are cut when they are smaller than they ask.
bool KeepsBestSize(const wxWindow& w) {
    return dynamic_cast<const wxStaticText*>(&w) || dynamic_cast<const wxAnyButton*>(&w) ||
           dynamic_cast<const wxCheckBox*>(&w) || dynamic_cast<const wxRadioButton*>(&w) ||
           dynamic_cast<const wxComboBox*>(&w) || dynamic_cast<const wxChoice*>(&w) ||
           dynamic_cast<const wxSpinCtrl*>(&w) || dynamic_cast<const wxSpinCtrlDouble*>(&w) ||
           dynamic_cast<const wxSpinButton*>(&w) || IsArrowSpin(w);
}

// A button needs the width of its exact fit (the toolkit's default width of a
// button is a floor for looks) and the height of its text with a little room.
wxSize BestSize(wxWindow& c) {
    auto* button = dynamic_cast<wxButton*>(&c);
    if (!button || button->GetLabel().empty()) return c.GetBestSize();
    int width = c.GetBestSize().x;
    if (!button->HasFlag(wxBU_EXACTFIT)) {
        // The exact fit is read from a second button with the same text and font, destroyed at
        // once. It is briefly a child of the same parent, which does not disturb Walk, because
        // that loops over a copied list of children.
        auto* fit = new wxButton(c.GetParent(), wxID_ANY, button->GetLabel(), wxPoint(-500, -500), wxDefaultSize,
                                 wxBU_EXACTFIT);
        fit->SetFont(button->GetFont());
        width = fit->GetBestSize().x;
        fit->Destroy();
    }
    return wxSize(width, c.GetTextExtent(wxControl::RemoveMnemonics(button->GetLabel())).y + 4);
}

bool IsContainer(const wxWindow& w) {
    return dynamic_cast<const wxPanel*>(&w) || dynamic_cast<const wxStaticBox*>(&w) ||
           dynamic_cast<const wxBookCtrlBase*>(&w);
}

// A frame's bars lie outside its client area by design.
bool IsBar(const wxWindow& w) {
    return dynamic_cast<const wxToolBar*>(&w) || dynamic_cast<const wxStatusBar*>(&w) ||
           dynamic_cast<const wxMenuBar*>(&w);
}

// Copies the direct children that count for layout. Hidden ones are left out with everything below
// them, and so are dialogs or frames owned by this window, which are placed on the screen and not
// inside it.
std::vector<wxWindow*> ShownControls(wxWindow& parent) {
    std::vector<wxWindow*> out;
    for (wxWindow* c : parent.GetChildren())
        if (c->IsShown() && !c->IsTopLevel() && !IsBar(*c)) out.push_back(c);
    return out;
}

// Siblings share one coordinate system, so their plain rectangles can be compared without
// PlaceInParent. Rectangles that merely touch do not intersect: x 0 to 9 beside x 10 to 19 passes.
// A static box is excused only when it holds the other control whole; a control that crosses its
// border is still a fault.
bool Overlap(const wxWindow& a, const wxWindow& b) {
    const wxRect ra = a.GetRect(), rb = b.GetRect();
    if (ra.IsEmpty() || rb.IsEmpty() || !ra.Intersects(rb)) return false;
    if (dynamic_cast<const wxStaticBox*>(&a) && ra.Contains(rb)) return false;
    if (dynamic_cast<const wxStaticBox*>(&b) && rb.Contains(ra)) return false;
    return true;
}

// A table's columns each as wide as their texts (the header and the first
// rows), and, when the window opens, all of them in view if the screen has
// room for them.
void CheckGrid(wxGrid& grid, const std::string& where, bool opening, std::vector<std::string>& faults) {
    // Rows past the first 200 are not measured, which bounds the time spent on a long table.
    const int rows = std::min(grid.GetNumberRows(), 200), cols = grid.GetNumberCols();
    int total = 0;
    for (int c = 0; c < cols; ++c) {
        const int width = grid.GetColSize(c);
        total += width;
        if (width <= 0) continue;
        wxString widest = grid.GetColLabelValue(c);
        const wxFont labelFont = grid.GetLabelFont();
        int need = 0, height = 0;
        grid.GetTextExtent(widest, &need, &height, nullptr, nullptr, &labelFont);
        for (int r = 0; r < rows; ++r) {
            const wxString text = grid.GetCellValue(r, c);
            const wxFont font = grid.GetCellFont(r, c);
            int w = 0, h = 0;
            grid.GetTextExtent(text, &w, &h, nullptr, nullptr, &font);
            if (w > need) {
                need = w;
                widest = text;
            }
        }
        // Two pixels are added to the widest text: a text of 40 needs a column of 42, and 41 is
        // reported.
        if (width < need + 2)
            faults.push_back(where + ": " + Describe(grid) + " column " + std::to_string(c) + " is " + std::to_string(width) +
                             " wide, \"" + widest.utf8_string() + "\" needs " + std::to_string(need + 2));
    }
    wxTopLevelWindow* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(&grid));
    if (!opening || !top || cols == 0) return;
    const int shown = grid.GetClientSize().x - grid.GetRowLabelSize();
    const int display = wxDisplay::GetFromWindow(top);
    const int screen = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea().width;
    // The width the columns could have if the window grew to fill the screen. With 500 shown, a
    // window of 800 and a screen of 1920, room is 1620: columns of 700 in total are a fault,
    // columns of 1700 are not, as they cannot all fit.
    const int room = shown + (screen - top->GetSize().x);
    if (shown < total && room >= total)
        faults.push_back(where + ": " + Describe(grid) + " shows " + std::to_string(shown) + " of its columns' " +
                         std::to_string(total) + " pixels in a window narrower than the screen");
}

// A control's place in its parent's client area. GTK's notebook has no window
// of its own, so the toolkit gives a book's pages their place in the book's
// parent: a page's place in its book is read from the screen.
wxRect PlaceInParent(const wxWindow& c, const wxWindow& parent) {
    wxRect r = c.GetRect();
    if (dynamic_cast<const wxBookCtrlBase*>(&parent))
        r.SetPosition(c.GetScreenPosition() - parent.GetScreenPosition());
    return r;
}

void Walk(wxWindow& parent, const std::string& where, bool opening, std::vector<std::string>& faults) {
    const std::vector<wxWindow*> controls = ShownControls(parent);
    const wxRect area(wxPoint(0, 0), parent.GetClientSize());
    const bool scrolled = dynamic_cast<wxScrollHelperBase*>(&parent) != nullptr;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const wxWindow& c = *controls[i];
        const wxRect r = PlaceInParent(c, parent);
        // Starting at i + 1 reports each overlapping pair once.
        for (std::size_t j = i + 1; j < controls.size(); ++j)
            if (Overlap(c, *controls[j]))
                faults.push_back(where + ": " + Describe(c) + " at " + RectText(r) + " overlaps " +
                                 Describe(*controls[j]) + " at " + RectText(PlaceInParent(*controls[j], parent)));
        // A scrolled parent may hold controls beyond its visible part, so it is exempt. Elsewhere
        // a control at x 250 with width 60 in an area 300 wide ends at 310 and is reported.
        if (!scrolled && !r.IsEmpty() && !area.Contains(r))
            faults.push_back(where + ": " + Describe(c) + " at " + RectText(r) + " lies outside its parent's client area " +
                             SizeText(area.GetSize()));
        if (KeepsBestSize(c)) {
            const wxSize best = BestSize(*controls[i]);
            if (r.width < best.x || r.height < best.y)
                faults.push_back(where + ": " + Describe(c) + " is " + SizeText(r.GetSize()) + ", smaller than its best size " +
                                 SizeText(best));
        }
        if (auto* grid = dynamic_cast<wxGrid*>(controls[i])) CheckGrid(*grid, where, opening, faults);
        if (IsContainer(c)) Walk(*controls[i], where, opening, faults);
    }
}

void Resize(wxTopLevelWindow& window, const wxSize& size) {
    window.SetSize(size);
    // Size events and the layout they start must be handled before anything is measured.
    Pump(80);
}

std::vector<std::string> FaultsAt(wxWindow& window, const std::string& where, bool opening) {
    std::vector<std::string> faults;
    Walk(window, where, opening, faults);
    return faults;
}

}  // namespace

std::vector<std::string> LayoutFaults(wxWindow& window, const std::string& where) {
    return FaultsAt(window, where, true);
}

std::vector<std::string> LayoutFaultsAtSizes(wxTopLevelWindow& window, const std::string& where) {
    Pump(30);
    const wxSize initial = window.GetSize();
    std::vector<std::string> faults = LayoutFaults(window, where + " at " + SizeText(initial));
    auto add = [&faults](std::vector<std::string> more) { faults.insert(faults.end(), more.begin(), more.end()); };
    const wxSize min = window.GetMinSize();
    // An unset minimum is -1 and skips this step, as does one that is not smaller in either
    // direction. The flag passed is false because a table need not show all its columns when the
    // window is at its smallest.
    if (min.x > 0 && min.y > 0 && (min.x < initial.x || min.y < initial.y)) {
        Resize(window, min);
        // The text reads the size back after the resize, so it names the size measured and not the
        // one asked for.
        add(FaultsAt(window, where + " at its minimum " + SizeText(window.GetSize()), false));
    }
    if (window.HasFlag(wxRESIZE_BORDER)) {
        Resize(window, initial + wxSize(240, 160));
        add(LayoutFaults(window, where + " enlarged to " + SizeText(window.GetSize())));
    }
    if (window.GetSize() != initial) Resize(window, initial);
    return faults;
}

}  // namespace testgui
