// A device under test for the virtual loopback: the voltage divider of a
// reference resistor in series with a load, V_load / V_generator =
// Z / (Z + Rref), as the impulse response of the analogue network at a sample
// rate (bilinear transform, no prewarping). Loads: a resistor R, a resistor in
// series with an inductance (R, L), or a loudspeaker driver near its
// fundamental resonance: Re + s Le in series with the parallel resonance of
// fs, Qms and Qes. Window-free and toolkit-free.
#pragma once

#include <string>
#include <vector>

// Longest FIR the loopback applies per channel.
inline constexpr int kLoopbackMaxFirTaps = 8192;

struct LoopbackNetwork {
    enum Kind { Resistor, SeriesRL, Driver } kind = Resistor;
    double r = 8, l = 0, re = 6, fs = 50, qms = 4, qes = 0.5, le = 0;
    bool operator==(const LoopbackNetwork&) const = default;
};

// The first `taps` samples of the impulse response (at most
// kLoopbackMaxFirTaps, at least 1), its tail below 1e-12 of the largest
// sample dropped. Empty for a rate that is not positive or an rref that is
// not positive and finite.
std::vector<double> LoopbackDividerFir(const LoopbackNetwork& net, double rref, int rate, int taps);

// "R 8", "RL 6 0.001", "TS 6 50 4 0.5 0.0003" (Re, fs, Qms, Qes and an
// optional Le). False with the reason for anything else, a value that is not
// finite, a resistance, frequency or Q that is not positive, or a negative L.
bool LoopbackParseNetwork(const std::string& text, LoopbackNetwork& net, std::string& error);
std::string LoopbackFormatNetwork(const LoopbackNetwork& net);
