// The program's own random numbers: uniform, approximately Gaussian and pink.
//
// One deterministic generator serves the whole process. It seeds itself with
// 12345 on first use and is never reseeded unless RngSeed is called, so every
// run draws the same noise. The generator is shared by the output worker
// thread (on-the-fly noise) and the GUI thread (tables, dither, file output);
// every call takes one internal lock, so the sequence seen by a single thread
// is exactly the documented one.
#pragma once

#include <cstdint>

// Returns to the state at program start: the next draw seeds with 12345 and
// the next pink sample starts from cleared rows.
void RngRestart();

// (Re)seeds the generator; 0 is taken as 0xFFFFFFFF.
void RngSeed(std::uint32_t seed);

// Raw 32-bit output.
std::uint32_t RngNextWord();

// Uniform number in [0, 1): the next word times 2^-32.
double RngUniform();

// Sum of eight uniform draws, scaled to [-1, 1): bell-shaped, not exactly normal.
double RngGaussian();

// One pink-noise sample in [-1, 1) (sixteen-row Voss-McCartney).
float RngPink();
