/*
 * Turns a curve into the text of the export files and of the File Info summary. Each exporter gets
 * the level offset of the chosen unit, builds its complete text in memory in an ExportText and
 * only then hands it to the atomic file write. The two distortion exporters first have the curve
 * compute its percentages, which is why they take it non-const. Rows and columns are limited by
 * clamped counts, so a bad count cannot lead a loop outside the arrays.
 */
#include "korvo/core/korvo_exports.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "korvo/core/korvo_records.h"
#include "korvo/core/korvo_ui_util.h"
#include "platform/files.h"
#include "platform/numbers.h"

namespace fs = std::filesystem;

namespace {

std::string Num(double v, int width, int decimals) { return KorvoFormatFixed(v, width, decimals); }
std::string Int(int v) { return std::to_string(v); }

int Points(const KorvoData& c) { return std::clamp(c.count, 0, KorvoData::kMaxPoints); }
// A harmonic's count, held to the number of points: 120 on a curve of 100 points counts as 100.
int Counted(const KorvoData& c, int k) { return std::clamp(k, 0, Points(c)); }

// An export's text: "\n" becomes CR LF; CSV lines take the decimal rule.
class ExportText {
public:
    void Line(std::string_view text) {
        // The text must carry bare LF ends; a CR LF passed in would come out as CR CR LF.
        for (char ch : text) {
            if (ch == '\n') out_ += "\r\n";
            else out_ += ch;
        }
    }
    // Taken by value because the localizing edits the line in place; it runs before the line end
    // is turned into CR LF.
    void Csv(std::string line) {
        KorvoCsvLocalize(line);
        Line(line);
    }
    bool WriteTo(const fs::path& path) const { return plat::WriteFileAtomically(path, out_); }

private:
    std::string out_;
};

constexpr double kTwentyMicroPascal = 0.00002;
constexpr double kReferenceVolts = 2.83;

std::string MicLines(const KorvoData& c) {
    std::string s;
    if (c.micMode == 1 || c.micMode == 2) {
        s = c.micMode == 1 ? "Microphone measures system input\n" : "Microphone measures system output\n";
        // The sensitivity is stored in V/Pa and shown in mV/Pa: 0.01 gives 10.00. A mode outside
        // 0..2 yields an empty string.
        s += "Microphone sensitivity: " + plat::FormatFixed(double(c.micSensitivity) * 1000.0, 2) + " mV/Pa\n";
    } else if (c.micMode == 0) {
        s = "Microphone not used\n";
    }
    return s;
}

// The information block both .TXT exports begin with.
std::string InfoBlock(const KorvoData& c, int splUnits) {
    std::string s = "<Korvo info>\n";
    s += "Start frequency: " + plat::FormatFixed(c.StartFrequency(), 1) + "\n";
    s += "Stop  frequency: " + plat::FormatFixed(c.StopFrequency(), 1) + "\n\n";
    s += "Frequency increment: 1/" + Int(c.resolution) + " octave\n";
    s += "Num frequency points: " + Int(Points(c)) + "\n";
    if (c.smoothing != 0) s += "Frequency smoothing: 1/" + Int(c.smoothing) + " octave\n";
    s += "\nNum channels: " + Int(c.channels) + "\n\n";
    s += MicLines(c);
    s += "\n< Korvo values >\n";
    if (c.micMode == 2) s += "Magnitude units: " + KorvoSplUnitText(c, splUnits) + "\n";
    else if (c.micMode == 0) s += "dBV/V\n";
    return s;
}

// The columns of point i of a distortion export: frequency, magnitude, then
// THD and D2 ... D6+ in percent as far as the point has them.
int DistColumns(const KorvoData& c, int i) {
    // Tested from the widest down, so a row reaches to the highest harmonic present at this point.
    // With 100 points, distCount 50, d3Count 40 and the rest 0, rows 0-39 have five values, rows
    // 40-49 four, and the others just frequency and magnitude.
    if (i < Counted(c, c.d6Count)) return 8;
    if (i < Counted(c, c.d5Count)) return 7;
    if (i < Counted(c, c.d4Count)) return 6;
    if (i < Counted(c, c.d3Count)) return 5;
    if (i < Counted(c, c.distCount)) return 4;
    return 2;
}

// The header's choice: the widest harmonic the curve has.
int HeaderColumns(const KorvoData& c) {
    // Chosen once for the whole curve and never below 5 columns, so single rows can be shorter
    // than the header. The results 5..8 index the header tables after subtracting 5.
    if (c.d6Count != 0) return 8;
    if (c.d5Count != 0) return 7;
    if (c.d4Count != 0) return 6;
    return 5;
}

// Value k (from 0) of point i in a distortion row: frequency, magnitude + r, THD%, D2% ... D6+%.
double DistValue(const KorvoData& c, int i, int k, float offset) {
    // k runs from 0 to 7, as DistColumns gives at most 8; k - 2 picks THD for 2 and D6 for 7. The
    // percentages are valid only after ComputeDistortionPercent. The offset goes to the magnitude
    // alone, since percentages are ratios.
    const float* pct[] = {c.thdPct, c.d2Pct, c.d3Pct, c.d4Pct, c.d5Pct, c.d6Pct};
    if (k == 0) return c.freq[i];
    if (k == 1) return double(c.magnDb[i]) + double(offset);
    return pct[k - 2][i];
}

}  // namespace

float KorvoSplOffset(const KorvoData& c, int splUnits) {
    const double s = c.micSensitivity;
    // Tested before the logarithms, which need a positive finite sensitivity.
    if (c.micMode != 2 || !std::isfinite(s) || s <= 0.0) return 0.0f;
    // With 0.01 V/Pa this is -20 log10(2e-7), about 133.98 dB. Unit 1 on two channels adds 9.04 dB
    // for 2.83 V, giving 143.02, and unit 2 gives 40 dB.
    const double rePressure = -20.0 * std::log10(s * kTwentyMicroPascal);
    if (splUnits == 2) return static_cast<float>(-20.0 * std::log10(s));
    if (splUnits == 1 && c.channels != 1) return static_cast<float>(20.0 * std::log10(kReferenceVolts) + rePressure);
    return static_cast<float>(rePressure);
}

std::string KorvoSplUnitText(const KorvoData& c, int splUnits) {
    if (c.micMode != 2) return {};
    // The choice by unit and channel count must stay in step with KorvoSplOffset, or the text
    // would name another reference than the dB added.
    if (c.channels == 1) return splUnits == 2 ? "dB re 1Pa" : "dB re 20uPa";
    if (splUnits == 1) return "dB re 20uPa/2.83V";
    if (splUnits == 2) return "dB re 1Pa/V";
    return "dB re 20uPa/V";
}

bool KorvoExportMagnPhaseTxt(const KorvoData& c, int splUnits, const fs::path& path) {
    const float r = KorvoSplOffset(c, splUnits);
    ExportText out;
    out.Line(InfoBlock(c, splUnits));
    out.Line("\nFreq(Hz)\t Magn(dB) \tPhase(deg)\n");
    for (int i = 0; i < Points(c); ++i)
        out.Line(Num(c.freq[i], 8, 1) + "\t" + Num(double(c.magnDb[i]) + r, 8, 3) + "\t" + Num(c.phaseDeg[i], 8, 2) +
                 "\n");
    return out.WriteTo(path);
}

bool KorvoExportFrd(const KorvoData& c, int splUnits, const fs::path& path) {
    const float r = KorvoSplOffset(c, splUnits);
    ExportText out;
    // The same rows as in the magnitude and phase text, but with no information block or header
    // before them.
    for (int i = 0; i < Points(c); ++i)
        out.Line(Num(c.freq[i], 8, 1) + "\t" + Num(double(c.magnDb[i]) + r, 8, 3) + "\t" + Num(c.phaseDeg[i], 8, 2) +
                 "\n");
    return out.WriteTo(path);
}

bool KorvoExportDistTxt(KorvoData& c, int splUnits, const fs::path& path) {
    // Must come before the rows are built, because DistValue reads the percentages this fills in.
    c.ComputeDistortionPercent();
    const float r = KorvoSplOffset(c, splUnits);
    ExportText out;
    out.Line(InfoBlock(c, splUnits));
    static const char* const kHeaders[] = {
        "\nFreq(Hz)\tMagn(dB)\t THD(%) \tDist2(%)\tDist3(%)\n",
        "\nFreq(Hz)\tMagn(dB)\t THD(%) \tDist2(%)\tDist3(%)\tDist4(%)\n",
        "\nFreq(Hz)\tMagn(dB)\t THD(%) \tDist2(%)\tDist3(%)\tDist4(%)\tDist5(%)\n",
        "\nFreq(Hz)\tMagn(dB)\t THD(%) \tDist2(%)\tDist3(%)\tDist4(%)\tDist5(%)\tDist6+(%)\n"};
    out.Line(kHeaders[HeaderColumns(c) - 5]);
    for (int i = 0; i < Points(c); ++i) {
        const int n = DistColumns(c, i);
        std::string line;
        for (int k = 0; k < n; ++k) {
            if (k > 0) line += "\t";
            // One decimal for the frequency, three for the magnitude, five for the percentages.
            line += Num(DistValue(c, i, k, r), 8, k == 0 ? 1 : k == 1 ? 3 : 5);
        }
        out.Line(line + "\n");
    }
    return out.WriteTo(path);
}

bool KorvoExportMagnPhaseCsv(const KorvoData& c, int splUnits, const fs::path& path) {
    const float r = KorvoSplOffset(c, splUnits);
    ExportText out;
    // Numbers are formatted with a decimal point first; Csv then applies the chosen separator to
    // the finished line.
    out.Csv("Freq(Hz),\t Magn(dB), \tPhase(deg)\n");
    for (int i = 0; i < Points(c); ++i)
        out.Csv(Num(c.freq[i], 8, 1) + ",\t" + Num(double(c.magnDb[i]) + r, 8, 3) + ",\t" + Num(c.phaseDeg[i], 8, 2) +
                "\n");
    return out.WriteTo(path);
}

bool KorvoExportDistCsv(KorvoData& c, int splUnits, const fs::path& path) {
    c.ComputeDistortionPercent();
    const float r = KorvoSplOffset(c, splUnits);
    ExportText out;
    static const char* const kHeaders[] = {
        "Freq(Hz),\tMagn(dB),\t THD(%),\tDist2(%),\tDist3(%)\n",
        "Freq(Hz),\tMagn(dB),\t THD(%),\tDist2(%),\tDist3(%),\tDist4(%)\n",
        "Freq(Hz),\tMagn(dB),\t THD(%), \tDist2(%),\tDist3(%),\tDist4(%),\tDist5(%)\n",
        "Freq(Hz),\tMagn(dB),\t THD(%),\tDist2(%),\tDist3(%),\tDist4(%),\tDist5(%),\tDist6+(%)\n"};
    out.Csv(kHeaders[HeaderColumns(c) - 5]);
    for (int i = 0; i < Points(c); ++i) {
        const int n = DistColumns(c, i);
        std::string line;
        for (int k = 0; k < n; ++k) {
            if (k > 0) line += ",\t";
            // As in the text export, except that the magnitude has four decimals here.
            line += Num(DistValue(c, i, k, r), 8, k == 0 ? 1 : k == 1 ? 4 : 5);
        }
        out.Csv(line + "\n");
    }
    return out.WriteTo(path);
}

std::string KorvoFileInfoText(const KorvoData& c, const std::string& pathName) {
    std::string s = "File: " + pathName + "\n\n";
    s += "Start frequency: " + plat::FormatFixed(c.StartFrequency(), 1) + "\n";
    s += "Stop  frequency: " + plat::FormatFixed(c.StopFrequency(), 1) + "\n";
    s += "Frequency increment: 1/" + Int(c.resolution) + " octave\n";
    // The clamped count, so the summary names the same number of points as an export would write.
    s += "Num frequency points: " + Int(Points(c));
    if (c.smoothing != 0) s += ", smoothed: 1/" + Int(c.smoothing) + " octave";
    s += "\nNum channels: " + Int(c.channels) + "\n";
    return s + MicLines(c);
}
