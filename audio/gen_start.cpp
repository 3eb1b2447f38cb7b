/*
 * Turns a generator record and a signal type into looped playback: the open output is closed, the
 * device is asked whether it takes the format, a table is computed into the caller's buffer, and
 * table and period length go to the playback bridge. White and pink noise use no table; the bridge
 * gets just the kind and the format. Periodic noises, multitones and the MLS read their level from
 * the generator module's settings, so GenSetPeakLevel has to run before the function that fills
 * the table.
 */
#include "audio/gen_start.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "audio/bridge.h"
#include "audio/generator.h"
#include "audio/wave_device.h"
#include "dsp/fft.h"
#include "platform/message_box.h"

namespace {

// The format code counts bytes here: rate 48000 and code 2 end the text with "48000Hz, 16 bits".
std::string FormatText(const char* head, int rate, int code) {
    return std::string(head) + std::to_string(rate) + "Hz, " + std::to_string(8 * code) + " bits";
}

// One period of a periodic noise, then its spectrum in the second half.
bool PeriodicNoise(const GenParams& p, int type, int rate, float peakDb, float* table) {
    const int n = p.noiseLength;
    // The upper limit keeps the period out of the spectrum's half of the table. The stricter
    // power-of-two rule is checked in the generator, whose 0 ends in the same failure.
    if (n < 2 || n > kGenSpectrumOffset) return false;
    GenSetPeakLevel(p.levelScale, peakDb);
    int ok = 0;
    if (type == kGenPnWhite) {
        ok = GenPeriodicWhite(n, table);
    } else if (type == kGenPnPink) {
        GenSetPinkCutoff(p.pinkCutOff);
        ok = GenPeriodicPink(n, table, rate);
    } else {
        ok = GenPeriodicSpeech(n, table, rate);
    }
    if (!ok) return false;
    float* spectrum = table + kGenSpectrumOffset;
    // The transform works in place, so it runs on a copy and the first half stays the playable
    // period.
    std::copy(table, table + n, spectrum);
    FftRealForward(spectrum, n);
    return true;
}

}  // namespace

int GenMakeTable(GenParams& p, int type, int rate, float sineLevel, float peakDb, float* table, int& length) {
    length = 0;
    if (!table) return kGenTableFailed;
    switch (type) {
    case kGenPnWhite:
    case kGenPnPink:
    case kGenPnSpeech:
        if (!PeriodicNoise(p, type, rate, peakDb, table)) return kGenTableFailed;
        length = p.noiseLength;
        return kGenTableOk;
    case kGenSine: {
        if (p.sineFreq >= static_cast<float>(rate / 2)) return kGenTableSineRange;
        float f = p.sineFreq;
        p.sineFreq = GenSine(f, sineLevel, length, table, rate, p.sineLength);
        // GenSine raises the frequency to at least rate / 65536, 0.73 Hz at 48000, so results
        // below 1 Hz do occur. They are replaced by a table requested at 1 Hz, and the record then
        // shows 1.
        if (p.sineFreq < 1.0f) {
            p.sineFreq = f = 1.0f;
            GenSine(f, sineLevel, length, table, rate, p.sineLength);
        }
        return kGenTableOk;
    }
    case kGenTwoSine: {
        float f1 = 13000.0f, f2 = 14000.0f, ratio = 1.0f;
        if (p.twoSineType == 1) {
            f1 = 250.0f;
            f2 = 8000.0f;
            ratio = 4.0f;
        } else if (p.twoSineType == 2) {
            f1 = p.twoSineFreq1;
            f2 = p.twoSineFreq2;
            ratio = p.twoSineRatio;
        }
        const float half = static_cast<float>(rate / 2);
        // The negated comparison refuses a NaN frequency as well.
        if (!(half > f1) || !(half > f2)) return kGenTableSineRange;
        GenTwoSine(f1, f2, sineLevel, ratio, length, table, rate, p.sineLength);
        if (p.twoSineType == 2) {
            p.twoSineFreq1 = f1;
            p.twoSineFreq2 = f2;
        }
        return kGenTableOk;
    }
    case kGenMultitone:
        if (p.noiseLength < 2 || p.noiseLength > kGenSpectrumOffset) return kGenTableFailed;
        GenSetPeakLevel(p.levelScale, peakDb);
        if (!GenMultitone(p.multitoneType, p.noiseLength, table, rate, &p.multitoneCount, p.multitoneFreqs))
            return kGenTableFailed;
        length = p.noiseLength;
        return kGenTableOk;
    case kGenJitterTest:
        GenJitterTest(sineLevel, length, table, rate);
        return kGenTableOk;
    default:
        return kGenTableFailed;
    }
}

int GenStart(GenParams& p, int type) {
    if (type == kGenExternal) return 0;
    GenStopOutput();
    if (p.channels != 2) plat::MessageBox("Chanels != 2");
    if (audio::WaveOutQuery(p.channels, p.sampleFormat, p.sampleRate, 0)) {
        plat::MessageBox(FormatText("Output device absent or unsuported format: ", p.sampleRate, p.sampleFormat));
        return 0;
    }
    float* table = p.signal;
    // Checked before the type, so the two noise kinds also need a signal buffer although they
    // write no table.
    if (!table) return 0;
    const int rate = p.sampleRate;
    if (type == kGenWhiteNoise || type == kGenPinkNoise)
        return AudioPlayNoise(type == kGenPinkNoise, p.sampleFormat, p.channels, rate);
    if (type < kGenWhiteNoise || type >= kGenKindCount) {
        plat::MessageBox("Choose proper generator type");
        return 1;
    }
    int length = 0;
    switch (GenMakeTable(p, type, rate, p.sineMagnitude, p.peakLevelDb, table, length)) {
    case kGenTableOk: break;
    case kGenTableSineRange: plat::MessageBox(kGenSineRangeText); return 0;
    default: return 0;
    }
    return AudioPlayLoop(p.channels, p.sampleFormat, table, length, rate);
}

int GenStartMls(const GenMlsSettings& s, int sampleFormat, float* table) {
    GenStopOutput();
    if (audio::WaveOutQuery(2, sampleFormat, s.sampleRate, 0)) {
        plat::MessageBox(FormatText("MM device absent or unsuported format: ", s.sampleRate, sampleFormat));
        return 0;
    }
    if (!table) return 0;
    GenSetPeakLevel(s.levelScale, s.levelDb);
    GenMls(s.mlsLength, table);
    // Lengths not in the register list become 8191, so the loop length comes from the register: a
    // setting of 10000 plays 8191 samples.
    return AudioPlayLoop(2, sampleFormat, table, GenMlsSetup(s.mlsLength).length, s.sampleRate);
}
