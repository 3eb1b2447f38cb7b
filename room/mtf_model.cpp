/*
 * Keeps the MTF curve of one octave band and a cursor on its bins. SetData attaches a record and
 * picks a band, and SetBand recomputes the curve from the attached samples, which must therefore
 * stay alive between calls. An empty mtf means there is no curve, and the cursor and text
 * functions test for it.
 */
#include "room/mtf_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/numbers.h"
#include "room/sti.h"

void MtfModel::SetData(const PirParams& header, const float* samples) {
    record_.Attach(header, samples, false);
    N = record_.N;
    fs = record_.fs;
    df = record_.df;
    // SetBand can return without writing a curve, so the old record's must go first.
    mtf.clear();
    cursor = 0;
    float band = 500.0f;
    // The bands ascend, so the last match is the highest allowed one below 500 Hz.
    if (!BandAllowed(band, fs))
        for (float c : kBands)
            if (c < 500.0f && BandAllowed(c, fs)) band = c;
    centre = band;
    SetBand(band);
}

bool MtfModel::SetBand(float c) {
    if (!BandAllowed(c, fs)) return false;
    centre = c;
    // A record without signal (or with samples that are no numbers) has no MTF: no curve, no read-out.
    if (!record_.source.samples || N < 2 || MtfSignalProblem(record_.source)) return true;
    MtfBand(record_.source.samples, record_.source.length, record_.work.data(), c, fs, false);
    mtf.assign(record_.work.begin(), record_.work.begin() + N / 2);
    return true;
}

bool MtfModel::BandAllowed(float c, float sampleRate) { return StiBandFits(c, sampleRate); }

int MtfModel::FirstBin() const { return df > 0.0f ? std::max(1, int(kLowHz / df)) : 1; }

int MtfModel::EndBin() const {
    if (!(df > 0.0f)) return 0;
    // At fs = 48000 and N = 65536, df is about 0.73 and the end is bin 27, so bins 1 to 26 are
    // drawn.
    return fs / 2.0f - 2.0f * df > float(kHighHz) ? int(kHighHz / df) : N / 2 - 2;
}

bool MtfModel::HasCurve() const { return !mtf.empty() && EndBin() > FirstBin(); }

void MtfModel::ClampCursor() {
    const int last = std::max(int(mtf.size()) - 1, 0);
    if (!HasCurve()) {
        cursor = std::clamp(cursor, 0, last);
        return;
    }
    cursor = std::clamp(cursor, FirstBin(), EndBin() - 1);
    // FirstBin truncates and may lie below 0.5 Hz: with df = 0.2 it is bin 2 at 0.4 Hz, and the
    // cursor moves to 3.
    if (cursor * double(df) < kLowHz) cursor = std::min(int(kLowHz / df) + 1, last);
}

int MtfModel::CursorFromPixel(int x, const std::function<double(int)>& frequencyAt) const {
    const int half = N / 2;
    if (mtf.empty() || half < 3 || !(df > 0.0f)) return cursor;
    double f = std::max(frequencyAt(x), double(df));
    if (f >= double(df) * half) f = double(df) * (half - 1);
    f = std::clamp(f, kLowHz, kHighHz);
    const int c = int(f / df + 0.5);
    if (c <= 1) return 1;
    if (c >= half - 1) return half - 1;
    // The pixel of c's frequency: from x towards it while the frequencies run on.
    const double target = c * double(df);
    // Stops at the pixel whose neighbour is no closer to the target; the guard bounds the walk.
    int p = x;
    for (int guard = 0; guard < 100000; ++guard) {
        const int step = frequencyAt(p) < target ? 1 : -1;
        if (std::fabs(frequencyAt(p + step) - target) >= std::fabs(frequencyAt(p) - target)) break;
        p += step;
    }
    // Geometric means put the pixel's edges midway to its neighbours on a logarithmic axis.
    const double fl = std::sqrt(frequencyAt(p - 1) * frequencyAt(p)),
                 fr = std::sqrt(frequencyAt(p) * frequencyAt(p + 1));
    const int bl = std::clamp(int(fl / df + 0.5), 1, half - 1), br = std::min(int(fr / df + 0.5), half - 1);
    // The pixel spans no more than one bin, so there is no peak to choose.
    if (bl >= br) return c;
    int best = bl;
    for (int k = bl + 1; k <= br; ++k)
        if (mtf[std::size_t(k)] > mtf[std::size_t(best)]) best = k;
    return best;
}

void MtfModel::CursorLeft() {
    if (cursor > 0) --cursor;
}

void MtfModel::CursorRight() {
    if (cursor < N / 2 - 2) ++cursor;
}

std::string MtfModel::Title() const {
    std::string c = plat::FormatFixed(centre, 0);
    if (c.size() < 5) c.insert(0, 5 - c.size(), ' ');
    return "MTF Magnitude - " + c + " Hz";
}

std::string MtfModel::ReadOut() const {
    if (cursor < 0 || cursor >= int(mtf.size())) return {};
    std::string f = plat::FormatFixed(cursor * double(df), 1);
    if (f.size() < 7) f.insert(0, 7 - f.size(), ' ');
    return "Cursor: " + f + " Hz, " + plat::FormatFixed(mtf[std::size_t(cursor)], 2) + " m";
}
