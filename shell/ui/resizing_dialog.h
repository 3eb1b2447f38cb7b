// Base of the resizable analysis windows: moves and stretches the controls a
// derived dialog registered, keeps the window from becoming smaller than its
// template, draws a size grip and remembers placement and size in the profile.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <wx/control.h>
#include <wx/dialog.h>

// Anchor flags of a registered control (combinable). Stretching takes
// precedence over moving on the same axis.
enum AnchorFlags : unsigned {
    kAnchorMoveRight = 1,
    kAnchorMoveDown = 2,
    kAnchorStretchWidth = 4,
    kAnchorStretchHeight = 8,
};

// The control rectangle after the client area grew by dx, dy.
wxRect AnchorRect(const wxRect& r, unsigned flags, int dx, int dy);

// Window placement as stored under "WindowPlacement": eleven little-endian
// 32-bit words (length 44, flags, show command, minimised x and y, maximised
// x and y, normal-position left, top, right, bottom).
struct WindowPlacement {
    static constexpr std::size_t kSize = 44;
    static constexpr int kShowNormal = 1;
    static constexpr int kShowMinimized = 2;
    static constexpr int kShowMaximized = 3;

    std::uint32_t length = kSize;
    std::uint32_t flags = 0;
    std::uint32_t showCmd = kShowNormal;
    std::int32_t minX = -1, minY = -1, maxX = -1, maxY = -1;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;

    std::array<std::uint8_t, kSize> Encode() const;
    // Nothing unless the data is exactly 44 bytes, its length word says 44 and
    // the normal rectangle has a positive size.
    static std::optional<WindowPlacement> Decode(const std::uint8_t* data, std::size_t size);
    wxRect Normal() const { return wxRect(left, top, right - left, bottom - top); }
};

// Escape in a dialog without a button for it gives the dialog the command of
// its Cancel button (its escape id) all the same, as the toolkit does when that
// button exists: the dialog's own Cancel handler runs, else the toolkit's,
// which ends it as the close box does. A dialog whose escape id is wxID_NONE
// keeps Escape to itself.
void EscapeClosesDialog(wxDialog& dialog);

// The windows' rows place a label 16 pixels above its control; where the
// toolkit's text is taller and reaches into the control below by a few
// pixels, the label moves up by as much, when the room above it is free.
void LiftLabelsAboveControls(wxWindow& parent);

class CResizingDialog : public wxDialog {
public:
    // templateSize: the client size the dialog's controls are laid out for.
    CResizingDialog(unsigned templateId, wxWindow* parent, const wxString& title,
                    const wxSize& templateSize,
                    long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    ~CResizingDialog() override;

    // Registers a control with anchor flags; returns its index, or -1 when the
    // flags are 0 (nothing is added).
    int AddControl(int id, unsigned flags);
    unsigned TemplateId() const { return templateId_; }
    // The template number in lower-case hexadecimal ("b3" for 179).
    virtual std::string GetProfileSection() const;

    // Runs when the dialog is first shown: restores placement and size when the
    // remember flag is set. Derived dialogs call it first.
    virtual bool OnInitDialog();
    void SaveWindowPlacement(const std::string& section);
    // Restores the section's "WindowPlacement" with its size taken from "CX"
    // and "CY" where they are kept, as plat::PlaceOnDisplays puts the
    // rectangle, grown to the dialog's minimum size, on the displays there
    // now: as saved when it lies wholly on them (at 0,0 too), else no larger
    // than the display it opens on and inside it, and then written anew when
    // the dialog ends. Sizes alone keep the place the toolkit gives the dialog.
    void LoadWindowPlacement(const std::string& section);

    // The minimum tracking size: the creation size unless a dialog fixes its own.
    virtual wxSize MinTrackSize() const { return minTrack_; }
    void ApplyMinTrackSize();

    // The size handling on a new client size: the first call records the size,
    // every later one moves the registered controls by the difference.
    void HandleSize(int cx, int cy, bool minimized);
    bool Resized() const { return resized_; }
    wxSize LastClientSize() const { return lastSize_; }
    wxRect GripRect() const;

    void SetRemember(bool on) { remember_ = on; }
    void SetGrip(bool on) { grip_ = on; }

    void EndModal(int retCode) override;

protected:
    // Saves placement and size when the window was resized, or opened
    // elsewhere than its record says (the closing step).
    void SaveOnClose();
    virtual void OnSizeEvent(wxSizeEvent& event);

private:
    void OnInitEvent(wxInitDialogEvent& event);
    void OnPaintEvent(wxPaintEvent& event);
    void OnMoveEvent(wxMoveEvent& event);

    bool remember_ = true;
    bool grip_ = true;
    wxSize minTrack_{0, 0};
    wxSize lastSize_{0, 0};
    bool resized_ = false;
    // The saved record put the dialog elsewhere than it says: written anew at close.
    bool rewrite_ = false;
    struct AnchoredControl {
        int id;
        unsigned flags;
    };
    std::vector<AnchoredControl> controls_;
    unsigned templateId_;
    wxRect normalRect_;
};

// Self-drawn static text in a font chosen by its owner (who keeps the font
// alive); alignment flags as the level meters pass them.
class CStaticFontColor : public wxControl {
public:
    enum : unsigned {
        kCentre = 0x20,
        kLeft = 0x40,
        kRight = 0x80,
        kVCentre = 0x100,
        kBottom = 0x200,
        kSingleLine = 0x400,
    };
    // The draw format chosen at each paint: exactly one of these.
    enum class Format { Centre, Right, Left, VCentre, Bottom, SingleLine, None };

    CStaticFontColor(wxWindow* parent, wxWindowID id, const wxString& label = {},
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

    void SetTextFont(const wxFont* font, unsigned flags);
    void SetAlignment(unsigned flags);
    void SetText(const wxString& text);
    const wxString& GetText() const { return text_; }
    Format DrawFormat() const;

    bool centre = false, left = true, right = false, bottom = false, vcentre = false, singleLine = false;

    // The text broken into lines that fit the width (word break, '&' literal).
    static std::vector<wxString> WrapText(wxDC& dc, const wxString& text, int width);

private:
    void OnPaint(wxPaintEvent& event);
    void OnClick(wxMouseEvent& event);
    wxSize DoGetBestSize() const override;

    const wxFont* font_ = nullptr;
    wxString text_;
};
