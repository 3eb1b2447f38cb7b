// The graph fonts: one set of "Arial" fonts from which every graph takes the
// font of a role in the size that suits the graph's rectangle.
#pragma once

#include <array>
#include <memory>

#include <wx/font.h>
#include <wx/gdicmn.h>

class GraphFonts {
public:
    enum SizeClass { kSmallClass = 0, kMediumClass = 1, kLargeClass = 2 };
    // Small when the rectangle is narrower than 500 or lower than 350 pixels,
    // medium when narrower than 800 or lower than 500, else large.
    static SizeClass ClassOf(const wxRect& graph);
    // Point size of a role (0 tiny, 1 small, 2 medium, 3 large) in a class.
    static int PointSize(int role, SizeClass sizeClass);

    GraphFonts();
    ~GraphFonts();

    // The role's font for the size class of the graph's rectangle. The fonts
    // belong to the set; callers only select them.
    const wxFont& TinyFont(const wxRect& graph);
    const wxFont& SmallFont(const wxRect& graph);
    const wxFont& MediumFont(const wxRect& graph);
    const wxFont& LargeFont(const wxRect& graph);

private:
    void Create();
    // The 6-pt font, then the small, medium and large roles' three sizes each.
    std::unique_ptr<wxFont> tiny_;
    std::array<std::array<std::unique_ptr<wxFont>, 3>, 3> roles_;
};

// The program-wide set; its fonts are made on first use.
extern GraphFonts theGraphFonts;
