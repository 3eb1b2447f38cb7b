// Off-screen drawing for one paint: everything drawn through Dc() lands in a
// bitmap that is copied to the target in one block when the object ends.
// On a printer the drawing goes straight to the printer.
#pragma once

#include <optional>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/gdicmn.h>

class wxDC;

class CMemDC {
public:
    // area in the target's logical units; none takes the target's clipping box.
    CMemDC(wxDC& target, const wxRect* area = nullptr);
    ~CMemDC();
    CMemDC(const CMemDC&) = delete;
    CMemDC& operator=(const CMemDC&) = delete;

    // The DC to draw on: the memory DC, or the target when printing.
    wxDC& Dc();
    bool IsOffScreen() const { return offScreen_; }
    const wxRect& Area() const { return area_; }

private:
    wxDC& target_;
    wxRect area_;
    bool offScreen_ = false;
    wxBitmap bitmap_;
    std::optional<wxMemoryDC> mem_;
};

// True for a DC that prints (a printer or PostScript DC).
bool IsPrintingDc(const wxDC& dc);
