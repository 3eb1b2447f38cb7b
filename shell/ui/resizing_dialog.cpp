#include "shell/ui/resizing_dialog.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "platform/placement.h"
#include "platform/profile.h"
#include "platform/skeleton.h"

// ---- anchors and placement record ----

wxRect AnchorRect(const wxRect& r, unsigned flags, int dx, int dy) {
    wxRect out = r;
    if (flags & kAnchorStretchWidth) out.width += dx;
    else if (flags & kAnchorMoveRight) out.x += dx;
    if (flags & kAnchorStretchHeight) out.height += dy;
    else if (flags & kAnchorMoveDown) out.y += dy;
    return out;
}

namespace {

void PutWord(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t GetWord(const std::uint8_t* p) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return v;
}

}  // namespace

std::array<std::uint8_t, WindowPlacement::kSize> WindowPlacement::Encode() const {
    std::array<std::uint8_t, kSize> out{};
    const std::uint32_t words[11] = {
        length,
        flags,
        showCmd,
        static_cast<std::uint32_t>(minX),
        static_cast<std::uint32_t>(minY),
        static_cast<std::uint32_t>(maxX),
        static_cast<std::uint32_t>(maxY),
        static_cast<std::uint32_t>(left),
        static_cast<std::uint32_t>(top),
        static_cast<std::uint32_t>(right),
        static_cast<std::uint32_t>(bottom)};
    for (int i = 0; i < 11; ++i) PutWord(out.data() + 4 * i, words[i]);
    return out;
}

std::optional<WindowPlacement> WindowPlacement::Decode(const std::uint8_t* data, std::size_t size) {
    if (!data || size != kSize) return std::nullopt;
    std::uint32_t w[11];
    for (int i = 0; i < 11; ++i) w[i] = GetWord(data + 4 * i);
    WindowPlacement p;
    p.length = w[0];
    p.flags = w[1];
    p.showCmd = w[2];
    p.minX = static_cast<std::int32_t>(w[3]);
    p.minY = static_cast<std::int32_t>(w[4]);
    p.maxX = static_cast<std::int32_t>(w[5]);
    p.maxY = static_cast<std::int32_t>(w[6]);
    p.left = static_cast<std::int32_t>(w[7]);
    p.top = static_cast<std::int32_t>(w[8]);
    p.right = static_cast<std::int32_t>(w[9]);
    p.bottom = static_cast<std::int32_t>(w[10]);
    if (p.length != kSize) return std::nullopt;
    // Width and height computed in 64 bits: hostile corners cannot overflow.
    const long long width = static_cast<long long>(p.right) - p.left;
    const long long height = static_cast<long long>(p.bottom) - p.top;
    if (width <= 0 || height <= 0 || width > 1000000 || height > 1000000) return std::nullopt;
    return p;
}

// ---- Escape ----

namespace {
// True when the toolkit's own Escape handling has a button to press, or the
// dialog keeps Escape to itself.
bool ToolkitTakesEscape(const wxDialog& dialog) {
    const int escape = dialog.GetEscapeId();
    if (escape == wxID_NONE) return true;
    const int candidates[] = {escape == wxID_ANY ? wxID_CANCEL : escape,
                              escape == wxID_ANY ? dialog.GetAffirmativeId() : escape};
    for (int id : candidates)
        if (dynamic_cast<wxButton*>(dialog.FindWindow(id))) return true;
    return false;
}
}  // namespace

void EscapeClosesDialog(wxDialog& dialog) {
    dialog.Bind(wxEVT_CHAR_HOOK, [&dialog](wxKeyEvent& event) {
        if (event.GetKeyCode() != WXK_ESCAPE || event.GetModifiers() != wxMOD_NONE || ToolkitTakesEscape(dialog)) {
            event.Skip();
            return;
        }
        const int escape = dialog.GetEscapeId();
        wxCommandEvent cancel(wxEVT_BUTTON, escape == wxID_ANY ? wxID_CANCEL : escape);
        cancel.SetEventObject(&dialog);
        dialog.HandleWindowEvent(cancel);
    });
}

// ---- CResizingDialog ----

CResizingDialog::CResizingDialog(unsigned templateId, wxWindow* parent, const wxString& title,
                                 const wxSize& templateSize, long style)
    : templateId_(templateId) {
    Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, style);
    SetClientSize(templateSize);
    // The creation size is the smallest the user can make the window.
    minTrack_ = GetSize();
    normalRect_ = GetRect();
    Bind(wxEVT_INIT_DIALOG, &CResizingDialog::OnInitEvent, this);
    Bind(wxEVT_SIZE, &CResizingDialog::OnSizeEvent, this);
    Bind(wxEVT_MOVE, &CResizingDialog::OnMoveEvent, this);
    Bind(wxEVT_PAINT, &CResizingDialog::OnPaintEvent, this);
    EscapeClosesDialog(*this);
    // The size message of creation: recorded, nothing moves.
    HandleSize(templateSize.x, templateSize.y, false);
}

CResizingDialog::~CResizingDialog() { SaveOnClose(); }

int CResizingDialog::AddControl(int id, unsigned flags) {
    if ((flags & 0xFFFFu) == 0) return -1;
    // The id whole: a control made with wxID_ANY has a negative one.
    controls_.push_back({id, flags & 0xFFFFu});
    return static_cast<int>(controls_.size()) - 1;
}

std::string CResizingDialog::GetProfileSection() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", templateId_);
    return buf;
}

void CResizingDialog::ApplyMinTrackSize() {
    const wxSize m = MinTrackSize();
    if (m.x > 0 && m.y > 0) SetMinSize(m);
}

void LiftLabelsAboveControls(wxWindow& parent) {
    std::vector<wxWindow*> shown;
    for (wxWindow* c : parent.GetChildren())
        if (c->IsShown() && !c->IsTopLevel()) shown.push_back(c);
    for (wxWindow* label : shown) {
        if (!dynamic_cast<wxStaticText*>(label)) continue;
        const wxRect r = label->GetRect();
        int lift = 0;
        for (const wxWindow* below : shown)
            if (below != label && !dynamic_cast<const wxStaticBox*>(below)) {
                const wxRect b = below->GetRect();
                if (b.y > r.y && b.Intersects(r)) lift = std::max(lift, r.GetBottom() + 1 - b.y);
            }
        if (lift == 0 || lift > 3 || r.y - lift < 0) continue;
        const wxRect lifted(r.x, r.y - lift, r.width, r.height);
        const bool free = std::none_of(shown.begin(), shown.end(), [&](const wxWindow* w) {
            return w != label && !dynamic_cast<const wxStaticBox*>(w) && w->GetRect().Intersects(lifted);
        });
        if (free) label->Move(lifted.GetPosition());
    }
}

bool CResizingDialog::OnInitDialog() {
    LiftLabelsAboveControls(*this);
    ApplyMinTrackSize();
    if (remember_) LoadWindowPlacement(GetProfileSection());
    return false;
}

void CResizingDialog::OnInitEvent(wxInitDialogEvent&) {
    OnInitDialog();
}

void CResizingDialog::LoadWindowPlacement(const std::string& section) {
    const plat::Profile& profile = plat::AppProfile();
    std::optional<WindowPlacement> p;
    if (const auto data = profile.GetBinaryAny(section, "WindowPlacement"))
        p = WindowPlacement::Decode(data->data(), data->size());
    const bool maximized = p && p->showCmd == static_cast<std::uint32_t>(WindowPlacement::kShowMaximized);
    // The outer size kept beside the placement wins over the placement's,
    // except for a window that opens maximised. No size the display server
    // could show is larger than the bound of a saved main window's.
    const int cx = std::min(profile.GetInt(section, "CX", 0), plat::kMaxSavedFrameSize);
    const int cy = std::min(profile.GetInt(section, "CY", 0), plat::kMaxSavedFrameSize);
    const bool sized = cx > 0 && cy > 0 && !maximized;
    if (!p && !sized) return;
    const wxRect saved(p ? p->Normal().GetPosition() : GetPosition(), sized ? wxSize(cx, cy) : p->Normal().GetSize());
    // Position and size together go through the rule every window opens by,
    // the dialog's minimum size applied first (the toolkit would make a
    // smaller one that large wherever it stands).
    const long long right = std::min<long long>(static_cast<long long>(saved.x) + saved.width, INT32_MAX);
    const long long bottom = std::min<long long>(static_cast<long long>(saved.y) + saved.height, INT32_MAX);
    const plat::ScreenRect placed =
        plat::PlaceOnDisplays({saved.x, saved.y, static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom)},
                              plat::DisplayAreas(), plat::LeastSize(*this));
    const wxRect r(placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top);
    if (!p) {
        // A size alone: the window opens where the toolkit puts a dialog.
        SetSize(r.GetSize());
        return;
    }
    // The dialog is shown already, at 0,0 in the toolkit's eyes until the
    // display server says where it stands: a place of 0,0 is sent all the same.
    plat::SetWindowRect(*this, placed);
    normalRect_ = r;
    rewrite_ = r != saved;
    if (maximized) Maximize(true);
}

void CResizingDialog::SaveWindowPlacement(const std::string& section) {
    if (!GetHandle()) return;
    WindowPlacement p;
    // A window closed while minimised comes back normal.
    p.showCmd = IsMaximized() ? WindowPlacement::kShowMaximized : WindowPlacement::kShowNormal;
    const wxRect r = (IsMaximized() || IsIconized()) ? normalRect_ : GetRect();
    p.left = r.x;
    p.top = r.y;
    p.right = r.x + r.width;
    p.bottom = r.y + r.height;
    const auto bytes = p.Encode();
    plat::AppProfile().SetBinary(section, "WindowPlacement", bytes.data(), bytes.size());
}

void CResizingDialog::SaveOnClose() {
    if (remember_ && (resized_ || rewrite_) && lastSize_.x > 0) {
        const std::string section = GetProfileSection();
        const wxSize outer = GetSize();
        SaveWindowPlacement(section);
        plat::AppProfile().SetInt(section, "CX", outer.x);
        plat::AppProfile().SetInt(section, "CY", outer.y);
    }
    // The controls of a closed dialog stay where they are, so the recorded
    // client size stays too; only the flags start afresh.
    resized_ = false;
    rewrite_ = false;
}

void CResizingDialog::EndModal(int retCode) {
    SaveOnClose();
    wxDialog::EndModal(retCode);
}

void CResizingDialog::HandleSize(int cx, int cy, bool minimized) {
    if (minimized) return;
    if (lastSize_.x > 0 || lastSize_.y > 0) {
        const int dx = cx - lastSize_.x, dy = cy - lastSize_.y;
        if (dx != 0 || dy != 0) resized_ = true;
        for (const AnchoredControl& entry : controls_) {
            const unsigned flags = entry.flags;
            wxWindow* c = FindWindow(entry.id);
            if (!c || !flags || c == this) continue;
            const wxRect r = AnchorRect(c->GetRect(), flags, dx, dy);
            c->SetSize(r);
            c->Refresh();
        }
    }
    lastSize_ = wxSize(cx, cy);
    if (grip_) RefreshRect(GripRect(), true);
}

wxRect CResizingDialog::GripRect() const {
    const wxSize c = GetClientSize();
    const int w = std::max(8, wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this));
    const int h = std::max(8, wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, this));
    return wxRect(c.x - w, c.y - h, w, h);
}

void CResizingDialog::OnSizeEvent(wxSizeEvent&) {
    // No default handling: it would stretch a lone child over the client area.
    const wxSize c = GetClientSize();
    HandleSize(c.x, c.y, IsIconized());
    if (!IsMaximized() && !IsIconized()) normalRect_ = GetRect();
}

void CResizingDialog::OnMoveEvent(wxMoveEvent& event) {
    if (!IsMaximized() && !IsIconized()) normalRect_ = GetRect();
    event.Skip();
}

void CResizingDialog::OnPaintEvent(wxPaintEvent&) {
    wxPaintDC dc(this);
    if (!grip_) return;
    const wxRect g = GripRect();
    const wxPen light(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT));
    const wxPen dark(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
    const int right = g.GetRight() + 1, bottom = g.GetBottom() + 1;
    for (int k = 3; k < std::min(g.width, g.height); k += 4) {
        dc.SetPen(dark);
        dc.DrawLine(right - k, bottom - 1, right - 1, bottom - k);
        dc.SetPen(light);
        dc.DrawLine(right - k - 1, bottom - 1, right - 1, bottom - k - 1);
    }
    dc.SetPen(wxNullPen);
}

// ---- CStaticFontColor ----

CStaticFontColor::CStaticFontColor(wxWindow* parent, wxWindowID id, const wxString& label,
                                   const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE) {
    SetLabel(label);
    SetBackgroundStyle(wxBG_STYLE_PAINT);  // no erasing: the paint fills everything
    Bind(wxEVT_PAINT, &CStaticFontColor::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CStaticFontColor::OnClick, this);
}

void CStaticFontColor::SetTextFont(const wxFont* font, unsigned flags) {
    font_ = font;
    SetAlignment(flags);
}

void CStaticFontColor::SetAlignment(unsigned flags) {
    // Tested in order; flags before the first given one are cleared, the first
    // given one is set, later ones keep their values.
    bool* order[] = {&centre, &left, &right, &vcentre, &bottom};
    const unsigned bits[] = {kCentre, kLeft, kRight, kVCentre, kBottom};
    for (int i = 0; i < 5; ++i) {
        if (flags & bits[i]) {
            *order[i] = true;
            return;
        }
        *order[i] = false;
    }
    singleLine = (flags & kSingleLine) != 0;
}

void CStaticFontColor::SetText(const wxString& text) {
    text_ = text;
    Refresh(true);
}

CStaticFontColor::Format CStaticFontColor::DrawFormat() const {
    if (centre) return Format::Centre;
    if (right) return Format::Right;
    if (left) return Format::Left;
    if (vcentre) return Format::VCentre;
    if (bottom) return Format::Bottom;
    if (singleLine) return Format::SingleLine;
    return Format::None;
}

std::vector<wxString> CStaticFontColor::WrapText(wxDC& dc, const wxString& text, int width) {
    std::vector<wxString> lines;
    for (const wxString& para : wxSplit(text, '\n', '\0')) {
        wxString line;
        wxString word;
        auto flushWord = [&](const wxString& w) {
            const wxString candidate = line.empty() ? w : line + ' ' + w;
            if (!line.empty() && dc.GetTextExtent(candidate).x > width) {
                lines.push_back(line);
                line = w;
            } else {
                line = candidate;
            }
        };
        for (wxUniChar ch : para) {
            if (ch == '\r') continue;  // line ends are CR LF or LF; a CR draws nothing
            if (ch == ' ') {
                if (!word.empty()) flushWord(word);
                word.clear();
            } else {
                word += ch;
            }
        }
        if (!word.empty()) flushWord(word);
        lines.push_back(line);
    }
    return lines;
}

void CStaticFontColor::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxString text = text_.empty() ? GetLabel() : text_;
    const wxSize size = GetClientSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.DrawRectangle(0, 0, size.x, size.y);
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    dc.SetFont(font_ && font_->IsOk() ? *font_ : GetFont());
    const Format f = DrawFormat();
    // Vertical centre and bottom apply only to single lines, so as formats of
    // their own they draw like left-aligned text from the top.
    std::vector<wxString> lines;
    if (f == Format::SingleLine) lines.push_back(text);
    else lines = WrapText(dc, text, size.x);
    int y = 0;
    for (const wxString& line : lines) {
        const wxSize ext = dc.GetTextExtent(line.empty() ? wxS("X") : line);
        int x = 0;
        if (f == Format::Centre) x = (size.x - dc.GetTextExtent(line).x) / 2;
        else if (f == Format::Right) x = size.x - dc.GetTextExtent(line).x;
        dc.DrawText(line, x, y);
        y += ext.y;
    }
    dc.SetFont(wxNullFont);
}

void CStaticFontColor::OnClick(wxMouseEvent& event) {
    // The owner hears of clicks as of a static control's notification.
    wxCommandEvent ev(wxEVT_BUTTON, GetId());
    ev.SetEventObject(this);
    GetEventHandler()->ProcessEvent(ev);
    event.Skip();
}

wxSize CStaticFontColor::DoGetBestSize() const {
    wxClientDC dc(const_cast<CStaticFontColor*>(this));
    dc.SetFont(font_ && font_->IsOk() ? *font_ : GetFont());
    return dc.GetMultiLineTextExtent(text_.empty() ? GetLabel() : text_);
}
