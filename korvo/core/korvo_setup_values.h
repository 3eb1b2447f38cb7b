// What the measurement setup dialog (137) edits, without a window: the values
// it shows, taken from and stored into the run's setup, the ranges of its
// edits, the number check of the start and stop texts, the order of OK's
// checks, Default and the generator level's spin.
#pragma once

#include <string>

#include "korvo/core/korvo_records.h"

struct KorvoSetupValues {
    int system;                      // 0 one channel, 1 two
    int responseChannel, rateIndex;  // rate: KorvoRateOfIndex
    std::string startText, stopText; // "%.2f" on opening
    int incrementIndex;              // 0 for 6 steps per octave, else resolution / 12
    float genLevelDb, intgMs, transientMs, ioDelayMs, pauseMs, testFrequency;
    int autoOverlay;
    bool operator==(const KorvoSetupValues&) const = default;
};

// Ranges of the dialog's edits, bounds included.
struct KorvoSetupRange {
    float lo, hi;
};
inline constexpr KorvoSetupRange kKorvoGenLevelRange{-99.0f, 0.0f}, kKorvoIntgRange{0.0f, 2000.0f},
    kKorvoTransientRange{0.0f, 2000.0f}, kKorvoIoDelayRange{0.0f, 1000.0f}, kKorvoPauseRange{0.0f, 2000.0f},
    kKorvoTestFrequencyRange{20.0f, 20000.0f};
// The start and stop frequencies checked on OK.
inline constexpr float kKorvoSweepLo = 5.0f, kKorvoSweepHi = 90000.0f;

// Control ids of the dialog that a verdict can give the focus to.
inline constexpr int kKorvoSetupStartCombo = 1004, kKorvoSetupStopCombo = 1007;

inline constexpr const char* kKorvoNotANumberText = "Characters must be a number.\n";
inline constexpr const char* kKorvoOutOfRangeText = "Given value is out of range.\n";
inline constexpr const char* kKorvoStopAboveRateText = "Stop frequency must be lower than samplerate/2.1";
inline constexpr const char* kKorvoTestAboveRateText = "Error:Test frequency larger than fs/2!";

KorvoSetupValues KorvoSetupFromRun(const KorvoRunSetup& run);

// A start or stop text read in the C locale: a number alone, blanks around it
// allowed. 0 accepted (value set), 1 not a number, 2 a lone sign (no
// message), 3 out of range.
int KorvoCheckFrequencyText(const std::string& text, float lo, float hi, float& value);

struct KorvoSetupVerdict {
    bool ok;
    std::string message;  // empty: nothing to show
    int focus;            // control id or 0
};
// OK after the range checks: the start text, the stop text, the stop against
// rate / 2.1; stores into run only when ok.
KorvoSetupVerdict KorvoSetupApply(const KorvoSetupValues& v, KorvoRunSetup& run);

// Default: every value from the default copy but the measurement system.
void KorvoSetupDefault(KorvoSetupValues& v, const KorvoRunSetup& defaults);

// The level spin: a delta >= 0 lowers the level by 1 dB, not below -50 dB
// (a level already below is left alone); a negative delta raises it by 1 dB,
// not above 0 dB.
float KorvoSetupLevelSpin(float levelDb, int delta);

// The test tone's frequency against the rate: false when it lies above rate / 2.
bool KorvoTestToneFits(float frequency, int rate);
// The test tone's linear amplitude: 10^(-|level| / 20).
float KorvoTestToneAmplitude(float levelDb);
