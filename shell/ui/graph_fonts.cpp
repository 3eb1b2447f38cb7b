/*
 * Serves Arial fonts sized to a graph's rectangle. The getters first run Create, which builds the
 * ten fonts on the first request, then use the rectangle's size class as a column of the role
 * table. The global set starts empty, so no wxFont is made during static initialisation.
 */
#include "shell/ui/graph_fonts.h"

GraphFonts theGraphFonts;

namespace {
// Rows: small, medium, large role; columns: size class.
constexpr int kRolePoints[3][3] = {{8, 9, 11}, {9, 10, 12}, {10, 12, 14}};
constexpr int kTinyPoints = 6;
}  // namespace

GraphFonts::SizeClass GraphFonts::ClassOf(const wxRect& graph) {
    const int w = graph.width, h = graph.height;
    if (w < 500 || h < 350) return kSmallClass;
    if (w < 800 || h < 500) return kMediumClass;
    return kLargeClass;
}

int GraphFonts::PointSize(int role, SizeClass c) {
    // The small class needs its own branch, as c - 1 would be -1; a medium graph gives 8 points, a
    // large one 9.
    if (role == 0) return c == kSmallClass ? kTinyPoints : kRolePoints[0][c - 1];
    return kRolePoints[role - 1][c];
}

GraphFonts::GraphFonts() = default;
GraphFonts::~GraphFonts() = default;

void GraphFonts::Create() {
    // tiny_ stands for the whole set, so fonts already handed out are not replaced.
    if (tiny_) return;
    auto make = [](int points) {
        return std::make_unique<wxFont>(wxFontInfo(points).FaceName(wxS("Arial")));
    };
    tiny_ = make(kTinyPoints);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) roles_[r][c] = make(kRolePoints[r][c]);
}

const wxFont& GraphFonts::TinyFont(const wxRect& graph) {
    Create();
    const SizeClass c = ClassOf(graph);
    // The tiny role borrows the small role's two smaller fonts.
    return c == kSmallClass ? *tiny_ : *roles_[0][c - 1];
}

const wxFont& GraphFonts::SmallFont(const wxRect& graph) {
    Create();
    return *roles_[0][ClassOf(graph)];
}

const wxFont& GraphFonts::MediumFont(const wxRect& graph) {
    Create();
    return *roles_[1][ClassOf(graph)];
}

const wxFont& GraphFonts::LargeFont(const wxRect& graph) {
    Create();
    return *roles_[2][ClassOf(graph)];
}
