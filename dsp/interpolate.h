// Reading a uniformly sampled curve at an arbitrary abscissa.
#pragma once

// v[i] is the curve at start + i·step (count samples). Returns its value at x
// by mode 0 linear, mode 1 four-point cubic (Catmull-Rom) or any other mode
// Akima's interpolation. The cubic modes need count ≥ 3 and fall back to
// linear below that. x is held to the sampled range; at the last sample every
// mode returns that sample. count ≤ 0 gives 0.
float SpecInterpolate(int count, float start, float step, const float* v, float x, int mode);
