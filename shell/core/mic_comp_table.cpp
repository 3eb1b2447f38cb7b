/*
 * Has theFrComp write per-bin gains into Sorv's table unless the table or FFT size is unusable.
 */
#include "shell/core/mic_comp_table.h"

#include "audio/fr_comp.h"
#include "shell/core/sorv_records.h"

void FrCompFillMicCompTable(int fftSize, float sampleRate) {
    float* table = SorvMicCompTableGet();
    if (!table || fftSize < 4 || std::size_t(fftSize / 2) > kBlockBufferFloats) return;
    theFrComp.MakeBinGains(table, fftSize, sampleRate);
}
