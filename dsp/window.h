// Data windows applied before an FFT, their level corrections and names.
//
// Window types (shared by the settings of every analysis):
//   0 uniform (no window), 1 Hanning, 2 Blackman3, 3 Blackman4, 4 Kaiser5
//   (β = 5π), 5 Kaiser7 (β = 7π), 6 Flat-top (peak 1), 7 exponential e^(−2i/n).
// Types 1, 2, 3 and 6 are periodic of period n (w[0] is the end value, the
// peak at i = n/2); the Kaiser windows are symmetric over the n points.
#pragma once

// Fills table[0 … n−1] with the weights of type 1 … 7; other types leave the
// table as it is.
void WinMake(int type, float* table, int n);
// Multiplies data[i] by the weight WinMake would store, for types 1 … 7.
void WinApply(int type, float* data, int n);
// Fades out the end with the falling half of a symmetric Hann window of length
// L = n/4 (type 1: the last eighth), n/2 (type 2: last quarter) or n (type 3:
// last half); other types, and windows shorter than 2 samples, do nothing.
void WinApplyHannTail(int type, float* data, int n);
// Factor that undoes the window's loss: kind 1 the RMS correction
// 1/√mean(w²), kind 2 the amplitude correction 1/mean(w). 1.0 for type 0, for
// types above 6 and for any other kind.
float WinCorrection(int type, int kind);
// "Uniform", "Hanning", "Blackman3", "Blackman4", "Kaiser5", "Kaiser7",
// "Flat-top" for types 0 … 6; "Uniform" for any other type.
const char* WinName(int type);
// Modified Bessel function of the first kind, order 0, to double precision.
double WinBesselI0(double x);
// Kaiser weights I0(β·√(1 − b²))/I0(β), b = (2i − n + 1)/(n − 1), stored in or
// multiplied into the array; nothing for n < 2.
void WinKaiserMake(int n, float* table, float beta);
void WinKaiserApply(int n, float* data, float beta);
