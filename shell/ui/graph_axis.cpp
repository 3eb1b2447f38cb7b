/*
 * Works out how a graph's axes and keyboard cursor move, with no drawing or window state of its
 * own. The functions that change a value take it by reference and return false with it untouched
 * when the move is refused, so a caller needs to redraw only on true. The zoom and frequency steps
 * take their next value from list helpers and add their own limits.
 */
#include "shell/ui/graph_axis.h"

#include <cmath>

#include "shell/ui/graph_helpers.h"

float DbAxisStep(const DbAxis& axis) {
    const int divisions = axis.divisions > 0 ? axis.divisions : 1;
    float step = axis.range / static_cast<float>(divisions);
    // Written as a negated test so that NaN also ends up as 0.1.
    if (!(step >= 0.1f)) step = 0.1f;
    // A range of 20 in 10 divisions gives 2, which becomes 1; a range of 50 gives 5 and is kept.
    if (step > 1.0f && step < 5.0f) step = 1.0f;
    return step;
}

bool DbAxisShift(DbAxis& axis, int s) {
    const float step = DbAxisStep(axis);
    if (s >= 0) {
        if (!(axis.top - axis.range > -200.0f)) return false;
        // Rounded up to a multiple of 0.1 dB (a hair below absorbs float noise).
        const double lowered = std::ceil((static_cast<double>(axis.top) - step) * 10.0 - 1e-6) / 10.0;
        // A top of 20.05 with a step of 5 comes to 15.05 and is stored as 15.1.
        axis.top = static_cast<float>(lowered);
        return true;
    }
    if (!(axis.top < 200.0f)) return false;
    axis.top = RoundAxisMax(axis.top + step, step);
    return true;
}

bool DbAxisZoom(DbAxis& axis, int z) {
    const float next = z < 0 ? StepUpDbRange(axis.range) : StepDownDbRange(axis.range);
    // An unchanged value means the list has no further step in that direction.
    if (next > 200.0f || next < 0.5f || next == axis.range) return false;
    axis.range = next;
    return true;
}

bool StepLowFrequency(float& low, float high, int d) {
    float next;
    if (d <= 0) {
        next = StepUpDecadeValue(low);
        // Keeps at least a factor of two between the limits: with high at 1000, low can't pass
        // 500.
        if (next > high / 2) return false;
    } else {
        next = StepDownDecadeValue(low);
    }
    if (next == low) return false;
    low = next;
    return true;
}

bool StepHighFrequency(float low, float& high, int d) {
    float next;
    if (d <= 0) {
        next = StepUpDecadeValue(high);
    } else {
        next = StepDownDecadeValue(high);
        if (next < 2 * low) return false;
    }
    if (next == high) return false;
    high = next;
    return true;
}

bool CursorStepper::Left(int& cursor) {
    // The strict limit keeps Left from reaching index 0. From 3, the first press gives 2, and the
    // second, now with a step of 2, is refused.
    if (step_ >= cursor) return false;
    cursor -= step_;
    ++step_;
    return true;
}

bool CursorStepper::Right(int& cursor, int count, bool clampToLast) {
    if (cursor + step_ < count) {
        cursor += step_;
        ++step_;
        return true;
    }
    // With 10 points, the cursor at 7 and a step of 4, the target 11 is too far, so the cursor
    // goes to 9.
    if (clampToLast && cursor < count - 1) {
        cursor = count - 1;
        ++step_;
        return true;
    }
    return false;
}

int PlainFooterLines(bool addFile, bool hasCaption) { return (addFile ? 1 : 0) + (hasCaption ? 1 : 0); }

int FooterExtraHeight(int lines, int lineHeight) { return lines > 0 ? lines * lineHeight + 4 : 0; }
int DbAxisDivisions(float range) {
    // The comparison is exact, so a range has to be the very float listed; a value slightly off
    // 1.2 gets 10 divisions.
    for (float r : {120.0f, 80.0f, 40.0f, 12.0f, 8.0f, 4.0f, 1.2f, 0.8f, 0.4f})
        if (range == r) return 8;
    for (float r : {90.0f, 45.0f, 9.0f, 0.9f})
        if (range == r) return 9;
    for (float r : {140.0f, 70.0f, 35.0f, 14.0f, 7.0f, 3.5f, 1.4f, 0.7f, 0.35f})
        if (range == r) return 7;
    return 10;
}
