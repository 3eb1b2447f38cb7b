// A device under test for the virtual loopback: the voltage divider of a
// reference resistor in series with a load, V_load / V_generator =
// Z / (Z + Rref), as an FIR at a sample rate made from the analogue network's
// own frequency response. Loads: a resistor R, a resistor in series with an
// inductance (R, L), or a loudspeaker driver near its fundamental resonance:
// Re + s Le in series with the parallel resonance of fs, Qms and Qes.
// Window-free and toolkit-free.
#pragma once

#include <string>
#include <vector>

// Longest FIR of a network: a slow ring-down is cut there (with a taper).
inline constexpr int kLoopbackMaxNetworkTaps = 1 << 18;
// Samples of a reactive load's FIR before its time zero: a response exact to
// high frequencies is band-limited, and its band limit rings before it.
inline constexpr int kLoopbackNetworkLead = 128;
// The FIR follows the analogue response up to this fraction of the rate.
inline constexpr double kLoopbackFirExactBand = 0.46;
// Relative to the largest sample, where the response counts as died away.
inline constexpr double kLoopbackFirFloor = 1e-10;

struct LoopbackNetwork {
    enum Kind { Resistor, SeriesRL, Driver } kind = Resistor;
    double r = 8, l = 0, re = 6, fs = 50, qms = 4, qes = 0.5, le = 0;
    bool operator==(const LoopbackNetwork&) const = default;
};

struct LoopbackFir {
    std::vector<double> taps;
    int lead = 0;  // taps[lead] is time zero; the taps before it come early
};
// The divider's FIR at a rate: a resistor is one tap; a reactive load is the
// inverse transform of Z / (Z + Rref) on a grid fine enough for its
// ring-down (to kLoopbackFirFloor, at most kLoopbackMaxNetworkTaps), with
// kLoopbackNetworkLead taps ahead of time zero, exact in magnitude and phase
// up to kLoopbackFirExactBand of the rate and eased to a real value at half
// the rate. No taps for a rate that is not positive or an rref that is not
// positive and finite.
LoopbackFir LoopbackDividerFir(const LoopbackNetwork& net, double rref, int rate);

// "R 8", "RL 6 0.001", "TS 6 50 4 0.5 0.0003" (Re, fs, Qms, Qes and an
// optional Le). False with the reason for anything else, a value that is not
// finite, a resistance, frequency or Q that is not positive, or a negative L.
bool LoopbackParseNetwork(const std::string& text, LoopbackNetwork& net, std::string& error);
std::string LoopbackFormatNetwork(const LoopbackNetwork& net);
