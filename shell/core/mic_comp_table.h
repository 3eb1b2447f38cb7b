// Sorv's per-bin compensation table (theMicCompTable) made from the program's
// compensation curve when a real-time run starts.
#pragma once

// Fills SorvMicCompTableGet() for an FFT size and rate with theFrComp's
// MakeBinGains (0 dB without a curve). Sizes beyond the table (2·131,072) or
// without a buffer do nothing.
void FrCompFillMicCompTable(int fftSize, float sampleRate);
