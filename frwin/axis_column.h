// The upper group of the right column in the frequency-response windows.
#pragma once

class GraphDialog;

// "Top" and "Range", each label with its arrows beside it, then the Fit and
// Set buttons one under the other, `buttonWidth` wide, from row 28 at x.
// Returns the row below Set.
int AddAxisColumn(GraphDialog& dialog, int x, int buttonWidth);
