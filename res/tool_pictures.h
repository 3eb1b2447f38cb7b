// Pictures drawn in code for the programs' toolbars and icons: a tile of the
// given size and background, then the program's drawing. Header-only; the
// resource libraries of the programs include it.
#pragma once

#include <functional>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/icon.h>

inline wxBitmap DrawToolPicture(int size, const wxColour& background, const std::function<void(wxDC&)>& draw) {
    wxBitmap bmp(size, size, 24);
    {
        wxMemoryDC dc(bmp);
        dc.SetBackground(wxBrush(background));
        dc.Clear();
        draw(dc);
    }
    return bmp;
}

inline wxIcon IconFromPicture(const wxBitmap& picture) {
    wxIcon icon;
    icon.CopyFromBitmap(picture);
    return icon;
}
