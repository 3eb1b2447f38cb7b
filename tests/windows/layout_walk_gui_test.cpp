// The layout walk (tests/support/layout_walk.h) finds each kind of fault it
// checks when one is planted in a small dialog of the test's own, names the
// control, and finds none in a dialog laid out whole by its sizers (a static
// box round its controls, a book whose page fits).
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/grid.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "tests/support/gui_harness.h"
#include "tests/support/layout_walk.h"

namespace {

// A static box with a label and a list, a book whose one page holds a label
// and a list, and OK, each laid out by its sizer, the dialog fitted round them.
void WholeSheet(wxDialog& d) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, &d, wxS("Generator"));
    box->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, wxS("Sampling rate (Hz)")), 0, wxALL, 3);
    auto* rates = new wxChoice(box->GetStaticBox(), wxID_ANY);
    rates->Append(wxS("48000"));
    box->Add(rates, 0, wxALL, 3);
    top->Add(box, 0, wxEXPAND | wxALL, 7);
    auto* book = new wxNotebook(&d, wxID_ANY);
    auto* page = new wxPanel(book, wxID_ANY);
    auto* rows = new wxBoxSizer(wxVERTICAL);
    rows->Add(new wxStaticText(page, wxID_ANY, wxS("Noise spectrum")), 0, wxALL, 5);
    auto* spectrum = new wxChoice(page, wxID_ANY);
    spectrum->Append(wxS("White"));
    rows->Add(spectrum, 0, wxALL, 5);
    page->SetSizerAndFit(rows);
    book->AddPage(page, wxS("Noise"), true);
    top->Add(book, 1, wxEXPAND | wxALL, 7);
    top->Add(d.FindWindow(wxID_OK), 0, wxALIGN_RIGHT | wxALL, 7);
    d.SetSizerAndFit(top);
}

struct Planted {
    const char* what;
    std::function<void(wxDialog&)> plant;
    // Empty: no fault; else the one fault holds both texts (the control, what
    // is wrong with it).
    const char* control;
    const char* fault;
};

const Planted kPlanted[] = {
    {"a dialog laid out whole", WholeSheet, "", ""},
    {"a label narrower than its text",
     [](wxDialog& d) { new wxStaticText(&d, wxID_ANY, wxS("Sampling rate (Hz)"), wxPoint(10, 10), wxSize(40, -1)); },
     "\"Sampling rate (Hz)\"", "smaller than its best size"},
    {"a button narrower than its text",
     [](wxDialog& d) { new wxButton(&d, wxID_ANY, wxS("Octave smoothing"), wxPoint(10, 10), wxSize(50, -1)); },
     "\"Octave smoothing\"", "smaller than its best size"},
    {"two buttons over each other",
     [](wxDialog& d) {
         new wxButton(&d, wxID_ANY, wxS("Fit"), wxPoint(10, 10));
         new wxButton(&d, wxID_ANY, wxS("Set"), wxPoint(30, 20));
     },
     "\"Fit\"", "overlaps wxButton \"Set\""},
    {"a button past the dialog's edge",
     [](wxDialog& d) { new wxButton(&d, wxID_ANY, wxS("Default"), wxPoint(370, 10)); }, "\"Default\"",
     "lies outside its parent's client area"},
    {"a table column narrower than its text",
     [](wxDialog& d) {
         auto* table = new wxGrid(&d, wxID_ANY, wxPoint(10, 10), wxSize(280, 120));
         table->CreateGrid(2, 2);
         table->SetCellValue(0, 0, wxS("T60user(s)"));
         table->SetCellValue(1, 1, wxS("0.5"));
         table->SetColSize(0, 20);
     },
     "column 0 is 20 wide", "\"T60user(s)\" needs"},
    {"a button past its page's edge in a book",
     [](wxDialog& d) {
         auto* book = new wxNotebook(&d, wxID_ANY, wxPoint(5, 5), wxSize(300, 200));
         auto* page = new wxPanel(book, wxID_ANY);
         new wxButton(page, wxID_ANY, wxS("Record"), wxPoint(290, 10));
         book->AddPage(page, wxS("Noise"), true);
     },
     "\"Record\"", "lies outside its parent's client area"},
};

TEST(LayoutWalk, FindsEachPlantedFaultAndNoneInAWholeLayout) {
    for (const Planted& p : kPlanted) {
        SCOPED_TRACE(p.what);
        // OK in the corner: a dialog's only child would be stretched over it.
        auto* d = new wxDialog(nullptr, wxID_ANY, wxS("Planted"), wxDefaultPosition, wxSize(400, 300));
        new wxButton(d, wxID_OK, wxS("OK"), wxPoint(300, 250));
        p.plant(*d);
        d->Show();
        testgui::Pump(50);
        const std::vector<std::string> faults = testgui::LayoutFaultsAtSizes(*d, "fixture");
        if (*p.fault == '\0') {
            EXPECT_EQ(faults, std::vector<std::string>{});
        } else {
            EXPECT_EQ(faults.size(), 1u) << ::testing::PrintToString(faults);
            if (faults.size() == 1) {
                EXPECT_NE(faults[0].find(p.control), std::string::npos) << faults[0];
                EXPECT_NE(faults[0].find(p.fault), std::string::npos) << faults[0];
            }
        }
        d->Destroy();
        testgui::Pump(10);
    }
}

}  // namespace
