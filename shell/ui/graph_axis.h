// Axis operations and cursor stepping shared by the graph windows: moving and
// zooming a dB axis, stepping the frequency limits through the decade list,
// and the accelerating cursor of held arrow keys.
#pragma once

// A vertical dB axis: its top and range (dB) and the number of divisions.
struct DbAxis {
    float top = 20.0f;
    float range = 50.0f;
    int divisions = 10;
};

// Divisions of a magnitude axis by its range: 8 for 120, 80, 40, 12, 8, 4,
// 1.2, 0.8, 0.4 dB, 9 for 90, 45, 9, 0.9 dB, 7 for 140, 70, 35, 14, 7, 3.5, 1.4,
// 0.7, 0.35 dB, else 10.
int DbAxisDivisions(float range);
// s >= 0 lowers the top by one step (while the bottom is above -200 dB, rounded
// up to 0.1 dB); s < 0 raises it (while the top is below 200 dB, snapped to the
// division size). True when the axis changed.
bool DbAxisShift(DbAxis& axis, int s);
// z < 0 takes the next larger range (refused above 200 dB), z >= 0 the next
// smaller one (refused below 0.5 dB); the top stays. True when it changed.
bool DbAxisZoom(DbAxis& axis, int z);
// The step of one shift: the division size, at least 0.1 dB, 1 dB when it lies
// strictly between 1 and 5 dB.
float DbAxisStep(const DbAxis& axis);

// d <= 0 raises the low limit one decade-list step (refused above half the high
// limit), d > 0 lowers it. True when it changed.
bool StepLowFrequency(float& low, float high, int d);
// d <= 0 raises the high limit, d > 0 lowers it (refused below twice the low limit).
bool StepHighFrequency(float low, float& high, int d);

// The keyboard cursor: Left and Right move by the step counter and then
// increase it, so a held key accelerates; a key release resets it to 1.
class CursorStepper {
public:
    // Moves when the counter is smaller than the cursor index.
    bool Left(int& cursor);
    // Moves when the cursor stays below `count` (the valid points); with
    // clampToLast the move stops at the last valid point instead.
    bool Right(int& cursor, int count, bool clampToLast = false);
    void KeyUp() { step_ = 1; }
    int Step() const { return step_; }
    // The step of this press, the next press one more (for a cursor that clamps itself).
    int Take() { return step_++; }

private:
    int step_ = 1;
};

// Lines of a copy's plain footer: the file-and-date line and the caption.
int PlainFooterLines(bool addFile, bool hasCaption);
// Height a footer of `lines` lines adds below a copied graph: 4 pixels more
// than the lines, 0 without lines.
int FooterExtraHeight(int lines, int lineHeight);
