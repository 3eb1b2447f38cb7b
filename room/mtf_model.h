// The modulation transfer function window without a window: the MTF of one
// octave band of the document's response at the bins of the graph's length,
// the band choice, the curve's bin range, the cursor (clamp, keys, mouse)
// and the texts of the drawing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "room/mtf.h"
#include "shell/core/pir_params.h"

class MtfModel {
public:
    // The modulation-frequency axis: 0.5 to 20 Hz.
    static constexpr double kLowHz = 0.5, kHighHz = 20.0;
    static constexpr float kBands[7] = {125, 250, 500, 1000, 2000, 4000, 8000};

    // N by the graph rule; the band 500 Hz, or the highest allowed one when
    // 500 Hz is not (none allowed: no curve). A record that MtfSignalProblem
    // refuses gives no curve in any band.
    void SetData(const PirParams& header, const float* samples);
    // False, nothing changed, when the band is not allowed.
    bool SetBand(float centre);
    // centre·1.41 < fs/2.
    static bool BandAllowed(float centre, float sampleRate);
    int FirstBin() const;  // k0 = max(1, trunc(0.5/df))
    int EndBin() const;    // k1 (exclusive) of the curve
    // Whether the resolution leaves any bin between 0.5 and 20 Hz to draw.
    bool HasCurve() const;
    // The cursor into [k0, k1 − 1] and up to 0.5 Hz; with no curve it stays a bin of the MTF.
    void ClampCursor();
    // Cursor from the mouse: the pixel's frequency and its neighbours' through
    // frequencyAt(pixel); the bin of the largest m under the pixel.
    int CursorFromPixel(int x, const std::function<double(int)>& frequencyAt) const;
    void CursorLeft();
    void CursorRight();
    std::string Title() const;    // "MTF Magnitude - %5.0f Hz"
    std::string ReadOut() const;  // "Cursor: %7.1f Hz, %.2f m"

    std::vector<float> mtf;  // N/2 values, m(k·df)
    float centre = 500, fs = 0, df = 0;
    int N = 0, cursor = 0;

private:
    MtfRecord record_;
};
