/*
 * Checks the logic of the colour setup without opening a window. BindGraphColors gives pointers
 * into a scheme, ColorSetupLoad copies the colours behind them into a set of values, and edits
 * stay in that copy until ColorSetupApply writes them back and returns the grid style. The bound
 * scheme therefore has to outlive its pointers.
 */
#include <gtest/gtest.h>

#include "shell/ui/color_dlg.h"

namespace {

// Overlay i gets 0x100000 + i, so overlay 3 is 0x100003 and a swapped or repeated entry is
// noticed.
GraphColors Scheme() {
    GraphColors c;
    c.plot1 = 0x010101;
    c.graphBackground = 0x080808;
    c.target = 0x0E0E0E;
    for (int i = 0; i < kOverlayColorCount; ++i) c.overlay[static_cast<std::size_t>(i)] = 0x100000u + i;
    c.distinctOverlayColors = 1;
    return c;
}

}  // namespace

TEST(ColorSetupLogic, SingleSwatchesFollowTheTableOrder) {
    GraphColors c = Scheme();
    ColorSetupWords w = BindGraphColors(c);
    ASSERT_EQ(w.singles.size(), 10u);
    EXPECT_EQ(w.singles[0], &c.graphBackground);
    EXPECT_EQ(w.singles[1], &c.tick);
    EXPECT_EQ(w.singles[2], &c.plot1);
    EXPECT_EQ(w.singles[9], &c.target);
    EXPECT_EQ(w.overlays[14], &c.overlay[14]);
    // Grid style 2 loads as dotted and 0 as solid; ColorSetupApply returns the same two numbers.
    const ColorSetupValues v = ColorSetupLoad(w, 2);
    EXPECT_TRUE(v.dottedGrid);
    EXPECT_FALSE(v.sameColor);
    EXPECT_EQ(v.singles[0], 0x080808u);
    EXPECT_EQ(v.overlays[3], 0x100003u);
    EXPECT_FALSE(ColorSetupLoad(w, 0).dottedGrid);
}

TEST(ColorSetupLogic, SameColorKeepsTheIndividualOverlayColours) {
    GraphColors c = Scheme();
    const GraphColors before = c;
    ColorSetupWords w = BindGraphColors(c);
    ColorSetupValues v = ColorSetupLoad(w, 0);
    v.overlays[5] = 0xABCDEF;  // an edit, then "All overlays with same color"
    v.sameColor = true;
    // With the flag set, all the shown overlays become the stored first colour, 0x100000, and the
    // edit at 5 is lost.
    ColorSetupShowOverlays(v, w);
    for (ColorRef o : v.overlays) EXPECT_EQ(o, before.overlay[0]);
    // Apply must skip the overlays while the flag is set, or the copies of 0x100000 would replace
    // the individual colours for good.
    EXPECT_EQ(ColorSetupApply(v, w), 0);
    EXPECT_EQ(c.distinctOverlayColors, 0);
    EXPECT_EQ(c.overlay, before.overlay);  // words 15..29 as they were

    // Reopened: every swatch shows the first colour; clearing the box shows the old ones.
    v = ColorSetupLoad(w, 0);
    EXPECT_TRUE(v.sameColor);
    for (ColorRef o : v.overlays) EXPECT_EQ(o, before.overlay[0]);
    v.sameColor = false;
    ColorSetupShowOverlays(v, w);
    for (int i = 0; i < kOverlayColorCount; ++i) EXPECT_EQ(v.overlays[static_cast<std::size_t>(i)], before.overlay[static_cast<std::size_t>(i)]);
    v.overlays[2] = 0x123456;
    v.dottedGrid = true;
    EXPECT_EQ(ColorSetupApply(v, w), 2);
    EXPECT_EQ(c.distinctOverlayColors, 1);
    EXPECT_EQ(c.overlay[2], 0x123456u);
}

TEST(ColorSetupLogic, DefaultLoadsTheDefaultsAndClearsDotted) {
    GraphColors c = Scheme(), d;
    MakeGraphColorsDefaults(0xF0F0F0, 0, d, c);  // c gets other colours than d
    // Loads as sameColor, so Default has to show the first default overlay in every swatch instead
    // of the separate ones.
    c.distinctOverlayColors = 0;
    ColorSetupWords w = BindGraphColors(c), dw = BindGraphColors(d);
    ColorSetupValues v = ColorSetupLoad(w, 2);
    ColorSetupDefault(v, dw);
    EXPECT_FALSE(v.dottedGrid);
    EXPECT_TRUE(v.sameColor);  // unchanged by Default
    EXPECT_EQ(v.singles[2], d.plot1);
    for (ColorRef o : v.overlays) EXPECT_EQ(o, d.overlay[0]);
}
