/*
 * Gives a memory DC the target's scales and an origin at the area's corner, so callers draw in the
 * target's own coordinates, and copies the result back in the destructor. A printing target or a
 * failed bitmap bypasses this, and Dc() then returns the target itself.
 */
#include "shell/ui/mem_dc.h"

#include <algorithm>

#include <wx/dc.h>
#include <wx/dcprint.h>
#include <wx/dcps.h>

bool IsPrintingDc(const wxDC& dc) {
    return dc.IsKindOf(wxCLASSINFO(wxPrinterDC)) || dc.IsKindOf(wxCLASSINFO(wxPostScriptDC));
}

CMemDC::CMemDC(wxDC& target, const wxRect* area) : target_(target) {
    if (area) {
        area_ = *area;
    } else {
        wxCoord x = 0, y = 0, w = 0, h = 0;
        target.GetClippingBox(&x, &y, &w, &h);
        // An empty clipping box falls back to the whole surface, converted from device to logical
        // units.
        if (w <= 0 || h <= 0) {
            const wxSize size = target.GetSize();
            x = target.DeviceToLogicalX(0);
            y = target.DeviceToLogicalY(0);
            w = target.DeviceToLogicalXRel(size.x);
            h = target.DeviceToLogicalYRel(size.y);
        }
        area_ = wxRect(x, y, w, h);
    }
    offScreen_ = !IsPrintingDc(target);
    if (!offScreen_) return;

    // Bitmaps are sized in device pixels: 200 logical units at user scale 2 need 400.
    const int devW = std::max(1, target.LogicalToDeviceXRel(area_.width));
    const int devH = std::max(1, target.LogicalToDeviceYRel(area_.height));
    bitmap_.Create(devW, devH);
    if (!bitmap_.IsOk()) {
        offScreen_ = false;  // nothing new is shown; drawing goes to the target
        return;
    }
    mem_.emplace(bitmap_);
    mem_->SetMapMode(target.GetMapMode());
    double sx = 1, sy = 1;
    target.GetUserScale(&sx, &sy);
    mem_->SetUserScale(sx, sy);
    target.GetLogicalScale(&sx, &sy);
    mem_->SetLogicalScale(sx, sy);
    // A logical point of the target lands at the same place in the bitmap.
    mem_->SetLogicalOrigin(area_.x, area_.y);
}

CMemDC::~CMemDC() {
    if (!offScreen_ || !mem_) return;
    // Uses target_, so the target must outlive this object.
    target_.Blit(area_.x, area_.y, area_.width, area_.height, &*mem_, area_.x, area_.y, wxCOPY);
    mem_->SelectObject(wxNullBitmap);
}

wxDC& CMemDC::Dc() {
    if (offScreen_ && mem_) return *mem_;
    return target_;
}
