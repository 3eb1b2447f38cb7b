/*
 * Converts between the run's setup and what the run bar shows: setup values become texts and a
 * combo index, and spins, combo indices and typed delay text become setup values again. The spin
 * functions edit the given setup in place, while the index and delay conversions only hand back a
 * value for the caller to store.
 */
#include "korvo/core/korvo_run_bar.h"

#include "korvo/core/korvo_ui_util.h"
#include "platform/numbers.h"

std::string KorvoRunBarFrequency(float hz) {
    std::string s = plat::FormatFixed(hz, 0);
    if (s.size() < 8) s.insert(0, 8 - s.size(), ' ');
    return s;
}

KorvoRunBarTexts KorvoFillRunBar(const KorvoRunSetup& setup) {
    KorvoRunBarTexts t;
    t.start = KorvoRunBarFrequency(setup.KorvoStartFr);
    t.stop = KorvoRunBarFrequency(setup.KorvoStopFr);
    const int r = setup.KorvoResolution;
    // Resolution 24 gives 24 / 12 = index 2, and 6 needs its own case because 6 / 12 is 0 only by
    // truncation. KorvoResolutionOfIndex reverses this for 0 to 3; -1 must not be passed to it, as
    // it would give -12.
    t.stepIndex = r == 6 ? 0 : (r == 12 || r == 24 || r == 36) ? r / 12 : -1;
    t.delayMs = plat::FormatFixed(double(setup.KorvoIOdelay) * 1000.0, 2);
    t.autoOverlay = setup.autoOverlay != 0;
    return t;
}

int KorvoResolutionOfIndex(int index) { return index == 0 ? 6 : index * 12; }

bool KorvoSpinStartFrequency(KorvoRunSetup& setup, int delta) {
    if (delta > 0) {
        setup.KorvoStartFr = KorvoSpinTable3Lower(setup.KorvoStartFr);
        return true;
    }
    const float up = KorvoSpinTable3Higher(setup.KorvoStartFr);
    if (up > setup.KorvoStopFr) return false;
    setup.KorvoStartFr = up;
    return true;
}

bool KorvoSpinStopFrequency(KorvoRunSetup& setup, int delta) {
    if (delta <= 0) {
        const float up = KorvoSpinTable3Higher(setup.KorvoStopFr);
        // At 48000 the limit is about 22857 Hz, which stays below half the sample rate.
        if (double(up) > double(setup.SampleRate) / 2.1) return false;
        setup.KorvoStopFr = up;
        return true;
    }
    const float down = KorvoSpinTable3Lower(setup.KorvoStopFr);
    if (down < setup.KorvoStartFr) return false;
    setup.KorvoStopFr = down;
    return true;
}

bool KorvoParseDelayText(const std::string& text, float& seconds) {
    // The whole text is checked first, so a refused text leaves seconds untouched.
    for (char c : text)
        if (c != ' ' && c != '.' && (c < '0' || c > '9')) return false;
    // The leading number: blanks, digits and at most one point.
    std::size_t at = text.find_first_not_of(' ');
    std::string number;
    bool point = false;
    // A second point or an inner blank ends the number: "1.2.3" reads as 1.2 and "12 34" as 12.
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '.' && !point) point = true;
        else if (c < '0' || c > '9') break;
        number += c;
    }
    double ms = 0.0;
    if (!plat::ParseDouble(number, ms)) ms = 0.0;  // "", "." read as 0
    seconds = static_cast<float>(ms / 1000.0);
    return true;
}
