/*
 * Drives a real CReportCtrl in a shown frame and checks its rows, state words, cell colours, check
 * boxes and in-place editing. The fixture builds a list of six rows and three columns inside an
 * Owner panel, which collects the messages the control posts to its parent. Tests act through the
 * control's own calls or through simulated mouse and key input, then compare the row contents and
 * the number of collected messages. That number grows through a test, so the later checks in it
 * depend on the earlier steps.
 */
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>

#include "shell/ui/report_ctrl.h"
#include "tests/support/gui_harness.h"

namespace {

// One message as it arrived. For a check box click w is the row and l the mouse event type; for a
// committed edit w is the row and l the column.
struct Note {
    unsigned msg;
    std::uintptr_t w;
    std::intptr_t l;
};

class Owner : public wxPanel {
public:
    explicit Owner(wxWindow* parent) : wxPanel(parent) {
        // Posted messages are delivered by the event loop, so a note appears only once events have
        // been processed.
        Bind(plat::EVT_POSTED_MESSAGE, [this](plat::PostedMessageEvent& e) {
            notes.push_back({e.GetMessage(), e.GetWParam(), e.GetLParam()});
        });
    }
    std::vector<Note> notes;
};

class ReportFixture : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, wxS("report"), wxDefaultPosition, wxSize(500, 400));
        owner = new Owner(frame);
        list = new CReportCtrl(owner, wxID_ANY, wxPoint(0, 0), wxSize(420, 300));
        // With sorting off the rows keep their insertion order, which the index checks in the
        // tests rely on.
        list->SetSortable(false);
        list->InsertColumn(0, "Name", wxLIST_FORMAT_LEFT, 140);
        list->InsertColumn(1, "Value", wxLIST_FORMAT_RIGHT, 120);
        list->InsertColumn(2, "Unit", wxLIST_FORMAT_CENTRE, 100);
        for (int i = 0; i < 6; ++i) {
            ASSERT_EQ(list->InsertItem(i, "row" + std::to_string(i)), i);
            list->SetItemText(i, 1, std::to_string(i * 10));
            list->SetItemText(i, 2, "dB");
            // Each row carries 100 plus its first index, so a test can tell which row it is after
            // others have been deleted.
            list->SetItemData(i, 100u + i);
        }
        frame->Show();
        // Lets the pending show and size events run before a test asks for cell rectangles and
        // clicks on them.
        testgui::Pump(10);
    }
    void TearDown() override {
        // wxWidgets delays the deletion of a top-level window, so events are pumped once more to
        // finish it. The panel and the list are its descendants and go with it; they must not be
        // deleted separately.
        frame->Destroy();
        testgui::Pump();
    }
    wxPoint CellPoint(int row, int column) const {
        const wxRect r = list->GetCellRect(row, column);
        return wxPoint(r.x + r.width - 10, r.y + r.height / 2);
    }
    wxPoint BoxPoint(int row) const {
        const wxRect r = list->GetCheckBoxRect(row);
        return wxPoint(r.x + r.width / 2, r.y + r.height / 2);
    }
    void Mouse(wxEventType type, wxPoint at) {
        wxMouseEvent ev(type);
        ev.SetPosition(at);
        ev.SetEventObject(list->GetBody());
        // Calls the handlers directly and returns when they are done, without waiting for the
        // event loop.
        list->GetBody()->GetEventHandler()->ProcessEvent(ev);
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> v;
        for (int i = 0; i < list->GetItemCount(); ++i) v.push_back(list->GetItemText(i, 0));
        return v;
    }

    wxFrame* frame = nullptr;
    Owner* owner = nullptr;
    CReportCtrl* list = nullptr;
};

}  // namespace

TEST_F(ReportFixture, DeletesExactlyTheCheckedRowsWhenAdjacent) {
    // Rows 1, 2 and 3 lie next to each other on purpose. Deleting row 1 moves row 2 into its
    // place, and a forward loop that then steps on would miss it.
    for (int r : {1, 2, 3, 5}) list->SetItemCheck(r, true);
    EXPECT_EQ(list->CountItems(RC_ITEM_CHECKED), 4);
    // An empty state word matches no row, so nothing is deleted.
    EXPECT_EQ(list->DeleteItems(0), 0);
    EXPECT_EQ(list->DeleteItems(RC_ITEM_CHECKED), 4);
    EXPECT_EQ(Names(), (std::vector<std::string>{"row0", "row4"}));
    EXPECT_EQ(list->GetItemData(1), 104u);
    // Neither remaining row is checked, yet both go: RC_ITEM_ALL outweighs the other bits of the
    // filter.
    EXPECT_EQ(list->DeleteItems(RC_ITEM_ALL | RC_ITEM_CHECKED), 2);
    EXPECT_EQ(list->GetItemCount(), 0);
}

TEST_F(ReportFixture, StateWordsAndFilters) {
    // A state word that is read back names one side of each pair, so an unset state has its own
    // bit and is not just a missing one.
    EXPECT_EQ(list->GetItemStates(0), RC_ITEM_UNSELECTED | RC_ITEM_UNCHECKED | RC_ITEM_UNFOCUSED);
    // A word of 0 asks for no change and is refused, as is a row past the end.
    EXPECT_FALSE(list->SetItemStates(0, 0));
    EXPECT_FALSE(list->SetItemStates(9, RC_ITEM_SELECTED));
    EXPECT_TRUE(list->SetItemStates(2, RC_ITEM_SELECTED | RC_ITEM_CHECKED | RC_ITEM_FOCUSED));
    EXPECT_EQ(list->GetItemStates(2), RC_ITEM_SELECTED | RC_ITEM_CHECKED | RC_ITEM_FOCUSED);
    // The bits of a filter must hold together; only row 2 is both selected and checked.
    EXPECT_EQ(list->CountItems(RC_ITEM_SELECTED | RC_ITEM_CHECKED), 1);
    EXPECT_EQ(list->CountItems(RC_ITEM_ALL), 6);
    EXPECT_EQ(list->CountItems(0), 0);
    // The first argument picks the rows and the second gives their new state. Row 2 is already
    // checked and so not picked, which leaves five; with it, six rows match in the next check.
    EXPECT_EQ(list->SetAllItemStates(RC_ITEM_UNCHECKED, RC_ITEM_CHECKED | RC_ITEM_SELECTED), 5);
    EXPECT_EQ(list->CountItems(RC_ITEM_CHECKED | RC_ITEM_SELECTED), 6);
    EXPECT_EQ(list->SetAllItemStates(RC_ITEM_ALL, 0), 0);
    // Unselecting and unfocusing leaves the checks as they are, since only the states named in the
    // word change.
    EXPECT_EQ(list->SetAllItemStates(RC_ITEM_ALL, RC_ITEM_UNSELECTED | RC_ITEM_UNFOCUSED), 6);
    EXPECT_EQ(list->CountItems(RC_ITEM_UNFOCUSED | RC_ITEM_UNSELECTED), 6);

    // Deleting with "select next" selects the row after it.
    EXPECT_TRUE(list->DeleteItem(1, true));
    // The old row 1 is gone and row2 has moved up to index 1, which is where the selection must
    // be.
    EXPECT_EQ(list->GetItemText(1, 0), "row2");
    EXPECT_EQ(list->GetItemStates(1) & RC_ITEM_SELECTED, RC_ITEM_SELECTED);
    EXPECT_FALSE(list->DeleteItem(7));

    // Full row selection cannot be switched off; the call leaves it on, and so does changing the
    // grid lines below.
    list->SetFullRowSelect(false);
    EXPECT_TRUE(list->HasFullRowSelect());
    list->SetGridLines(true);
    EXPECT_TRUE(list->HasGridLines());
    list->SetGridLines(false);
    EXPECT_FALSE(list->HasGridLines());
    EXPECT_TRUE(list->HasFullRowSelect());
    EXPECT_EQ(list->GetColumnAlignment(0), kReportAlignLeft);
    EXPECT_EQ(list->GetColumnAlignment(1), kReportAlignRight);
    EXPECT_EQ(list->GetColumnAlignment(2), kReportAlignCentre);
    // A column that does not exist reports left alignment.
    EXPECT_EQ(list->GetColumnAlignment(7), kReportAlignLeft);
}

TEST_F(ReportFixture, CellColoursFollowTheirRows) {
    const ColorRef red = MakeColorRef(255, 0, 0), blue = MakeColorRef(0, 0, 255);
    const ColorRef sysText = list->GetItemTextColor(0, 0), sysBk = list->GetItemBkColor(0, 0);
    // One cell gets a background and, through column -1, the whole of row 3 gets a text colour, so
    // both ways of addressing are followed through the inserts and deletes.
    list->SetItemBkColor(2, 1, red, false);
    list->SetItemTextColor(3, -1, blue, false);
    // The new first row pushes the others down by one: the red cell moves from row 2 to 3 and the
    // blue row from 3 to 4.
    ASSERT_EQ(list->InsertItem(0, "new"), 0);
    EXPECT_EQ(list->GetItemBkColor(3, 1), red);
    EXPECT_EQ(list->GetItemBkColor(3, 0), sysBk);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(list->GetItemTextColor(4, c), blue);
    EXPECT_EQ(list->GetItemTextColor(0, 0), sysText);
    // Takes out the new row and then row1, which is at index 1 by that time. The red cell ends in
    // row 1 and the blue row in row 2.
    ASSERT_TRUE(list->DeleteItem(0));
    ASSERT_TRUE(list->DeleteItem(1));
    EXPECT_EQ(list->GetItemText(1, 0), "row2");
    EXPECT_EQ(list->GetItemBkColor(1, 1), red);
    EXPECT_EQ(list->GetItemTextColor(2, 2), blue);

    // A new column gets default colours in every row; the others move along.
    ASSERT_EQ(list->InsertColumn(1, "Colour", wxLIST_FORMAT_LEFT, 60), 1);
    EXPECT_EQ(list->GetItemBkColor(1, 1), sysBk);
    // Colour and text shift together: what was in column 1 is now in column 2.
    EXPECT_EQ(list->GetItemBkColor(1, 2), red);
    EXPECT_EQ(list->GetItemText(1, 2), "20");

    // Row -1: every row, with an immediate repaint; column -1: every column.
    const int paints = list->PaintCount();
    list->SetItemBkColor(-1, 1, red, true);
    for (int r = 0; r < list->GetItemCount(); ++r) EXPECT_EQ(list->GetItemBkColor(r, 1), red);
    // The paint count rises only when the window is really painted, which needs the event loop to
    // run, so the test waits for it.
    EXPECT_TRUE(testgui::PumpUntil([&] { return list->PaintCount() > paints; }));
    // The system colour value takes the blue away again and brings back the default in the four
    // columns there are now.
    list->SetItemTextColor(2, -1, kReportSystemColor, false);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(list->GetItemTextColor(2, c), sysText);
    list->SetItemCheck(1, true);
    list->SetItemStates(3, RC_ITEM_SELECTED);
    testgui::Pump(20);
    testgui::SavePng(testgui::CaptureClient(list), "report_list");
}

TEST_F(ReportFixture, CheckBoxClicksNotifyAndSelectOnlyThatRow) {
    // Two other rows are selected first, so the count of 1 after the click shows that it cleared
    // both.
    list->SetItemStates(0, RC_ITEM_SELECTED);
    list->SetItemStates(4, RC_ITEM_SELECTED);
    testgui::Click(list->GetBody(), BoxPoint(2));
    ASSERT_EQ(owner->notes.size(), 1u);
    EXPECT_EQ(owner->notes[0].msg, UM_REPORT_CHECKBOX);
    EXPECT_EQ(owner->notes[0].w, 2u);
    EXPECT_EQ(owner->notes[0].l, static_cast<std::intptr_t>(wxEVT_LEFT_DOWN));
    EXPECT_TRUE(list->GetItemCheck(2));
    EXPECT_EQ(list->CountItems(RC_ITEM_SELECTED), 1);
    EXPECT_EQ(list->GetItemStates(2) & (RC_ITEM_SELECTED | RC_ITEM_FOCUSED), RC_ITEM_SELECTED | RC_ITEM_FOCUSED);

    // The text of an unselected row: selected, nothing sent.
    testgui::Click(list->GetBody(), CellPoint(4, 1));
    EXPECT_EQ(owner->notes.size(), 1u);
    EXPECT_EQ(list->GetItemStates(4) & RC_ITEM_SELECTED, RC_ITEM_SELECTED);
    EXPECT_EQ(list->CountItems(RC_ITEM_SELECTED), 1);

    // Right clicks never toggle; the space bar is swallowed.
    Mouse(wxEVT_RIGHT_DOWN, BoxPoint(3));
    testgui::KeyDown(list->GetBody(), WXK_SPACE);
    // Row 3 was clicked with the right button and row 4 was selected before it; both boxes are
    // checked, so it does not matter which of the rows the space bar was aimed at.
    EXPECT_FALSE(list->GetItemCheck(3));
    EXPECT_FALSE(list->GetItemCheck(4));
    EXPECT_EQ(owner->notes.size(), 1u);

    // Without check boxes a click there is a plain selection.
    list->SetCheckboxStyle(0);
    testgui::Click(list->GetBody(), CellPoint(5, 0));
    EXPECT_EQ(owner->notes.size(), 1u);
}

TEST_F(ReportFixture, EditProtocol) {
    list->SetEditable(true);
    // First click selects, second click on a cell of the selected row edits it.
    testgui::Click(list->GetBody(), CellPoint(1, 1));
    // Row 1 was not selected before this click, so the click only selects it.
    EXPECT_FALSE(list->IsEditing());
    testgui::Click(list->GetBody(), CellPoint(1, 1));
    ASSERT_TRUE(list->IsEditing());
    EXPECT_EQ(list->GetEditRow(), 1);
    EXPECT_EQ(list->GetEditColumn(), 1);
    EXPECT_EQ(list->GetEditor()->GetValue(), wxS("10"));

    // A click while editing commits and opens nothing.
    list->GetEditor()->ChangeValue(wxS("11"));
    // This is another cell of the selected row, where a click would open an edit if none were
    // open. Here it is used up by closing the first one.
    testgui::Click(list->GetBody(), CellPoint(1, 2));
    EXPECT_FALSE(list->IsEditing());
    ASSERT_EQ(owner->notes.size(), 1u);
    EXPECT_EQ(owner->notes[0].msg, UM_REPORT_EDIT_COMMITTED);
    EXPECT_EQ(owner->notes[0].w, 1u);
    EXPECT_EQ(owner->notes[0].l, 1);
    EXPECT_EQ(list->GetItemText(1, 1), "11");

    // Unchanged text sends nothing; Esc never sends.
    ASSERT_TRUE(list->StartEdit(2, 1));
    // Ending with commit still returns false, because the text is the same as in the cell.
    EXPECT_FALSE(list->EndEdit(true));
    ASSERT_TRUE(list->StartEdit(2, 1));
    list->GetEditor()->ChangeValue(wxS("changed"));
    testgui::KeyDown(list->GetEditor(), WXK_ESCAPE);
    EXPECT_FALSE(list->IsEditing());
    EXPECT_EQ(list->GetItemText(2, 1), "20");
    EXPECT_EQ(owner->notes.size(), 1u);

    // Tab wraps from the last column to the first of the same row.
    ASSERT_TRUE(list->StartEdit(3, 2));
    // Column 2 is the last, so the editor goes to column 0 and the row stays 3. That edit is left
    // open, and the next StartEdit replaces it without a message because its text is unchanged.
    testgui::KeyDown(list->GetEditor(), WXK_TAB);
    EXPECT_EQ(list->GetEditRow(), 3);
    EXPECT_EQ(list->GetEditColumn(), 0);
    // Up in the first row is not taken; Down moves one row and commits.
    ASSERT_TRUE(list->StartEdit(0, 1));
    testgui::KeyDown(list->GetEditor(), WXK_UP);
    EXPECT_EQ(list->GetEditRow(), 0);
    list->GetEditor()->ChangeValue(wxS("x"));
    // Commits x to row 0, which sends the second message, and opens the same column one row down.
    testgui::KeyDown(list->GetEditor(), WXK_DOWN);
    EXPECT_EQ(list->GetEditRow(), 1);
    EXPECT_EQ(list->GetEditColumn(), 1);
    EXPECT_EQ(list->GetItemText(0, 1), "x");
    ASSERT_EQ(owner->notes.size(), 2u);
    list->GetEditor()->ChangeValue(wxS("y"));
    // Replaces the 11 committed earlier with y and sends the third message, this time without
    // opening another cell.
    testgui::KeyDown(list->GetEditor(), WXK_RETURN);
    EXPECT_FALSE(list->IsEditing());
    EXPECT_EQ(list->GetItemText(1, 1), "y");
    EXPECT_EQ(owner->notes.size(), 3u);

    // Refusals, and deleting the edited row cancels the edit.
    EXPECT_FALSE(list->StartEdit(9, 0));
    // The columns run from 0 to 2, so 3 is the first one refused.
    EXPECT_FALSE(list->StartEdit(0, 3));
    ASSERT_TRUE(list->StartEdit(4, 1));
    list->GetEditor()->ChangeValue(wxS("lost"));
    // The typed text has no row left to go to; the editor closes and the message count stays at
    // three.
    ASSERT_TRUE(list->DeleteItem(4));
    EXPECT_FALSE(list->IsEditing());
    EXPECT_EQ(owner->notes.size(), 3u);
    list->SetEditable(false);
    EXPECT_FALSE(list->StartEdit(0, 0));
}
