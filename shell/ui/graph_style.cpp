#include "shell/ui/graph_style.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <wx/bitmap.h>
#include <wx/clipbrd.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>
#include <wx/window.h>

wxColour ColorRefToWx(ColorRef c) {
    return wxColour(static_cast<unsigned char>(c & 0xFF), static_cast<unsigned char>((c >> 8) & 0xFF),
                    static_cast<unsigned char>((c >> 16) & 0xFF));
}

ColorRef WxToColorRef(const wxColour& c) {
    return c.IsOk() ? MakeColorRef(c.Red(), c.Green(), c.Blue()) : 0;
}

ColorRef DesktopButtonFace() { return WxToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)); }

ColorRef DesktopButtonText() { return WxToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT)); }

void SorvGraphColorsSetDefaults() { SorvGraphColorsSetDefaults(DesktopButtonFace(), DesktopButtonText()); }

wxPenStyle GridStyleToPenStyle(int gridStyle) {
    switch (gridStyle) {
    case 1: return wxPENSTYLE_SHORT_DASH;
    case 2: return wxPENSTYLE_DOT;
    case 3: return wxPENSTYLE_DOT_DASH;
    case 4: return wxPENSTYLE_DOT_DASH;
    case 5: return wxPENSTYLE_TRANSPARENT;
    default: return wxPENSTYLE_SOLID;
    }
}

GraphPenSet::GraphPenSet() = default;

GraphPenSet::~GraphPenSet() {
    // Overlay pens first, then the named pens in reverse order.
    for (int i = kOverlay1; i < kCount; ++i) pens_[static_cast<std::size_t>(i)] = wxNullPen;
    for (int i = kOverlay1 - 1; i >= 0; --i) pens_[static_cast<std::size_t>(i)] = wxNullPen;
}

int DevicePixelPenWidth(const wxDC& dc) {
    double userX = 1, userY = 1, logicalX = 1, logicalY = 1;
    dc.GetUserScale(&userX, &userY);
    dc.GetLogicalScale(&logicalX, &logicalY);
    // Device pixels to a logical unit; a pen is as wide across as along, so
    // the narrower direction counts.
    const double scale = std::min(std::abs(userX * logicalX), std::abs(userY * logicalY));
    if (!(scale < 1.0) || !std::isfinite(scale)) return 1;
    constexpr double kWidest = 4096;  // a DC shrunk past any use still gets a pen it can make
    const double units = scale > 1.0 / kWidest ? 1.0 / scale : kWidest;
    // The scale is a quotient of sizes: a hair over a whole number is that number.
    return std::max(1, static_cast<int>(std::ceil(units - 1e-6)));
}

int GraphPenWidth(const wxDC& dc, int width) { return std::max(width, DevicePixelPenWidth(dc)); }

int CreateGraphPens(wxPen* pens, const PenRecipe* recipes, int count, int least) {
    for (int i = 0; i < count; ++i) {
        const PenRecipe& r = recipes[i];
        if (r.keep) continue;
        // Width 0, the thinnest line, is one unit of the picture: a pixel on
        // screen, and as wide on paper as a pixel of the picture scaled to the
        // page (as the text is); a pen of width 0 would stay one dot of the
        // printer there.
        pens[i] = wxPen(ColorRefToWx(r.color), std::max({r.width, least, 1}), GridStyleToPenStyle(r.style));
        if (!pens[i].IsOk()) return 0;
    }
    return 1;
}

int GraphPenSet::CreateFrom(const GraphColors& c, int curveWidth, int gridStyle) {
    const PenRecipe named[kOverlay1] = {
        {c.plot1, curveWidth, 0}, {c.plot2, curveWidth, 0},  {c.plot3, curveWidth, 0},
        {c.target, 0, 0},         {c.marker, curveWidth, 0}, {c.grid, 0, gridStyle},
        {c.subgrid, 0, gridStyle}, {c.tick, 0, 0},           {c.cursor, 0, 0},
    };
    std::array<PenRecipe, kCount> recipes;
    for (int i = 0; i < kCount; ++i)
        recipes[static_cast<std::size_t>(i)] =
            i < kOverlay1 ? named[i] : PenRecipe{c.OverlayColor(i - kOverlay1), curveWidth, 0};
    recipes_ = recipes;
    least_ = 1;
    return CreateGraphPens(pens_.data(), recipes_.data(), kCount);
}

void FitGraphPens(const wxDC& dc, wxPen* pens, const PenRecipe* recipes, int count, int& least) {
    const int wanted = DevicePixelPenWidth(dc);
    // Pens never made stay unmade.
    if (wanted == least || count <= 0 || !pens[0].IsOk()) return;
    if (CreateGraphPens(pens, recipes, count, wanted)) least = wanted;
}

void GraphPenSet::FitTo(const wxDC& dc) { FitGraphPens(dc, pens_.data(), recipes_.data(), kCount, least_); }

int GraphPenSet::Create(int bwFlag, int thick) {
    const GraphColors& c = bwFlag ? *SorvBWGraphColorsGet() : *SorvGraphColorsGet();
    return CreateFrom(c, thick ? 2 : 1, SorvGridStyleGet());
}

void GraphPenSet::UseColor(int thick) { CreateFrom(*SorvGraphColorsGet(), thick ? 2 : 0, SorvGridStyleGet()); }

void GraphPenSet::UseBlackWhite(int thick) {
    CreateFrom(*SorvBWGraphColorsGet(), thick ? 2 : 0, SorvGridStyleGet());
}

void GetGraphSizeRect(int index, wxRect* rect) {
    static constexpr int kSizes[7][2] = {{400, 266}, {400, 266}, {512, 340}, {600, 400},
                                         {800, 530}, {1024, 680}, {1200, 800}};
    if (!rect) return;
    if (index < 0 || index > 6) index = 0;
    *rect = wxRect(0, 0, kSizes[index][0], kSizes[index][1]);
}

int CopyBitmapToClipboard(wxWindow* window) {
    if (!window) return 0;
    const wxSize size = window->GetClientSize();
    wxBitmap bmp(std::max(1, size.x), std::max(1, size.y), 24);
    {
        wxClientDC src(window);
        wxMemoryDC dst(bmp);
        dst.Blit(0, 0, size.x, size.y, &src, 0, 0);
        dst.SelectObject(wxNullBitmap);
    }
    if (wxTheClipboard->Open()) {
        wxTheClipboard->Clear();
        wxTheClipboard->SetData(new wxBitmapDataObject(bmp));  // the clipboard owns it
        wxTheClipboard->Close();
    }
    return 1;
}

void DrawProgramName(wxDC* dc, ColorRef textColor, const wxFont& font, int x, int y, int vertical,
                     const char* name) {
    if (!dc || !name) return;
    const wxString kName = wxString::FromUTF8(name);
    const wxColour oldColor = dc->GetTextForeground();
    const wxFont oldFont = dc->GetFont();
    if (font.IsOk()) dc->SetFont(font);
    dc->SetTextForeground(ColorRefToWx(textColor));
    const wxSize extent = dc->GetTextExtent(kName);
    if (!vertical) {
        dc->DrawText(kName, x, y);
    } else {
        const int step = extent.y - 2;
        for (size_t i = 0; i < kName.length(); ++i)
            dc->DrawText(wxString(kName[i]), x, y + static_cast<int>(i) * step);
    }
    dc->SetTextForeground(oldColor);
    if (oldFont.IsOk()) dc->SetFont(oldFont);
}
