// What the impulse-response view does before an analysis window opens: the
// checks of what the document holds, the gate between cursor and marker, the
// gated spectra of the frequency-response analyses and the hand-over records
// of the decay analyses. Window-free: the view passes its samples, cursor and
// marker (-1 = none) and shows `message` when a function refuses (an empty
// message means the user cancelled).
#pragma once

#include <functional>
#include <string>

#include "shell/core/pir_params.h"
#include "shell/core/sorv_records.h"

struct FrDistParams;

// Offset of the dual gate's short buffer from the long one.
inline constexpr int kDualGateShortOffset = 131072;
inline constexpr int kDualGateMaxFft = 131072;

// "Impulse response" analyses refuse a signal time record (contentKind 0).
bool PirNeedsImpulseResponse(const PirParams& header, std::string& message);

// The single gate, windowed with gateWindow's Hann tail and transformed over
// fftLength into `spectrum` (fftLength floats, packed). `ask` puts the
// gate-warning question (true = OK).
bool PirGateSingle(const float* samples, int count, int cursor, int marker, PirAnalysisParams& p,
                   float* spectrum, std::string& message, const std::function<bool(const std::string&)>& ask);

// The FFT length of the dual gate: the smallest power of two from 4096 up whose
// duration exceeds gate 2, at most 131,072.
int PirDualGateFftLength(float gate2Ms, float sampleRateKhz);

// The dual gate: the long gate (M samples from the cursor) at `work`, the short
// one (gate 1) kDualGateShortOffset floats on, both transformed over M and
// crossed over at 8 / gate-1 duration; the result is at `work`.
bool PirGateDual(const float* samples, int count, int cursor, int marker, float sampleRateKhz, PirAnalysisParams& p,
                 float* work, std::string& message);

// The transient spectrum of a time record: the gate in frames of fftLength with
// half overlap (or one zero-padded frame), windowed with spectrumWindow; the
// mean power goes to `power` (fftLength/2 floats), `frame` is scratch of
// fftLength floats.
bool PirGateTransient(const float* samples, int count, int cursor, int marker, PirAnalysisParams& p, float* frame,
                      float* power, std::string& message);

// The axis of the transient spectrum: the smoothed analysis raises it to
// octave smoothing (2), the unsmoothed one lowers it to log (1).
void PirTransientAxisType(bool smoothed, TranSpectrumViewParams& view);

// "Frequency response and distortions": a centred log-sweep response of at
// least 64k samples; fills `out` with the harmonic windows.
bool PirPrepareFrDist(const float* samples, const PirParams& header, const PirAnalysisParams& p, FrDistParams& out,
                      std::string& message);

// What the CSD setup dialog hands over on OK.
struct CsdSetupChoice {
    int smooth = 0;
    int smoothingIndex = 0;  // combo index; the resolution is index x 3, index 0 giving 1
    int logFrAxis = 1;
    int removeAntialias = 1;
    int fftLenIndex = 0;     // through IndexToCsdFftLen
    float dbRange = 25.0f;
    int maxSlices = 60;
    float riseTime = 0.2f;
    int shift = 2;
    int useFrComp = 0;
    int analysisMode = 0;
    float maxFrequency = 20000.0f;
};

// The analysis mode the CSD setup opens with: STF (1) for a time record, CSD (0)
// for an impulse response.
int PirCsdPresetMode(const PirParams& header);

// Copies the setup into `csd` and hands over the gate: from the cursor to the
// marker (or the last sample) inclusive.
bool PirGateCsd(const float* samples, int count, int cursor, int marker, int sampleRate, const CsdSetupChoice& choice,
                CsdParams& csd, std::string& message);

// The burst-decay hand-over (after its setup dialog's OK), gated as the CSD.
bool PirGateBurst(const float* samples, int count, int cursor, int marker, int sampleRate, BurstDecayParams& burst,
                  std::string& message);

// The text of the file-information dialog: the path, then rate, length and
// input device (the microphone with its sensitivity when micUsed is 1).
std::string PirInfoText(const std::string& path, const PirParams& header);
