// One measured stepped-sine curve: up to 1023 frequency points with magnitude
// and phase, and for the leading points where the harmonics stayed below half
// the sample rate, THD, D2 … D5 and D6+ in dB (percentages derived on demand).
// A plain value type: the document's current curve, its overlays, its undo
// copies and the work record of an overlay file are all copies of it. The
// field order of the first eleven integers and the float is the order of the
// .hsw header, so the fields stay public and in this order.
#pragma once

#include <cstdint>
#include <string>

class KorvoData {
public:
    static constexpr int kCapacity = 1024;   // array length
    static constexpr int kMaxPoints = 1023;  // points a curve holds

    std::int32_t count = 0;      // points
    std::int32_t distCount = 0;  // leading points with THD and D2
    std::int32_t d3Count = 0;
    std::int32_t d4Count = 0;
    std::int32_t d5Count = 0;
    std::int32_t d6Count = 0;
    std::int32_t channels = 2;     // 1 response alone, 2 response / reference
    std::int32_t resolution = 12;  // points per octave of the run
    std::int32_t smoothing = 0;    // 0 none, N: magnitude smoothed to 1/N octave
    std::int32_t cursor = 0;
    std::int32_t micMode = 0;            // 0 no microphone, 1 at the system input, 2 at its output
    float micSensitivity = 0.01f;        // V/Pa
    std::int32_t shown = 1;              // drawn when it is an overlay
    std::string name;                    // file name the curve came from or went to
    std::int32_t colorIndex = 0;         // overlay colour 0..14
    float freq[kCapacity] = {};          // Hz, ascending
    float magnDb[kCapacity] = {};
    float phaseDeg[kCapacity] = {};      // -180..180
    float thdDb[kCapacity] = {};
    float d2Db[kCapacity] = {};
    float d3Db[kCapacity] = {};
    float d4Db[kCapacity] = {};
    float d5Db[kCapacity] = {};
    float d6Db[kCapacity] = {};          // harmonics 6 and up summed in power
    float thdPct[kCapacity] = {};        // the percentages: ComputeDistortionPercent
    float d2Pct[kCapacity] = {};
    float d3Pct[kCapacity] = {};
    float d4Pct[kCapacity] = {};
    float d5Pct[kCapacity] = {};
    float d6Pct[kCapacity] = {};
    float pctMax = 0.0f;
    float pctMin = 100.0f;

    // ---- filling, one point after the other
    // Appends a point; false (nothing stored) when the curve is full.
    bool PushPoint(float frequency, float magnitudeDb, float phase);
    // The harmonics of the last point; each sets its array's count to count.
    // False when the curve has no point.
    bool SetLastD2(float db);
    bool SetLastD3(float db);
    bool SetLastD4(float db);
    bool SetLastD5(float db);
    bool SetLastD6Plus(float db);
    // THD of the last point; it shares distCount with D2.
    bool SetLastThd(float db);
    // Empty curve, cursor and smoothing 0, shown, no name, colour 0; channels,
    // resolution and the microphone settings stay.
    void Reset();
    void SetChannels(int n);  // 1 or 2, anything else ignored
    void SetResolution(int n) { resolution = n; }
    void SetMicMode(int mode) { micMode = mode; }
    void SetMicSensitivity(float voltsPerPascal) { micSensitivity = voltsPerPascal; }

    // ---- reading
    bool IsEmpty() const { return count == 0; }
    int Channels() const { return channels; }
    int Resolution() const { return resolution; }
    int Smoothing() const { return smoothing; }
    int MicMode() const { return micMode; }
    float MicSensitivity() const { return micSensitivity; }
    int DistortionCount() const { return distCount; }
    int GetCursor() const { return cursor; }
    float StartFrequency() const { return count > 0 ? freq[0] : 0.0f; }
    float StopFrequency() const { return count > 0 ? freq[count - 1] : 0.0f; }
    bool IsShown() const { return shown != 0; }
    void SetShown(int on) { shown = on; }
    std::string GetFileName() const { return name; }
    void SetFileName(const std::string& fileName) { name = fileName; }

    // ---- cursor
    void SetCursor(int i);  // only 0 <= i < count
    void CursorToLast();
    // The first point at or above f (0 below the first); -1 when empty or f
    // lies above the last point. A result >= 0 becomes the cursor.
    int FindResponseCursor(float f);
    void ResponseCursorRight(int n);
    void ResponseCursorLeft(int n);
    // The same over the first distCount points.
    int FindCursor(float f);
    void CursorRight(int n);
    void CursorLeft(int n);

    // ---- edits; each returns whether the curve changed
    // Magnitude smoothed to 1/n octave (n 1..3) by a power mean over
    // (resolution / n) / 2 points on each side.
    bool SmoothOctave(int n);
    bool CutBelowCursor();
    bool CutAboveCursor();
    // Adds db to the magnitude, and with alsoDistortion to the harmonics.
    bool ScaleLevel(float db, bool alsoDistortion);
    // Low-frequency box diffraction: a first-order shelf from -6.02 dB far
    // below to 0 dB far above fc (42.7 / size for a sphere, form 0; 34.16 /
    // size for a squared or rectangular box). A size that is not a positive
    // finite number changes nothing.
    void ApplyBoxDiffraction(float sizeMetres, int boxForm);

    // THD and each harmonic in percent of the fundamental, with their common
    // largest and smallest value (0 and 100 when there is none).
    void ComputeDistortionPercent();

private:
    // The harmonic arrays with their counts, in the order THD, D2, D3 … D6
    // (THD and D2 both count with distCount).
    struct Harmonic {
        float* db;
        float* pct;
        std::int32_t* n;
    };
    static constexpr int kHarmonics = 6;
    void Harmonics(Harmonic (&out)[kHarmonics]);
    bool SetLast(float* values, std::int32_t* countOf, float db);
};
