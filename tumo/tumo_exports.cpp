/*
 * Turns a curve into text for export tables, for the equivalent circuit at the cursor and for the
 * file information. Code that reads the curve takes its length from Points, so a count outside the
 * arrays cannot lead to a read past them. The tables share PointLine and differ in heading and
 * separator, and the CSV form then localizes each finished line. Only TumoWriteExport touches the
 * disk, and it takes the complete text.
 */
#include "tumo/tumo_exports.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/files.h"
#include "platform/numbers.h"
#include "shell/ui/graph_helpers.h"

namespace {

int Points(const TumoCurve& c) { return std::clamp(c.count, 0, kTumoCurvePoints); }

// "%.3f<sep>%.3f<sep>%.3f"
std::string PointLine(const TumoCurve& c, int i, const char* sep) {
    return plat::FormatFixed(c.frequency[i], 3) + sep + plat::FormatFixed(c.magnitude[i], 3) + sep +
           plat::FormatFixed(c.phase[i], 3);
}

std::string F(double v) { return plat::FormatFixed(v, 6); }   // "%f"
std::string G(double v) { return plat::FormatGeneral(v, 6); }  // "%g"

// A capacitance or inductance in its unit: whole, milli, micro or nano.
std::string WithUnit(double v, const char* unit) {
    // The limits are strict, so exactly 1 F prints as 1000 mF, while 4.7e-6 F falls through to the
    // third test and prints as 4.7 uF.
    if (v > 1.0) return G(v) + " " + unit;
    if (v > 0.001) return G(v * 1e3) + " m" + unit;
    if (v > 1e-6) return G(v * 1e6) + " u" + unit;
    return G(v * 1e9) + " n" + unit;
}

}  // namespace

std::string TumoExportTxt(const TumoCurve& c) {
    std::string out = "Impedance values for " + std::to_string(Points(c)) + " frequencies\r\n";
    out += "Frequency(Hz)   Magnitude(ohms)    Phase(deg)  \r\n";
    for (int i = 0; i < Points(c); ++i) out += PointLine(c, i, "  ") + "\r\n";
    return out;
}

std::string TumoExportZma(const TumoCurve& c) {
    std::string out;
    for (int i = 0; i < Points(c); ++i) out += PointLine(c, i, "  ") + "\r\n";
    return out;
}

std::string TumoExportCsv(const TumoCurve& c, int decimalSep) {
    std::string out = decimalSep == '.' ? "Frequency(Hz), Magnitude(ohms), Phase(deg)\r\n"
                                        : "Frequency(Hz); Magnitude(ohms); Phase(deg)\r\n";
    for (int i = 0; i < Points(c); ++i) {
        std::string line = PointLine(c, i, ", ");
        CsvLocalizeNumber(line, decimalSep);
        out += line + "\r\n";
    }
    return out;
}

bool TumoWriteExport(const std::filesystem::path& path, const std::string& text) {
    return plat::WriteFileAtomically(path, text);
}

std::string TumoRlcText(const TumoCurve& c) {
    double z = 0.0, phi = 0.0, f = 0.0;
    if (Points(c) > 0) {
        // The cursor is brought to the nearest existing point. With an empty curve this block is
        // skipped, z stays 0 and the resistive text is returned.
        const int i = std::clamp(c.cursor, 0, Points(c) - 1);
        z = c.magnitude[i];
        phi = double(c.phase[i]) * std::numbers::pi / 180.0;
        f = c.frequency[i];
    }
    const double r = z * std::cos(phi), x = z * std::sin(phi);
    // Leaves before the divisions below, because -1 / (w x) has no value at x = 0.
    if (x == 0.0 || z == 0.0) return "Impedance at f = " + F(f) + "Hz\nis resistive: |Z| = R = " + G(z) + " ohm";
    const double w = 2.0 * std::numbers::pi * f;
    // A capacitor's reactance is x = -1 / (w C), hence C = -1 / (w x). At 1000 Hz, x = -10 ohm
    // gives about 15.9 uF.
    if (x < 0.0)
        return "Impedance |Z| = " + G(z) + " at f = " + F(f) + "Hz\nis capacitive: Z = R + 1/jwC\nR=" + G(r) +
               " ohm, C=" + WithUnit(-1.0 / (w * x), "F");
    return "Impedance  |Z| = " + G(z) + " at f = " + F(f) + "Hz\nis inductive: Z = R + jwL\nR=" + G(r) +
           " ohm, L=" + WithUnit(x / w, "H");
}

std::string TumoExportProposedName(const std::string& docPathName, const std::string& dottedExt) {
    const std::filesystem::path path(docPathName);
    std::string name = path.filename().string();
    // The search resumes behind the inserted text, so an extension that itself contains ".tum" is
    // not replaced again.
    for (std::size_t at = name.find(".tum"); at != std::string::npos; at = name.find(".tum", at + dottedExt.size()))
        name.replace(at, 4, dottedExt);
    return (path.parent_path() / name).string();
}

std::string TumoFileInfoText(const TumoCurve& c, const std::string& pathName) {
    const int n = Points(c);
    const double first = n > 0 ? c.frequency[0] : 0.0, last = n > 0 ? c.frequency[n - 1] : 0.0;
    return "File: " + pathName + "\nNumPoints: " + std::to_string(n) + "\nFrom: " + plat::FormatFixed(first, 1) +
           "Hz to " + plat::FormatFixed(last, 1) + "Hz\n";
}
