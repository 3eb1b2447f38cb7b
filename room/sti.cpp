/*
 * Turns an impulse response into speech intelligibility figures and lays them out as fixed-width
 * text. A report runs Init, returns an error text if the signal, the frequency resolution or the
 * sample rate will not do, then runs Compute, which fills the modulation values band by band and
 * ends in Combine. Combine works from those stored values alone, so it can be rerun after they
 * change. The bands share one work buffer, so each is read out before the next overwrites it.
 */
#include "room/sti.h"

#include <algorithm>
#include <cmath>

#include "platform/numbers.h"

namespace {

constexpr float kSingleWeight[7] = {0.13f, 0.14f, 0.11f, 0.12f, 0.19f, 0.17f, 0.14f};
// The alphas add up to 1.381 and the betas to 0.381, so equal MTIs of 0.6 give 0.6 · 1.381 − 0.6 ·
// 0.381 = 0.6. The female pair balances the same way, 1.328 against 0.328.
constexpr float kMaleAlpha[7] = {0.085f, 0.127f, 0.230f, 0.233f, 0.309f, 0.224f, 0.173f};
constexpr float kMaleBeta[6] = {0.085f, 0.078f, 0.065f, 0.011f, 0.047f, 0.095f};
constexpr float kFemaleAlpha[7] = {0.0f, 0.117f, 0.223f, 0.216f, 0.328f, 0.250f, 0.194f};
constexpr float kFemaleBeta[6] = {0.0f, 0.099f, 0.066f, 0.062f, 0.025f, 0.076f};

// The male or female index over the present bands; with six bands the 8 kHz
// terms take the 4 kHz band's MTI, as the single weighting does.
float WeightedSti(const float* mti, int bands, const float* alpha, const float* beta) {
    float sum = 0.0f;
    for (int b = 0; b < 7; ++b) {
        const float m = mti[std::min(b, bands - 1)];
        sum += alpha[b] * m;
        // Neighbouring bands give back a share by the geometric mean of their MTIs, six pairs for
        // seven bands. With six bands present, b = 5 pairs mti[5] with itself and the root is
        // mti[5].
        if (b < 6) sum -= beta[b] * std::sqrt(m * mti[std::min(b + 1, bands - 1)]);
    }
    return sum;
}

// printf's "%<width>.<decimals>f" in the C locale.
std::string Fixed(double v, int width, int decimals) {
    std::string s = plat::FormatFixed(v, decimals);
    if (int(s.size()) < width) s.insert(0, std::size_t(width) - s.size(), ' ');
    return s;
}

}  // namespace

// For 8 kHz the product is 11280: it fits at 44100 Hz (below 22050) but not at 22050 Hz (above
// 11025), where 4 kHz, at 5640, still does.
bool StiBandFits(float centre, float sampleRate) { return double(centre) * 1.41 < double(sampleRate) / 2.0; }

void CStiData::Init(const PirParams& header, const float* samples) {
    Attach(header, samples, true);
    freqCount = 14;
    // The limit is the first entry of kStiModulation; a coarser df could not resolve the 0.63 Hz
    // row. A null source also clears the flag, which keeps Compute from running.
    resolutionOk = source.samples && df < 0.63f;
    bandCount = StiBandFits(kStiBands[6], fs) ? 7 : 6;
}

void CStiData::Compute() {
    if (!resolutionOk) return;
    for (int b = 0; b < bandCount; ++b) {
        MtfBand(source.samples, source.length, work.data(), kStiBands[b], fs, true);
        for (int j = 0; j < freqCount; ++j) matrix[b][j] = MtfValueAt(work.data(), N, df, kStiModulation[j]);
    }
    Combine();
}

void CStiData::Combine() {
    const int bands = std::clamp(bandCount, 1, 7);
    for (int b = 0; b < bands; ++b) {
        float sum = 0.0f;
        for (int j = 0; j < freqCount; ++j) sum += MtfTransmissionIndex(matrix[b][j]);
        mti[b] = sum / float(freqCount);
    }
    stiSingle = 0.0f;
    for (int b = 0; b < bands; ++b) stiSingle += kSingleWeight[b] * mti[b];
    // Without the 8 kHz band its 0.14 goes to the 4 kHz MTI, which then counts 0.17 + 0.14 = 0.31,
    // and the weights still add up to 1.
    if (bands == 6) stiSingle += kSingleWeight[6] * mti[5];
    stiMale = WeightedSti(mti, bands, kMaleAlpha, kMaleBeta);
    stiFemale = WeightedSti(mti, bands, kFemaleAlpha, kFemaleBeta);
}

void CRastiData::Init(const PirParams& header, const float* samples) {
    Attach(header, samples, true);
    resolutionOk = source.samples && df < 0.71f;
}

void CRastiData::Compute() {
    if (!resolutionOk) return;
    MtfBand(source.samples, source.length, work.data(), 500.0f, fs, true);
    for (int j = 0; j < 4; ++j) m500[j] = MtfValueAt(work.data(), N, df, kRasti500Modulation[j]);
    MtfBand(source.samples, source.length, work.data(), 2000.0f, fs, true);
    for (int j = 0; j < 5; ++j) m2000[j] = MtfValueAt(work.data(), N, df, kRasti2000Modulation[j]);
    Combine();
}

void CRastiData::Combine() {
    float s500 = 0.0f, s2000 = 0.0f;
    for (float m : m500) s500 += MtfApparentSnrDb(m);
    for (float m : m2000) s2000 += MtfApparentSnrDb(m);
    ti500 = (s500 / 4.0f + 15.0f) / 30.0f;
    ti2000 = (s2000 / 5.0f + 15.0f) / 30.0f;
    // Averages the nine ratios directly, so the 2000 Hz band counts five parts to four. With 0 dB
    // throughout at 500 Hz and 15 dB at 2000 Hz, the bands give 0.5 and 1 and rasti is (75 / 9 +
    // 15) / 30 = 0.778, not 0.75.
    rasti = ((s500 + s2000) / 9.0f + 15.0f) / 30.0f;
}

const char* SpeechRating(float index) {
    if (index < 0.30f) return "BAD";
    if (index < 0.45f) return "POOR";
    if (index < 0.60f) return "FAIR";
    if (index < 0.75f) return "GOOD";
    return "EXCELLENT";
}

float AlconsPercent(float x) { return 170.5405f * std::exp(-5.419f * x); }

std::string StiReportText(const PirParams& header, const float* samples) {
    CStiData d;
    d.Init(header, samples);
    if (const char* problem = MtfSignalProblem(d.source)) return problem;
    if (!d.resolutionOk)
        return "Error: Small Time-Bandwith product!\r\n       Enlarge sequence length or lower sampling frequency";
    // Seven bands have already passed this test in Init, so it stops the rates where even the 4
    // kHz band does not fit, 11280 Hz and below.
    if (!StiBandFits(kStiBands[d.bandCount - 1], d.fs)) return "Error: Low sampling frequency!";
    d.Compute();
    // 69 is the width of a full row: six characters of row label plus seven columns of 7 + 2.
    const std::string dashes(69, '-');
    std::string t = "      SPEECH TRANSMISSION INDEX - MTF Matrix\r\n" + dashes + "\r\n Band ";
    for (int b = 0; b < d.bandCount; ++b) t += Fixed(kStiBands[b], 7, 0) + "  ";
    t += "\r\n" + dashes + "\r\n";
    for (int j = 0; j < d.freqCount; ++j) {
        t += Fixed(kStiModulation[j], 5, 2) + " ";
        for (int b = 0; b < d.bandCount; ++b) t += Fixed(d.matrix[b][j], 7, 4) + "  ";
        t += "\r\n";
    }
    t += dashes + "\r\nOctTI ";
    for (int b = 0; b < d.bandCount; ++b) t += Fixed(d.mti[b], 7, 4) + "  ";
    t += "\r\n" + dashes;
    t += "\r\nSTI = " + Fixed(d.stiMale, 7, 4) + " (male), " + Fixed(d.stiFemale, 7, 4) + " (female)    Rating: " +
         SpeechRating(d.stiMale) + " (" + SpeechRating(d.stiFemale) + ")";
    // The consonant loss comes from the single-weight index, while the ratings above use the male
    // and female ones.
    t += "\r\n(%ALcons= " + Fixed(AlconsPercent(d.stiSingle), 7, 4) + ")";
    return t;
}

std::string RastiReportText(const PirParams& header, const float* samples) {
    CRastiData d;
    d.Init(header, samples);
    if (const char* problem = MtfSignalProblem(d.source)) return problem;
    if (!d.resolutionOk)
        return "Error: Small Time-Bandwith product!\r\n       Enlarge sequence length,\r\n"
               "       or lower sampling frequency!";
    if (!(d.fs / 2.0f > 2820.0f)) return "Error: Low sampling frequency!";
    d.Compute();
    const std::string dashes(46, '-');
    std::string t = " RAPID SPEECH TRANSMISSION INDEX - MTF Matrix\r\n" + dashes + "\r\n";
    t += " Band        500 Hz   2000 Hz \r\n" + dashes + "\r\n";
    // Ascending modulation frequency: the 2000 Hz band's five between the 500 Hz band's four.
    for (int k = 0; k < 9; ++k) {
        if (k % 2 == 0)
            t += Fixed(kRasti2000Modulation[k / 2], 5, 2) + "                " + Fixed(d.m2000[k / 2], 7, 4) + "\r\n";
        else
            t += Fixed(kRasti500Modulation[k / 2], 5, 2) + "       " + Fixed(d.m500[k / 2], 7, 4) + "\r\n";
    }
    t += dashes + "\r\n Octave STI " + Fixed(d.ti500, 7, 4) + "  " + Fixed(d.ti2000, 7, 4) + "\r\n";
    t += std::string(47, '-') + "\r\n";
    t += " RASTI = " + Fixed(d.rasti, 7, 4) + "   Rating: " + SpeechRating(d.rasti);
    t += "\r\n(%ALcons = " + Fixed(AlconsPercent(d.rasti), 7, 4) + ")";
    return t;
}
