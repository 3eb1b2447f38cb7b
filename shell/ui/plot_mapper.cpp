/*
 * Turns world coordinates into pixels of a plot rectangle and sends the lines, points and fills to
 * a drawing target. The device area and the world window may be set in either order, since each
 * recomputes the scales from both. World drawing goes through the mapping; pixel drawing only adds
 * origin_, which a new device area puts back to its top left corner. Without a target nothing is
 * drawn, but the conversions still work.
 */
#include "shell/ui/plot_mapper.h"

#include <algorithm>
#include <cmath>

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/pen.h>

// ---- DcPlotTarget ----

void DcPlotTarget::MoveTo(int x, int y) {
    x_ = x;
    y_ = y;
}

// The position moves on even without a DC. DrawLine leaves out the end pixel, which the next line
// of a chain then starts with.
void DcPlotTarget::LineTo(int x, int y) {
    if (dc_) dc_->DrawLine(x_, y_, x, y);
    x_ = x;
    y_ = y;
}

void DcPlotTarget::SetPixel(int x, int y, const wxColour& colour) {
    if (!dc_) return;
    const wxPen old = dc_->GetPen();
    dc_->SetPen(wxPen(colour));
    dc_->DrawPoint(x, y);
    dc_->SetPen(old);
}

void DcPlotTarget::FillRect(int x, int y, int width, int height, const wxColour& colour) {
    if (!dc_ || width <= 0 || height <= 0) return;
    const wxPen oldPen = dc_->GetPen();
    const wxBrush oldBrush = dc_->GetBrush();
    // With a pen set, the edge pixels would take its colour instead of the fill's.
    dc_->SetPen(*wxTRANSPARENT_PEN);
    dc_->SetBrush(wxBrush(colour));
    dc_->DrawRectangle(x, y, width, height);
    dc_->SetBrush(oldBrush);
    dc_->SetPen(oldPen);
}

void DcPlotTarget::SetClipRect(const wxRect& rect) {
    if (!dc_) return;
    // wxDC intersects a new clipping region with the one in force, so without this the area could
    // only shrink.
    dc_->DestroyClippingRegion();
    dc_->SetClippingRegion(rect);
}

void DcPlotTarget::ResetClip() {
    if (dc_) dc_->DestroyClippingRegion();
}

// ---- CPlotMapper ----

CPlotMapper::CPlotMapper() = default;

// A clip still on is taken off the target here, so that target must outlive the mapper.
CPlotMapper::~CPlotMapper() {
    if (clipped_) ResetClip();
}

void CPlotMapper::SetDeviceArea(wxDC* dc, int left, int top, int right, int bottom) {
    dcTarget_.SetDc(dc);
    SetDeviceArea(dc ? static_cast<PlotTarget*>(&dcTarget_) : nullptr, left, top, right, bottom);
}

void CPlotMapper::SetDeviceRect(wxDC* dc, const wxRect& r) {
    SetDeviceArea(dc, r.x, r.y, r.x + r.width, r.y + r.height);
}

void CPlotMapper::SetDeviceArea(PlotTarget* target, int left, int top, int right, int bottom) {
    target_ = target;
    left_ = left;
    top_ = top;
    right_ = right;
    bottom_ = bottom;
    origin_ = wxPoint(left, top);
    Rescale();
}

void CPlotMapper::SetWorldRect(double xMin, double yMin, double xMax, double yMax) {
    x0_ = xMin;
    y0_ = yMin;
    x1_ = xMax;
    y1_ = yMax;
    Rescale();
}

void CPlotMapper::Rescale() {
    // A world window of no width or height (or not finite) maps everything to
    // the window's first edge instead of dividing by zero.
    const double wx = x1_ - x0_, wy = y1_ - y0_;
    // With the device 0 to 100 both ways and the world 0 to 1, sx_ is 100 and sy_ is (0 - 100) / 1
    // = -100.
    sx_ = (wx != 0 && std::isfinite(wx)) ? (right_ - left_) / wx : 0.0;
    sy_ = (wy != 0 && std::isfinite(wy)) ? (top_ - bottom_) / wy : 0.0;
}

int CPlotMapper::WorldToPixelX(double x) const { return Mapping().X(x); }

int CPlotMapper::WorldToPixelY(double y) const { return Mapping().Y(y); }

double CPlotMapper::PixelToWorldX(int px) const {
    if (sx_ == 0) return x0_;
    return (px - left_) / sx_ + x0_;
}

double CPlotMapper::PixelToWorldY(int py) const {
    if (sy_ == 0) return y0_;
    return (py - bottom_) / sy_ + y0_;
}

void CPlotMapper::MoveTo(double x, double y) {
    if (target_) target_->MoveTo(WorldToPixelX(x), WorldToPixelY(y));
}

void CPlotMapper::LineTo(double x, double y) {
    if (target_) target_->LineTo(WorldToPixelX(x), WorldToPixelY(y));
}

void CPlotMapper::DrawBar(double x1, double y1, double x2, double y2) {
    if (!target_) return;
    const int p1x = WorldToPixelX(x1), p1y = WorldToPixelY(y1);
    const int p2x = WorldToPixelX(x2), p2y = WorldToPixelY(y2);
    target_->MoveTo(p1x, p1y);
    target_->LineTo(p1x, p2y);
    target_->LineTo(p2x, p2y);
    target_->LineTo(p2x, p1y);
    target_->LineTo(p1x, p1y);
    // On that same area a bar from 0 up to 0.5 has p1y 100 and p2y 50, so the second top line runs
    // at 51. At p2y 99 it would fall on the bottom edge and is left out.
    if (p2y + 1 < p1y) {
        target_->MoveTo(p1x, p2y + 1);
        target_->LineTo(p2x, p2y + 1);
    }
}

bool CPlotMapper::SetClip() {
    hasRegion_ = true;
    if (!target_) return false;
    target_->SetClipRect(wxRect(left_, top_, std::max(0, right_ - left_), std::max(0, bottom_ - top_)));
    clipped_ = true;
    return true;
}

void CPlotMapper::ResetClip() {
    hasRegion_ = false;
    if (target_) target_->ResetClip();
    clipped_ = false;
}

// The offsets count from the device corner, not from the previous origin: with left_ 50, a dx of
// 10 gives 60 however often it is set. The returned point is absolute, so it can't be passed back
// as offsets.
wxPoint CPlotMapper::SetPixelOrigin(int dx, int dy) {
    const wxPoint old = origin_;
    origin_ = wxPoint(left_ + dx, top_ + dy);
    return old;
}

void CPlotMapper::MoveToPixel(int x, int y) {
    if (target_) target_->MoveTo(origin_.x + x, origin_.y + y);
}

void CPlotMapper::LineToPixel(int x, int y) {
    if (target_) target_->LineTo(origin_.x + x, origin_.y + y);
}

void CPlotMapper::SetPixelAt(int x, int y, const wxColour& colour) {
    if (target_) target_->SetPixel(origin_.x + x, origin_.y + y, colour);
}

void CPlotMapper::FillPixelRect(int left, int top, int right, int bottom, const wxColour& colour) {
    if (target_) target_->FillRect(origin_.x + left, origin_.y + top, right - left, bottom - top, colour);
}

// The lines run through the right and bottom pixels themselves, which FillPixelRect with the same
// numbers leaves out.
void CPlotMapper::FramePixelRect(int left, int top, int right, int bottom) {
    if (!target_) return;
    target_->MoveTo(origin_.x + left, origin_.y + top);
    target_->LineTo(origin_.x + left, origin_.y + bottom);
    target_->LineTo(origin_.x + right, origin_.y + bottom);
    target_->LineTo(origin_.x + right, origin_.y + top);
    target_->LineTo(origin_.x + left, origin_.y + top);
}
