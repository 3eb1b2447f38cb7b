// The level arrays the real-time views share: per-bin dB from powers with the
// per-bin compensation, band levels with the compensation at the band
// centres, each with its minimum and maximum, and the overlay's per-bin curve.
#pragma once

class CSpectrumOverlay;
class FracOctaveBands;

// levels[k] = offset + 10·log10(power[k]) for k = 1 … fftSize/2 − 1, less the
// compensation table's dB while the compensation is on (levels strictly
// between −200 and 200 dB only); power and levels may be one array.
void RtBinLevels(const float* power, float* levels, int fftSize, float offset, float& minLevel, float& maxLevel);
// The compensation subtracted from the band levels while it is on; the
// extremes of the bands (left alone without bands).
void RtCompensateBands(FracOctaveBands& bands, float& minLevel, float& maxLevel);
// The first half of the overlay's buffer: offset + 10·log10 of its powers
// (floored at 1e-30), bins 1 … pointCount/2 − 1.
void RtOverlayBinCurve(CSpectrumOverlay& overlay, float offset);
