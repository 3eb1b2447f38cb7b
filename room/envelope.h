// Envelope of an impulse response in dB (the energy-time curve): the squared
// magnitude of its analytic signal, |x + jH{x}|², normalised to a 0 dB peak,
// through the FFT with an optional spectral weighting, or with a windowed FIR
// Hilbert transformer in the time domain.
#pragma once

// Spectral weightings of the FFT path.
enum EtcWindowType { kEtcUniform = 0, kEtcHalfHann = 1, kEtcSpeech = 2, kEtcCausal = 3 };

// out[0 … n−1] = envelope in dB, peak 0. The record (at most 262,144
// samples) is zero-padded to a power of two; DC and Nyquist are removed.
// Half-Hann weights bin i by 0.5 + 0.5·cos(π·i/(N/2 − 1)); Speech adds a
// raised-cosine rise from 0 to 300 Hz; Causal is EtcEnvelopeCausalDb. Without
// memory for the transform's scratch the curve is flat (0 dB).
void EtcEnvelopeDb(const float* samples, float* out, int n, int windowType, int sampleRate);
// The same with the 61-tap Hilbert FIR (no FFT, no delay).
void EtcEnvelopeCausalDb(const float* samples, float* out, int n);
// out = the 61-tap Hamming-windowed FIR Hilbert transform of in; samples
// outside the record count as zero.
void EtcHilbertFir(int n, const float* in, float* out);
// out[i] = Σ taps[k − k0]·in[i − k] over k0 ≤ k < k0 + count with
// 0 ≤ i − k < n (samples outside the record count as zero). A count of 0 or
// less gives zeros.
void FirConvolveCentred(float* out, const float* taps, int count, int firstTap, const float* in, int n);
