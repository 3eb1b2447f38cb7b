/*
 * A report list drawn by hand: a header control on top and a scrolled body that paints the rows
 * from two vectors, columns_ and rows_. Inserting, deleting and resizing end in UpdateLayout,
 * which recomputes the scroll area, while state and text changes just repaint the body. Mouse and
 * key events on the body change selection, focus, check marks and the in-place edit. One text
 * control serves the edits and sits inside the body over the edited cell. Row indices kept between
 * calls (focus, anchor, edited cell) must follow insertions and deletions, so the methods that
 * shift them end an open edit first.
 */
#include "shell/ui/report_ctrl.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/renderer.h>
#include <wx/settings.h>

namespace {

// The system colours are looked up at each call, so a row created later gets the desktop colours
// of that moment.
ColorRef SystemText() { return WxToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT)); }
ColorRef SystemWindow() { return WxToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)); }

// Any format other than centre or right falls back to left.
int AlignOfFormat(int format) {
    if (format == wxLIST_FORMAT_CENTRE) return kReportAlignCentre;
    if (format == wxLIST_FORMAT_RIGHT) return kReportAlignRight;
    return kReportAlignLeft;
}

wxAlignment HeaderAlign(int align) {
    return align == kReportAlignCentre ? wxALIGN_CENTRE : align == kReportAlignRight ? wxALIGN_RIGHT : wxALIGN_LEFT;
}

// Pixels left free at both the left and right of a cell's text.
constexpr int kTextMargin = 4;

}  // namespace

// The scrolled window that shows the rows.
class CReportCtrl::Body : public wxScrolledCanvas {
public:
    // The body is a child window of the control and keeps a plain pointer back to it.
    // wxWANTS_CHARS lets it receive keys such as Tab and Enter that dialog navigation would
    // otherwise take.
    explicit Body(CReportCtrl* owner)
        : wxScrolledCanvas(owner, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxHSCROLL | wxVSCROLL | wxWANTS_CHARS | wxBORDER_NONE),
          owner_(owner) {
        // wxAutoBufferedPaintDC requires this background style; the paint handler therefore has to
        // fill the whole visible area itself.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxAutoBufferedPaintDC dc(this);
            // Shifts the origin by the scroll position, so Paint can draw in list coordinates
            // where row r starts at r * rowHeight_.
            DoPrepareDC(dc);
            owner_->Paint(dc);
        });
    }

private:
    CReportCtrl* owner_;
};

CReportCtrl::CReportCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxWindow(parent, id, pos, size == wxDefaultSize && parent ? parent->GetClientSize() : size,
               wxBORDER_SUNKEN | wxTAB_TRAVERSAL) {
    header_ = new wxHeaderCtrlSimple(this, wxID_ANY);
    body_ = new Body(this);
    const int textH = body_->GetCharHeight();
    const wxSize cb = wxRendererNative::Get().GetCheckBoxSize(body_);
    // A row fits the taller of text and check box plus some air: text of 15 and a box of 13 give
    // max(21, 17) = 21 pixels.
    rowHeight_ = std::max(textH + 6, cb.y + 4);
    // One vertical scroll unit is exactly one row, so scrolling by lines keeps rows aligned with
    // the top edge.
    body_->SetScrollRate(8, rowHeight_);

    // Bound after header_ and body_ exist, because OnSize lays out both of them.
    Bind(wxEVT_SIZE, &CReportCtrl::OnSize, this);
    body_->Bind(wxEVT_LEFT_DOWN, &CReportCtrl::OnMouse, this);
    body_->Bind(wxEVT_LEFT_DCLICK, &CReportCtrl::OnMouse, this);
    body_->Bind(wxEVT_MIDDLE_DOWN, &CReportCtrl::OnMouse, this);
    body_->Bind(wxEVT_MIDDLE_DCLICK, &CReportCtrl::OnMouse, this);
    body_->Bind(wxEVT_RIGHT_DOWN, &CReportCtrl::OnMouse, this);
    body_->Bind(wxEVT_RIGHT_DCLICK, &CReportCtrl::OnMouse, this);
    body_->Bind(wxEVT_KEY_DOWN, &CReportCtrl::OnKeyDown, this);
    // Selected rows and the focus mark look different with and without the focus.
    body_->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) { RedrawAll(); e.Skip(); });
    body_->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) { RedrawAll(); e.Skip(); });
    header_->Bind(wxEVT_HEADER_RESIZING, &CReportCtrl::OnHeaderResize, this);
    header_->Bind(wxEVT_HEADER_END_RESIZE, &CReportCtrl::OnHeaderResize, this);
    // Skip lets the default scrolling go ahead, and the repaint is put off with CallAfter until
    // the new position is in force.
    body_->Bind(wxEVT_SCROLLWIN_THUMBTRACK, [this](wxScrollWinEvent& e) { e.Skip(); CallAfter([this] { RedrawAll(); }); });
    UpdateLayout();
}

CReportCtrl::~CReportCtrl() {
    // Rows and their records go with the vector; the editor is a child window.
    rows_.clear();
}

// ---- Styles --------------------------------------------------------------------

void CReportCtrl::SetGridLines(bool on) {
    gridLines_ = on;
    RedrawAll();
}

void CReportCtrl::SetFullRowSelect(bool) { RedrawAll(); }

void CReportCtrl::SetCheckboxStyle(int style) {
    checkboxStyle_ = style;
    // An open editor was placed beside the check box of the old style, so the edit is committed
    // and closed rather than left at the wrong offset.
    EndEdit(true);
    RedrawAll();
}

void CReportCtrl::SetSortable(bool on) {
    sortable_ = on;
    // Without columns there is nothing to rebuild; the flag is kept and applied when RebuildHeader
    // runs for the first column.
    if (columns_.empty()) return;
    RebuildHeader();
}

void CReportCtrl::SetEditable(bool on) {
    // The edit has to end while editable_ is still true: IsEditing tests that flag, so after
    // clearing it EndEdit would take the early way out and neither store the text nor hide the
    // editor.
    if (!on) EndEdit(true);
    editable_ = on;
}

// ---- Columns ---------------------------------------------------------------------

int CReportCtrl::InsertColumn(int index, const std::string& heading, int format, int width, int) {
    // Inserting shifts column indices, so an open edit is committed while its column number is
    // still right. This happens even when the index is then refused.
    EndEdit(true);
    if (index < 0) return -1;
    // An index past the end appends: 7 with three columns becomes 3.
    index = std::min(index, GetColumnCount());
    columns_.insert(columns_.begin() + index, Column{heading, AlignOfFormat(format), std::max(width, 0)});
    const ColorRef text = SystemText(), bk = SystemWindow();
    for (Row& r : rows_) {
        r.texts.insert(r.texts.begin() + std::min<std::size_t>(static_cast<std::size_t>(index), r.texts.size()), std::string());
        // Each row's colour vectors must stay exactly as long as columns_. Painting and the colour
        // methods index them by column without looking at their size.
        r.record.textColors.insert(r.record.textColors.begin() + index, text);
        r.record.bkColors.insert(r.record.bkColors.begin() + index, bk);
    }
    RebuildHeader();
    UpdateLayout();
    return index;
}

int CReportCtrl::GetColumnAlignment(int column) const {
    return ValidColumn(column) ? columns_[static_cast<std::size_t>(column)].align : kReportAlignLeft;
}

int CReportCtrl::GetColumnWidth(int column) const {
    return ValidColumn(column) ? columns_[static_cast<std::size_t>(column)].width : 0;
}

// Builds the header anew from columns_, which is the authority on headings, widths and alignment.
// Whatever changes those has to call this for the header to show it.
void CReportCtrl::RebuildHeader() {
    header_->DeleteAllColumns();
    for (const Column& c : columns_) {
        wxHeaderColumnSimple col(wxString::FromUTF8(c.heading), c.width, HeaderAlign(c.align),
                                 wxCOL_RESIZABLE | (sortable_ ? wxCOL_SORTABLE : 0));
        header_->AppendColumn(col);
    }
    header_->Refresh();
    header_->Update();
}

void CReportCtrl::OnHeaderResize(wxHeaderCtrlEvent& e) {
    const int c = e.GetColumn();
    if (ValidColumn(c)) {
        // Painting, hit testing and the scroll width all read this stored width, never the
        // header's own.
        columns_[static_cast<std::size_t>(c)].width = std::max(e.GetWidth(), 0);
        RebuildHeader();
        if (IsEditing()) StartEdit(editRow_, editColumn_);
        UpdateLayout();
    }
}

// ---- Rows --------------------------------------------------------------------------

int CReportCtrl::InsertItem(int index, const std::string& text) {
    // As with columns, the edit is committed before the insertion can shift its row number.
    EndEdit(true);
    if (index < 0) return -1;
    index = std::min(index, GetItemCount());
    Row r;
    // A row holds at least one text, so its label has a place even when no columns exist yet.
    r.texts.assign(std::max<std::size_t>(1, columns_.size()), std::string());
    r.texts[0] = text;
    r.record.textColors.assign(columns_.size(), SystemText());
    r.record.bkColors.assign(columns_.size(), SystemWindow());
    rows_.insert(rows_.begin() + index, std::move(r));
    // Focus and anchor stay on the same row, not the same number: inserting at 2 moves a focus on
    // 2 to 3. The value -1 for none is below any accepted index and stays as it is.
    if (focused_ >= index) ++focused_;
    if (anchor_ >= index) ++anchor_;
    UpdateLayout();
    return index;
}

std::string CReportCtrl::GetItemText(int row, int column) const {
    if (!ValidRow(row) || column < 0) return {};
    const Row& r = rows_[static_cast<std::size_t>(row)];
    return static_cast<std::size_t>(column) < r.texts.size() ? r.texts[static_cast<std::size_t>(column)] : std::string();
}

bool CReportCtrl::SetItemText(int row, int column, const std::string& text) {
    // Ending the edit first keeps a later commit from overwriting the new text. The row is checked
    // afterwards because the commit notifies the parent, whose handler may change the rows.
    EndEdit(true);
    if (!ValidRow(row) || column < 0) return false;
    Row& r = rows_[static_cast<std::size_t>(row)];
    // With no columns, column 0 is still accepted, matching the single text InsertItem creates.
    if (static_cast<std::size_t>(column) >= std::max<std::size_t>(1, columns_.size())) return false;
    if (r.texts.size() <= static_cast<std::size_t>(column)) r.texts.resize(static_cast<std::size_t>(column) + 1);
    r.texts[static_cast<std::size_t>(column)] = text;
    body_->Refresh(false);
    return true;
}

bool CReportCtrl::SetItemData(int row, std::uint32_t value) {
    if (!ValidRow(row)) return false;
    rows_[static_cast<std::size_t>(row)].record.data = value;
    return true;
}

std::uint32_t CReportCtrl::GetItemData(int row) const {
    // A bad row gives 0, the same as a row whose value was never set.
    return ValidRow(row) ? rows_[static_cast<std::size_t>(row)].record.data : 0;
}

// The pointer leads into the row vector, so it must not be kept across calls that insert or delete
// rows.
const ReportItemRecord* CReportCtrl::GetItemRecord(int row) const {
    return ValidRow(row) ? &rows_[static_cast<std::size_t>(row)].record : nullptr;
}

// Needs a valid row and a finished edit, since editRow_ is not adjusted here. Focus or anchor on
// the removed row becomes -1 and one further down moves up: deleting row 2 turns a focus on 5 into
// 4.
void CReportCtrl::RemoveRow(int row) {
    rows_.erase(rows_.begin() + row);
    if (focused_ == row) focused_ = -1;
    else if (focused_ > row) --focused_;
    if (anchor_ == row) anchor_ = -1;
    else if (anchor_ > row) --anchor_;
}

bool CReportCtrl::DeleteItem(int row, bool selectNext) {
    // An edit in the row about to go is discarded; one in another row is committed. The row is
    // validated after that, because the commit notification may alter the list.
    if (IsEditing()) EndEdit(editRow_ != row);
    if (!ValidRow(row)) return false;
    // Marked before the removal, while the next row is still at row + 1. Only its selection
    // changes; the focus does not move to it.
    if (selectNext && ValidRow(row + 1)) rows_[static_cast<std::size_t>(row) + 1].selected = true;
    RemoveRow(row);
    UpdateLayout();
    return true;
}

int CReportCtrl::DeleteItems(int filter) {
    // Open text is dropped without a notification, so no parent handler runs from here before rows
    // are removed.
    EndEdit(false);
    Freeze();
    int count = 0;
    if (filter & RC_ITEM_ALL) {
        count = GetItemCount();
        rows_.clear();
        focused_ = anchor_ = -1;
    } else if (filter != 0) {
        // Each row is examined once in its new place after a deletion, so
        // neighbours of a deleted row are never skipped.
        for (int i = 0; i < GetItemCount();) {
            if (Matches(i, filter)) {
                RemoveRow(i);
                ++count;
            } else {
                ++i;
            }
        }
    }
    UpdateLayout();
    Thaw();
    return count;
}

// ---- States ------------------------------------------------------------------------

int CReportCtrl::GetItemStates(int row) const {
    // Each of the three pairs contributes exactly one bit. A selected, checked row without the
    // focus gives 0x02 + 0x08 + 0x40 = 0x4A.
    if (!ValidRow(row)) return 0;
    const Row& r = rows_[static_cast<std::size_t>(row)];
    return (r.selected ? RC_ITEM_SELECTED : RC_ITEM_UNSELECTED) | (r.checked ? RC_ITEM_CHECKED : RC_ITEM_UNCHECKED) |
           (focused_ == row ? RC_ITEM_FOCUSED : RC_ITEM_UNFOCUSED);
}

bool CReportCtrl::Matches(int row, int filter) const {
    if (filter & RC_ITEM_ALL) return true;
    if (filter == 0) return false;
    // All filter bits must be present: 0x4A matches filter 0x0A (selected and checked) but not
    // 0x12. A filter with both bits of a pair matches no row.
    return (GetItemStates(row) & filter) == filter;
}

bool CReportCtrl::SetItemStates(int row, int states) {
    if (!ValidRow(row) || states == 0) return false;
    Row& r = rows_[static_cast<std::size_t>(row)];
    // Bits not given leave their state alone. If both bits of a pair are given, the negative one
    // wins because it is applied second. No notification is sent for changes made this way.
    if (states & RC_ITEM_SELECTED) r.selected = true;
    if (states & RC_ITEM_UNSELECTED) r.selected = false;
    if (states & RC_ITEM_CHECKED) r.checked = true;
    if (states & RC_ITEM_UNCHECKED) r.checked = false;
    // The focus is a single index, so setting it here takes it away from the previous row.
    if (states & RC_ITEM_FOCUSED) focused_ = row;
    if ((states & RC_ITEM_UNFOCUSED) && focused_ == row) focused_ = -1;
    body_->Refresh(false);
    return true;
}

int CReportCtrl::SetAllItemStates(int filter, int states) {
    if (filter == 0 || states == 0) return 0;
    int count = 0;
    // Each row is tested just before it is changed. Asking for the focus on several rows therefore
    // leaves it on the last match, though all of them are counted.
    for (int i = 0; i < GetItemCount(); ++i)
        if (Matches(i, filter) && SetItemStates(i, states)) ++count;
    return count;
}

int CReportCtrl::CountItems(int filter) const {
    int count = 0;
    for (int i = 0; i < GetItemCount(); ++i)
        if (Matches(i, filter)) ++count;
    return count;
}

bool CReportCtrl::SetItemCheck(int row, bool checked) {
    return SetItemStates(row, checked ? RC_ITEM_CHECKED : RC_ITEM_UNCHECKED);
}

bool CReportCtrl::GetItemCheck(int row) const { return ValidRow(row) && rows_[static_cast<std::size_t>(row)].checked; }

// Makes the row the sole selection, the focus and the start of later Shift ranges. With an invalid
// row the selection is cleared while focus and anchor stay.
void CReportCtrl::SelectOnly(int row) {
    for (Row& r : rows_) r.selected = false;
    if (ValidRow(row)) {
        rows_[static_cast<std::size_t>(row)].selected = true;
        focused_ = row;
        anchor_ = row;
    }
    body_->Refresh(false);
}

// Scrolls no further than needed: a row above the view becomes the first one, a row below it the
// last.
bool CReportCtrl::EnsureVisible(int row) {
    if (!ValidRow(row)) return false;
    int x0 = 0, y0 = 0, ux = 1, uy = 1;
    body_->GetViewStart(&x0, &y0);
    body_->GetScrollPixelsPerUnit(&ux, &uy);
    uy = std::max(uy, 1);
    // Only whole rows count, so a row cut off at the bottom is scrolled fully into view. A height
    // of 110 with rows of 20 gives 5.
    const int visible = std::max(1, body_->GetClientSize().y / rowHeight_);
    const int firstRow = y0 * uy / rowHeight_;
    if (row < firstRow) body_->Scroll(x0, row * rowHeight_ / uy);
    else if (row >= firstRow + visible) body_->Scroll(x0, (row - visible + 1) * rowHeight_ / uy);
    return true;
}

// ---- Colours -----------------------------------------------------------------------

void CReportCtrl::SetColor(bool text, int row, int column, ColorRef color, bool redraw) {
    // The system colour is resolved to a real value here and stored, so cells do not follow a
    // later change of the desktop colours.
    if (color == kReportSystemColor) color = text ? SystemText() : SystemWindow();
    // Turns the arguments into half-open ranges: a valid row gives just itself, anything else such
    // as -1 gives all rows. An empty list yields 0 to 0 and nothing is touched.
    const int r0 = ValidRow(row) ? row : 0, r1 = ValidRow(row) ? row + 1 : GetItemCount();
    const int c0 = ValidColumn(column) ? column : 0, c1 = ValidColumn(column) ? column + 1 : GetColumnCount();
    for (int r = r0; r < r1; ++r) {
        auto& colors = text ? rows_[static_cast<std::size_t>(r)].record.textColors
                            : rows_[static_cast<std::size_t>(r)].record.bkColors;
        for (int c = c0; c < c1; ++c) colors[static_cast<std::size_t>(c)] = color;
    }
    if (redraw) {
        body_->Refresh(true);
        body_->Update();
    }
}

void CReportCtrl::SetItemTextColor(int row, int column, ColorRef color, bool redraw) {
    SetColor(true, row, column, color, redraw);
}

void CReportCtrl::SetItemBkColor(int row, int column, ColorRef color, bool redraw) {
    SetColor(false, row, column, color, redraw);
}

ColorRef CReportCtrl::GetItemTextColor(int row, int column) const {
    return ValidRow(row) && ValidColumn(column)
               ? rows_[static_cast<std::size_t>(row)].record.textColors[static_cast<std::size_t>(column)]
               : SystemText();
}

ColorRef CReportCtrl::GetItemBkColor(int row, int column) const {
    return ValidRow(row) && ValidColumn(column)
               ? rows_[static_cast<std::size_t>(row)].record.bkColors[static_cast<std::size_t>(column)]
               : SystemWindow();
}

// ---- Geometry and painting ------------------------------------------------------

int CReportCtrl::CheckBoxWidth() const {
    // The 4 pixels are a margin of 2 on each side of the box; a box 13 wide takes 17. Without
    // check boxes the first column's text gets the full width.
    return checkboxStyle_ ? wxRendererNative::Get().GetCheckBoxSize(body_).x + 4 : 0;
}

// Worked out in list coordinates, then moved by the scroll position. With columns of 100 and 60
// and rows of 20, cell (3, 1) starts at (100, 60), and at y 20 after scrolling down two rows.
// Cells scrolled away have coordinates outside the client area.
wxRect CReportCtrl::GetCellRect(int row, int column) const {
    if (!ValidRow(row) || !ValidColumn(column)) return {};
    int x = 0;
    for (int c = 0; c < column; ++c) x += columns_[static_cast<std::size_t>(c)].width;
    wxRect r(x, row * rowHeight_, columns_[static_cast<std::size_t>(column)].width, rowHeight_);
    return wxRect(body_->CalcScrolledPosition(r.GetPosition()), r.GetSize());
}

wxRect CReportCtrl::GetCheckBoxRect(int row) const {
    if (!ValidRow(row) || !checkboxStyle_ || columns_.empty()) return {};
    const wxRect cell = GetCellRect(row, 0);
    const wxSize cb = wxRendererNative::Get().GetCheckBoxSize(body_);
    return wxRect(cell.x + 2, cell.y + (rowHeight_ - cb.y) / 2, cb.x, cb.y);
}

void CReportCtrl::HitTest(const wxPoint& pt, int& row, int& column, bool& onCheckBox) const {
    row = column = -1;
    onCheckBox = false;
    // Rows and columns are found in unscrolled coordinates, but the check box test below uses pt,
    // because GetCheckBoxRect already answers in client coordinates.
    const wxPoint p = body_->CalcUnscrolledPosition(pt);
    if (p.y < 0 || p.x < 0) return;
    const int r = p.y / rowHeight_;
    if (!ValidRow(r)) return;
    int x = 0;
    for (int c = 0; c < GetColumnCount(); ++c) {
        const int w = columns_[static_cast<std::size_t>(c)].width;
        // The right edge belongs to the next column, so neighbours never overlap and a column of
        // width 0 cannot be hit.
        if (p.x >= x && p.x < x + w) {
            column = c;
            break;
        }
        x += w;
    }
    if (column < 0) return;  // right of the last column: no row either
    row = r;
    onCheckBox = checkboxStyle_ && column == 0 && GetCheckBoxRect(r).Contains(pt);
}

void CReportCtrl::Paint(wxDC& dc) {
    ++paintCount_;
    int vx = 0, vy = 0;
    body_->CalcUnscrolledPosition(0, 0, &vx, &vy);
    // The header does not scroll by itself. It is moved by the difference since the last paint:
    // going from 0 to 40 shifts it by -40.
    if (vx != headerX_) {
        header_->ScrollWindow(headerX_ - vx, 0);
        headerX_ = vx;
    }
    const wxSize client = body_->GetClientSize();
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(window));
    dc.DrawRectangle(vx, vy, client.x, client.y);
    dc.SetFont(body_->GetFont());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);

    const int first = std::max(0, vy / rowHeight_);
    // Limits the work to rows that touch the view. With vy 30, a height of 100 and rows of 20,
    // rows 1 to 6 are drawn; an empty list gives last = -1 and the loop does not run.
    const int last = std::min(GetItemCount() - 1, (vy + client.y) / rowHeight_);
    const bool focusedWindow = wxWindow::FindFocus() == body_;
    // A list without the focus shows its selection in the button colours, which is why focus
    // changes repaint the body.
    const wxColour hiBack = wxSystemSettings::GetColour(focusedWindow ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_BTNFACE);
    const wxColour hiText = wxSystemSettings::GetColour(focusedWindow ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_BTNTEXT);
    const wxSize cbSize = wxRendererNative::Get().GetCheckBoxSize(body_);
    for (int r = first; r <= last; ++r) {
        const Row& row = rows_[static_cast<std::size_t>(r)];
        const int y = r * rowHeight_;
        int x = 0;
        for (int c = 0; c < GetColumnCount(); ++c) {
            const Column& col = columns_[static_cast<std::size_t>(c)];
            wxRect cell(x, y, col.width, rowHeight_);
            x += col.width;
            wxRect label = cell;
            if (c == 0 && checkboxStyle_) {
                const wxRect box(cell.x + 2, cell.y + (rowHeight_ - cbSize.y) / 2, cbSize.x, cbSize.y);
                dc.SetBrush(wxBrush(window));
                // The strip behind the box keeps the window colour even in a selected row, and is
                // cut to the column's width when that is narrower.
                dc.DrawRectangle(cell.x, cell.y, std::min(CheckBoxWidth(), cell.width), cell.height);
                wxRendererNative::Get().DrawCheckBox(body_, dc, box, row.checked ? int(wxCONTROL_CHECKED) : 0);
                label.x += CheckBoxWidth();
                label.width -= CheckBoxWidth();
            }
            // A hidden column, or a first one no wider than its check box, has no room for text. x
            // has already advanced, so later columns stay in place.
            if (label.width <= 0) continue;
            const wxColour back = row.selected ? hiBack : ColorRefToWx(row.record.bkColors[static_cast<std::size_t>(c)]);
            const wxColour fore = row.selected ? hiText : ColorRefToWx(row.record.textColors[static_cast<std::size_t>(c)]);
            dc.SetBrush(wxBrush(back));
            dc.DrawRectangle(label);
            dc.SetTextForeground(fore);
            const wxRect textRect = label.Deflate(kTextMargin, 0);
            // Keeps long text from running into the next cell; it must be undone after each cell,
            // or the next one would be drawn inside the old region.
            dc.SetClippingRegion(label);
            const std::string& text = static_cast<std::size_t>(c) < row.texts.size() ? row.texts[static_cast<std::size_t>(c)] : std::string();
            dc.DrawLabel(wxString::FromUTF8(text), textRect,
                         HeaderAlign(col.align) | wxALIGN_CENTRE_VERTICAL);
            dc.DestroyClippingRegion();
        }
        if (gridLines_) {
            dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT)));
            dc.DrawLine(0, y + rowHeight_ - 1, x, y + rowHeight_ - 1);
            int gx = 0;
            for (const Column& col : columns_) {
                gx += col.width;
                dc.DrawLine(gx - 1, y, gx - 1, y + rowHeight_);
            }
            // The rectangles of the next row rely on a transparent pen to be drawn without an
            // outline.
            dc.SetPen(*wxTRANSPARENT_PEN);
        }
        if (r == focused_ && focusedWindow) {
            wxRendererNative::Get().DrawFocusRect(body_, dc, wxRect(0, y, x, rowHeight_));
        }
    }
}

void CReportCtrl::RedrawAll() {
    body_->Refresh(false);
}

void CReportCtrl::UpdateLayout() {
    const wxSize size = GetClientSize();
    // The header gets its preferred height and the body the rest, never below 0 when the control
    // is smaller than the header.
    const int hh = header_->GetBestSize().y;
    header_->SetSize(0, 0, size.x, hh);
    body_->SetSize(0, hh, size.x, std::max(0, size.y - hh));
    int width = 0;
    for (const Column& c : columns_) width += c.width;
    // The virtual size drives the scroll bars, so this must run after every change to the number
    // of rows or to column widths.
    body_->SetVirtualSize(width, GetItemCount() * rowHeight_);
    body_->Refresh(false);
}

void CReportCtrl::OnSize(wxSizeEvent& e) {
    UpdateLayout();
    e.Skip();
}

// ---- Notifications -------------------------------------------------------------------

void CReportCtrl::Send(unsigned msg, std::uintptr_t w, std::intptr_t l) {
    // ProcessEvent returns only after the parent's handler has run, and that handler may change
    // the list. Callers must not rely on earlier row references afterwards.
    wxWindow* parent = GetParent();
    if (!parent) return;
    plat::PostedMessageEvent ev(msg, w, l);
    ev.SetEventObject(this);
    parent->GetEventHandler()->ProcessEvent(ev);
}

// ---- Mouse -------------------------------------------------------------------------------

void CReportCtrl::OnMouse(wxMouseEvent& e) {
    const wxEventType type = e.GetEventType();
    const bool left = type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK;
    int row = -1, column = -1;
    bool onBox = false;
    HitTest(e.GetPosition(), row, column, onBox);
    // The check state and the editing state are both taken before EndEdit and the click change
    // them; the decisions at the end compare against them.
    const bool wasChecked = GetItemCheck(row);
    const bool wasEditing = IsEditing();
    EndEdit(true);
    // Tells a click on the already selected and focused row from one that first selects it, since
    // just the former may open the editor.
    const bool wasSelFocused = ValidRow(row) && rows_[static_cast<std::size_t>(row)].selected && focused_ == row;

    // What a list does with the click: selection, and the check box toggle.
    body_->SetFocus();
    if (ValidRow(row)) {
        Row& r = rows_[static_cast<std::size_t>(row)];
        // Both presses of a double click arrive here, so each toggles the box and a double click
        // leaves it as it was.
        if (left && onBox && checkboxStyle_) r.checked = !r.checked;
        if (left && e.ControlDown()) {
            r.selected = !r.selected;
            focused_ = anchor_ = row;
        } else if (left && e.ShiftDown() && ValidRow(anchor_)) {
            // Selects from the anchor to the clicked row and clears the rest. With the anchor at
            // 2, clicking 5 selects 2 to 5; the anchor stays, so a Shift click on 0 then selects 0
            // to 2.
            for (int i = 0; i < GetItemCount(); ++i)
                rows_[static_cast<std::size_t>(i)].selected = i >= std::min(anchor_, row) && i <= std::max(anchor_, row);
            focused_ = row;
        } else if (left || !r.selected) {
            const int anchor = anchor_;
            SelectOnly(row);
            // A right or middle click selects an unselected row but must not move the start of a
            // later Shift range.
            if (!left) anchor_ = anchor;
        } else {
            // A right or middle click on a selected row keeps a multiple selection intact and
            // moves just the focus.
            focused_ = row;
        }
    } else if (left && !e.ControlDown() && !e.ShiftDown()) {
        for (Row& r : rows_) r.selected = false;
    }
    body_->Refresh(false);

    const bool checkChanged = checkboxStyle_ && ValidRow(row) && GetItemCheck(row) != wasChecked;
    if (checkChanged) {
        // A toggled box makes its row the sole selection, even with Ctrl or Shift held. The
        // message goes out last, with no row access after it, and the return keeps such a click
        // from opening the editor.
        SelectOnly(row);
        Send(UM_REPORT_CHECKBOX, static_cast<std::uintptr_t>(row), static_cast<std::intptr_t>(type));
        return;
    }
    // A click that has just closed an edit does not open another. Otherwise a first click selects
    // the row and the next one on it, including the second press of a double click, starts the
    // edit.
    if (left && editable_ && !wasEditing && wasSelFocused && ValidColumn(column)) StartEdit(row, column);
}

// ---- Editing ------------------------------------------------------------------------------

bool CReportCtrl::IsEditing() const { return editable_ && ValidRow(editRow_) && ValidColumn(editColumn_); }

bool CReportCtrl::StartEdit(int row, int column) {
    if (!editable_ || !ValidRow(row) || !ValidColumn(column)) return false;
    // Starting the same cell again leaves the text typed so far untouched.
    if (IsEditing() && editRow_ == row && editColumn_ == column) return true;
    EndEdit(true);
    editRow_ = row;
    editColumn_ = column;
    SelectOnly(row);

    const int align = GetColumnAlignment(column);
    // The alignment is a creation style of the text control, so a different one needs a new
    // control; otherwise the hidden editor is reused.
    if (editor_ && align != editorAlign_) {
        editor_->Destroy();
        editor_ = nullptr;
    }
    editorAlign_ = align;
    if (!editor_) {
        const long alignStyle = align == kReportAlignCentre ? wxTE_CENTRE : align == kReportAlignRight ? wxTE_RIGHT : wxTE_LEFT;
        // A child of the body, so it takes the client coordinates of GetCellRect directly. The
        // process flags hand Enter and Tab to the key handler, not to the dialog.
        editor_ = new wxTextCtrl(body_, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                 alignStyle | wxTE_PROCESS_ENTER | wxTE_PROCESS_TAB | wxTE_NOHIDESEL | wxBORDER_SIMPLE);
        if (!editor_) {
            editRow_ = editColumn_ = -1;
            return false;
        }
        editor_->Bind(wxEVT_KEY_DOWN, &CReportCtrl::OnKeyDown, this);
    }
    editor_->SetFont(body_->GetFont());
    wxRect cell = GetCellRect(row, column);
    if (column == 0 && checkboxStyle_) {
        cell.x += CheckBoxWidth();
        cell.width -= CheckBoxWidth();
    }
    editor_->SetSize(cell);
    // ChangeValue, unlike SetValue, sends no text event for filling in the old text.
    editor_->ChangeValue(wxString::FromUTF8(GetItemText(row, column)));
    editor_->Show();
    editor_->SelectAll();
    editor_->ShowPosition(editor_->GetLastPosition());
    editor_->SetFocus();
    return true;
}

bool CReportCtrl::EndEdit(bool commit) {
    // Safe to call at any time: without an open edit it just resets the cell to none. True is
    // returned only when a changed text was stored, so cancelling or leaving the text alone gives
    // false.
    if (!IsEditing() || !editor_) {
        editRow_ = editColumn_ = -1;
        return false;
    }
    // Copied because the members are reset before the notification, which still needs the cell.
    const int row = editRow_, column = editColumn_;
    const std::string text = editor_->GetValue().utf8_string();
    bool changed = false;
    if (commit && text != GetItemText(row, column)) {
        Row& r = rows_[static_cast<std::size_t>(row)];
        if (r.texts.size() <= static_cast<std::size_t>(column)) r.texts.resize(static_cast<std::size_t>(column) + 1);
        r.texts[static_cast<std::size_t>(column)] = text;
        changed = true;
    }
    // The edit is over before the parent hears of it, so its handler may
    // start another edit or change the rows.
    editor_->Hide();
    editRow_ = editColumn_ = -1;
    body_->SetFocus();
    body_->Refresh(false);
    if (changed) Send(UM_REPORT_EDIT_COMMITTED, static_cast<std::uintptr_t>(row), static_cast<std::intptr_t>(column));
    return changed;
}

// ---- Keys -------------------------------------------------------------------------------------

void CReportCtrl::OnKeyDown(wxKeyEvent& e) {
    const int key = e.GetKeyCode();
    if (IsEditing()) {
        // Kept here since EndEdit resets both members before the next cell is opened.
        const int row = editRow_, column = editColumn_;
        switch (key) {
        case WXK_TAB:
            EndEdit(true);
            // Tab stays in the row and wraps around: with three columns, column 2 is followed by
            // 0. StartEdit checks the cell again after the commit.
            StartEdit(row, (column + 1) % GetColumnCount());
            return;
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
            EndEdit(true);
            return;
        case WXK_ESCAPE:
            EndEdit(false);
            return;
        case WXK_UP:
            if (row > 0) {
                EndEdit(true);
                // Scrolling comes first, because StartEdit places the editor at the cell's
                // position on screen at that moment.
                EnsureVisible(row - 1);
                StartEdit(row - 1, column);
                return;
            }
            break;
        case WXK_DOWN:
            if (row < GetItemCount() - 1) {
                EndEdit(true);
                EnsureVisible(row + 1);
                StartEdit(row + 1, column);
                return;
            }
            break;
        default:
            break;
        }
        // Other keys, and Up or Down at the first or last row, go on to the text control.
        e.Skip();
        return;
    }
    if (e.GetEventObject() != body_) {
        e.Skip();
        return;
    }
    // Check boxes change only by the mouse, so always with a notification.
    if (key == WXK_SPACE) return;
    int target = -1;
    const int page = std::max(1, body_->GetClientSize().y / rowHeight_);
    switch (key) {
    // A focus of -1 means none: Up and Down then both go to row 0.
    case WXK_UP: target = focused_ > 0 ? focused_ - 1 : 0; break;
    case WXK_DOWN: target = focused_ < 0 ? 0 : std::min(focused_ + 1, GetItemCount() - 1); break;
    case WXK_HOME: target = 0; break;
    case WXK_END: target = GetItemCount() - 1; break;
    // Clamped to the list: from row 3 with a page of 5, Page Up gives max(0, -2) = 0.
    case WXK_PAGEUP: target = std::max(0, focused_ - page); break;
    case WXK_PAGEDOWN: target = std::min(GetItemCount() - 1, std::max(focused_, 0) + page); break;
    default: e.Skip(); return;
    }
    // In an empty list the targets are 0 or -1, neither a valid row, so nothing moves. Otherwise
    // the keys replace the whole selection with the target row.
    if (ValidRow(target)) {
        SelectOnly(target);
        EnsureVisible(target);
    }
}
