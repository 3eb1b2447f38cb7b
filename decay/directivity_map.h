// What the directivity sonogram and contour plot compute without a window:
// the strips of a sonogram cell, the palette entries of levels and of the
// colour bar's stripes, the angle axis' label step and first label, and the
// placement of the contour labels. The view only puts these on a DC.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "decay/contour.h"
#include "decay/decay_render.h"
#include "shell/ui/pixel_mapping.h"

// Pixel rows top ... bottom - 1 in one palette entry.
struct SonogramStrip {
    int top, bottom, entry;
};
// One sonogram cell from y0 down to y1 between the levels of its upper and
// lower response: strips of min(3, y1 - y0) rows, the strip k rows below y0 in
// entry trunc(k (c1 - c0) / (y1 - y0) + 0.5 + c0) with c = |max(v, -R) / R * 249|
// (held to 0 ... 249); the last strip fills the rest down to y1. A cell
// without height has no strips.
std::vector<SonogramStrip> SonogramCellStrips(int y0, int y1, float level0, float level1, float rangeDb);
// The palette entry of a contour line's level: trunc(-249 max(z, -R) / R), held to 0 ... 249.
int DirContourEntry(double levelDb, double rangeDb);
// Stripe k of the colour bar (0 ... 249) from barTop: rows trunc(k H / 250) ... trunc((k + 1) H / 250).
SonogramStrip DirColourBarStripe(int barTop, int barHeight, int k);

// The angle axis' label step for the span of angles: 1, 2, 3, 5, 10, 20, 30 or 50.
int DirAngleLabelStep(float span);
// The first multiple of the step not below the first angle (a negative angle
// rounds toward zero: -175 with step 50 gives -150).
double DirFirstAngleLabel(double firstAngle, int step);
// The labelled angles: from DirFirstAngleLabel while not beyond the last angle.
std::vector<double> DirAngleLabels(double firstAngle, double lastAngle);

// A contour label put on the plot: its text's top-left corner.
struct ContourLabelPlace {
    int x, y, w, h;
    std::string text;
    bool listed;  // false: written over another label as a last resort
};
struct LabelExtent {
    int w, h;
};
// The labels of the labelled lines, in list order, over the plot (world x, y
// of the lines through map): at the line's first point, else at its middle
// point when the first overlapped a placed label, else at a further piece of
// the same level, else written at the middle anyway when no piece is left; a
// label that only runs past the plot's right edge is dropped.
std::vector<ContourLabelPlace> PlaceContourLabels(const ContourLines& lines, const PixelMapping& map,
                                                  const DecayRect& plot,
                                                  const std::function<LabelExtent(const std::string&)>& extent);
