// Report list of the overlay managers: one check box per row, a text and a
// background colour per cell, in-place editing of cell texts, row states for
// selecting, checking and counting rows in bulk, and two notifications to the
// parent window. Rows keep the order in which they were inserted (no sorting).
//
// Notifications are sent, not queued: the parent receives a
// plat::PostedMessageEvent (event type plat::EVT_POSTED_MESSAGE, id = message
// number) synchronously on its own event handler, so it binds them exactly as
// it binds posted messages:
//   Bind(plat::EVT_POSTED_MESSAGE, &Dlg::OnCheck, this, UM_REPORT_CHECKBOX);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <wx/headerctrl.h>
#include <wx/listbase.h>
#include <wx/scrolwin.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include "platform/messages.h"
#include "shell/ui/graph_style.h"

// A mouse click changed a row's check box: wParam row, lParam the click's
// wx event type (wxEVT_LEFT_DOWN, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, ...).
inline constexpr unsigned UM_REPORT_CHECKBOX = 0xA710;
// An in-place edit was committed with a changed text: wParam row, lParam column.
inline constexpr unsigned UM_REPORT_EDIT_COMMITTED = 0xA712;

// Row state word; bits combine. As a filter, any value with bit 0x01 means
// every row and 0 no row; any other value the rows having all of its bits.
enum ReportItemState : int {
    RC_ITEM_ALL = 0x01,
    RC_ITEM_SELECTED = 0x02,
    RC_ITEM_UNSELECTED = 0x04,
    RC_ITEM_CHECKED = 0x08,
    RC_ITEM_UNCHECKED = 0x10,
    RC_ITEM_FOCUSED = 0x20,
    RC_ITEM_UNFOCUSED = 0x40,
};

// Colour argument standing for the desktop's window-text (text) or window
// (background) colour of the moment.
inline constexpr ColorRef kReportSystemColor = 0xFFFFFFFFu;

// Column alignment as the list and the editor use it.
enum ReportAlign { kReportAlignLeft = 0, kReportAlignCentre = 1, kReportAlignRight = 2 };

// The per-row record: the caller's value and one text and one background colour per column.
struct ReportItemRecord {
    std::uint32_t data = 0;
    std::vector<ColorRef> textColors;
    std::vector<ColorRef> bkColors;
};

class CReportCtrl : public wxWindow {
public:
    // Creates the control; with the default size it takes the parent's client area.
    CReportCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);
    ~CReportCtrl() override;

    // Styles. Full-row selection is always on.
    void SetGridLines(bool on);
    bool HasGridLines() const { return gridLines_; }
    void SetFullRowSelect(bool on);
    bool HasFullRowSelect() const { return true; }
    void SetCheckboxStyle(int style);  // 0 no check boxes, 1 one per row
    int GetCheckboxStyle() const { return checkboxStyle_; }
    // Clickable column headers; the rows are never reordered either way.
    void SetSortable(bool on);
    bool IsSortable() const { return sortable_; }
    void SetEditable(bool on);
    bool IsEditable() const { return editable_; }

    // Columns. format: wxLIST_FORMAT_LEFT, _RIGHT or _CENTRE. Returns the index or -1.
    int InsertColumn(int index, const std::string& heading, int format = wxLIST_FORMAT_LEFT, int width = 80,
                     int subItem = -1);
    int GetColumnCount() const { return static_cast<int>(columns_.size()); }
    int GetColumnAlignment(int column) const;  // ReportAlign; 0 for a bad column
    int GetColumnWidth(int column) const;

    // Rows. Out-of-range rows and columns are refused (-1, false, empty).
    int InsertItem(int index, const std::string& text);
    int GetItemCount() const { return static_cast<int>(rows_.size()); }
    std::string GetItemText(int row, int column) const;
    bool SetItemText(int row, int column, const std::string& text);
    bool SetItemData(int row, std::uint32_t value);
    std::uint32_t GetItemData(int row) const;
    const ReportItemRecord* GetItemRecord(int row) const;
    bool DeleteItem(int row, bool selectNext = false);
    int DeleteItems(int filter);
    bool DeleteAllItems() { return DeleteItems(RC_ITEM_ALL) >= 0; }

    // States.
    int GetItemStates(int row) const;
    bool SetItemStates(int row, int states);
    int SetAllItemStates(int filter, int states);
    int CountItems(int filter) const;
    bool SetItemCheck(int row, bool checked);
    bool GetItemCheck(int row) const;
    bool EnsureVisible(int row);

    // Colours; a row outside the rows means every row, a column outside the
    // columns every column of those rows.
    void SetItemTextColor(int row, int column, ColorRef color = kReportSystemColor, bool redraw = true);
    void SetItemBkColor(int row, int column, ColorRef color = kReportSystemColor, bool redraw = true);
    ColorRef GetItemTextColor(int row, int column) const;
    ColorRef GetItemBkColor(int row, int column) const;

    // In-place editing.
    bool StartEdit(int row, int column);
    bool EndEdit(bool commit);
    bool IsEditing() const;
    int GetEditRow() const { return editRow_; }
    int GetEditColumn() const { return editColumn_; }
    wxTextCtrl* GetEditor() const { return editor_; }

    // The window that shows the rows (receives the mouse and keys), and
    // geometry in its client coordinates.
    wxWindow* GetBody() const { return body_; }
    wxRect GetCellRect(int row, int column) const;
    wxRect GetCheckBoxRect(int row) const;
    // Row and column under a body client point; -1 when none.
    void HitTest(const wxPoint& pt, int& row, int& column, bool& onCheckBox) const;

    // Counts repaints of the rows (tests).
    int PaintCount() const { return paintCount_; }

private:
    struct Column {
        std::string heading;
        int align = kReportAlignLeft;
        int width = 80;
    };
    struct Row {
        std::vector<std::string> texts;
        bool checked = false;
        bool selected = false;
        ReportItemRecord record;
    };
    class Body;
    friend class Body;

    bool ValidRow(int row) const { return row >= 0 && row < GetItemCount(); }
    bool ValidColumn(int column) const { return column >= 0 && column < GetColumnCount(); }
    bool Matches(int row, int filter) const;
    void RemoveRow(int row);
    void SelectOnly(int row);
    void SetColor(bool text, int row, int column, ColorRef color, bool redraw);
    void Send(unsigned msg, std::uintptr_t w, std::intptr_t l);
    void UpdateLayout();
    void RebuildHeader();
    void RedrawAll();
    int RowHeight() const { return rowHeight_; }
    int CheckBoxWidth() const;
    void OnSize(wxSizeEvent&);
    void OnMouse(wxMouseEvent& e);
    void OnKeyDown(wxKeyEvent& e);
    void OnHeaderResize(wxHeaderCtrlEvent& e);
    void Paint(wxDC& dc);

    wxHeaderCtrlSimple* header_ = nullptr;
    wxScrolledCanvas* body_ = nullptr;
    wxTextCtrl* editor_ = nullptr;
    std::vector<Column> columns_;
    std::vector<Row> rows_;
    int focused_ = -1;
    int anchor_ = -1;
    bool editable_ = false;
    int editRow_ = -1, editColumn_ = -1;
    int checkboxStyle_ = 1;
    int editorAlign_ = kReportAlignLeft;
    bool gridLines_ = false;
    bool sortable_ = false;
    int rowHeight_ = 20;
    int headerX_ = 0;
    int paintCount_ = 0;
};
