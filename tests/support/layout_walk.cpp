#include "tests/support/layout_walk.h"

#include <wx/anybutton.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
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

// Controls whose text or arrows are cut when they are smaller than they ask.
bool KeepsBestSize(const wxWindow& w) {
    return dynamic_cast<const wxStaticText*>(&w) || dynamic_cast<const wxAnyButton*>(&w) ||
           dynamic_cast<const wxCheckBox*>(&w) || dynamic_cast<const wxRadioButton*>(&w) ||
           dynamic_cast<const wxComboBox*>(&w) || dynamic_cast<const wxChoice*>(&w) ||
           dynamic_cast<const wxSpinCtrl*>(&w) || dynamic_cast<const wxSpinCtrlDouble*>(&w) ||
           dynamic_cast<const wxSpinButton*>(&w);
}

// A button needs the width of its exact fit (the toolkit's default width of a
// button is a floor for looks) and the height of its text with a little room.
wxSize BestSize(wxWindow& c) {
    auto* button = dynamic_cast<wxButton*>(&c);
    if (!button || button->GetLabel().empty()) return c.GetBestSize();
    int width = c.GetBestSize().x;
    if (!button->HasFlag(wxBU_EXACTFIT)) {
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

std::vector<wxWindow*> ShownControls(wxWindow& parent) {
    std::vector<wxWindow*> out;
    for (wxWindow* c : parent.GetChildren())
        if (c->IsShown() && !c->IsTopLevel() && !IsBar(*c)) out.push_back(c);
    return out;
}

bool Overlap(const wxWindow& a, const wxWindow& b) {
    const wxRect ra = a.GetRect(), rb = b.GetRect();
    if (ra.IsEmpty() || rb.IsEmpty() || !ra.Intersects(rb)) return false;
    if (dynamic_cast<const wxStaticBox*>(&a) && ra.Contains(rb)) return false;
    if (dynamic_cast<const wxStaticBox*>(&b) && rb.Contains(ra)) return false;
    return true;
}

void Walk(wxWindow& parent, const std::string& where, std::vector<std::string>& faults) {
    const std::vector<wxWindow*> controls = ShownControls(parent);
    const wxRect area(wxPoint(0, 0), parent.GetClientSize());
    const bool scrolled = dynamic_cast<wxScrollHelperBase*>(&parent) != nullptr;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const wxWindow& c = *controls[i];
        const wxRect r = c.GetRect();
        for (std::size_t j = i + 1; j < controls.size(); ++j)
            if (Overlap(c, *controls[j]))
                faults.push_back(where + ": " + Describe(c) + " at " + RectText(r) + " overlaps " +
                                 Describe(*controls[j]) + " at " + RectText(controls[j]->GetRect()));
        if (!scrolled && !r.IsEmpty() && !area.Contains(r))
            faults.push_back(where + ": " + Describe(c) + " at " + RectText(r) + " lies outside its parent's client area " +
                             SizeText(area.GetSize()));
        if (KeepsBestSize(c)) {
            const wxSize best = BestSize(*controls[i]);
            if (r.width < best.x || r.height < best.y)
                faults.push_back(where + ": " + Describe(c) + " is " + SizeText(r.GetSize()) + ", smaller than its best size " +
                                 SizeText(best));
        }
        if (IsContainer(c)) Walk(*controls[i], where, faults);
    }
}

void Resize(wxTopLevelWindow& window, const wxSize& size) {
    window.SetSize(size);
    Pump(80);
}

}  // namespace

std::vector<std::string> LayoutFaults(wxWindow& window, const std::string& where) {
    std::vector<std::string> faults;
    Walk(window, where, faults);
    return faults;
}

std::vector<std::string> LayoutFaultsAtSizes(wxTopLevelWindow& window, const std::string& where) {
    Pump(30);
    const wxSize initial = window.GetSize();
    std::vector<std::string> faults = LayoutFaults(window, where + " at " + SizeText(initial));
    auto add = [&faults](std::vector<std::string> more) { faults.insert(faults.end(), more.begin(), more.end()); };
    const wxSize min = window.GetMinSize();
    if (min.x > 0 && min.y > 0 && (min.x < initial.x || min.y < initial.y)) {
        Resize(window, min);
        add(LayoutFaults(window, where + " at its minimum " + SizeText(window.GetSize())));
    }
    if (window.HasFlag(wxRESIZE_BORDER)) {
        Resize(window, initial + wxSize(240, 160));
        add(LayoutFaults(window, where + " enlarged to " + SizeText(window.GetSize())));
    }
    if (window.GetSize() != initial) Resize(window, initial);
    return faults;
}

}  // namespace testgui
