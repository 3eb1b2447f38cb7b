// World-to-pixel mapping of a plot and drawing in world units.
#pragma once

#include <wx/colour.h>
#include <wx/gdicmn.h>

#include "shell/ui/pixel_mapping.h"

class wxDC;

// What the mapper draws on. A line excludes its end pixel.
class PlotTarget {
public:
    virtual ~PlotTarget() = default;
    virtual void MoveTo(int x, int y) = 0;
    virtual void LineTo(int x, int y) = 0;
    virtual void SetPixel(int x, int y, const wxColour& colour) = 0;
    virtual void FillRect(int x, int y, int width, int height, const wxColour& colour) = 0;
    // Restricts drawing to the rectangle (right and bottom excluded).
    virtual void SetClipRect(const wxRect& rect) = 0;
    // Removes every clipping.
    virtual void ResetClip() = 0;
};

// A PlotTarget over a wxDC with the current pen; keeps the current position.
class DcPlotTarget : public PlotTarget {
public:
    explicit DcPlotTarget(wxDC* dc = nullptr) : dc_(dc) {}
    void SetDc(wxDC* dc) { dc_ = dc; }
    wxDC* Dc() const { return dc_; }

    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void SetPixel(int x, int y, const wxColour& colour) override;
    void FillRect(int x, int y, int width, int height, const wxColour& colour) override;
    void SetClipRect(const wxRect& rect) override;
    void ResetClip() override;

private:
    wxDC* dc_;
    int x_ = 0, y_ = 0;
};

class CPlotMapper {
public:
    CPlotMapper();
    ~CPlotMapper();
    CPlotMapper(const CPlotMapper&) = delete;
    CPlotMapper& operator=(const CPlotMapper&) = delete;

    // The target and the plot rectangle in the target's pixels; the pixel
    // origin becomes (left, top); the world window stays.
    void SetDeviceArea(wxDC* dc, int left, int top, int right, int bottom);
    void SetDeviceRect(wxDC* dc, const wxRect& rect);
    void SetDeviceArea(PlotTarget* target, int left, int top, int right, int bottom);
    void SetWorldRect(double xMin, double yMin, double xMax, double yMax);

    int WorldToPixelX(double x) const;
    int WorldToPixelY(double y) const;
    double PixelToWorldX(int px) const;
    double PixelToWorldY(int py) const;

    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    // A bar from the axis bottom y1 to the value y2 between the edges x1 and x2;
    // the top edge is two pixels thick when the bar is taller than one pixel.
    void DrawBar(double x1, double y1, double x2, double y2);

    // Clips the target to the device rectangle; true when a target was clipped.
    bool SetClip();
    void ResetClip();
    bool IsClipped() const { return clipped_; }

    // Origin of the pixel-relative operations: (device left + dx, device top + dy).
    // Returns the previous origin.
    wxPoint SetPixelOrigin(int dx, int dy);
    wxPoint PixelOrigin() const { return origin_; }
    void MoveToPixel(int x, int y);
    void LineToPixel(int x, int y);
    void SetPixelAt(int x, int y, const wxColour& colour);
    void FillPixelRect(int left, int top, int right, int bottom, const wxColour& colour);
    void FramePixelRect(int left, int top, int right, int bottom);

    int DeviceLeft() const { return left_; }
    int DeviceTop() const { return top_; }
    int DeviceRight() const { return right_; }
    int DeviceBottom() const { return bottom_; }
    double XMin() const { return x0_; }
    double YMin() const { return y0_; }
    double XMax() const { return x1_; }
    double YMax() const { return y1_; }
    double XScale() const { return sx_; }
    double YScale() const { return sy_; }
    // The numbers of WorldToPixelX and WorldToPixelY, for window-free code.
    PixelMapping Mapping() const { return {x0_, y0_, sx_, sy_, left_, bottom_}; }
    PlotTarget* Target() const { return target_; }

private:
    void Rescale();

    PlotTarget* target_ = nullptr;
    DcPlotTarget dcTarget_;
    bool hasRegion_ = false;
    bool clipped_ = false;
    int left_ = 0, top_ = 0, right_ = 100, bottom_ = 100;
    wxPoint origin_{0, 0};
    double x0_ = 0, y0_ = 0, x1_ = 1, y1_ = 1;
    double sx_ = 100.0, sy_ = -100.0;
};
