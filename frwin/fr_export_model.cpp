// The smoothed response's exports: the curve as drawn (its point count, grid
// frequencies and the values of the plot type) as a text table, a CSV table
// and a plain FRD file of magnitude and wrapped phase.
#include <algorithm>

#include "frwin/fr_model.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/graph_helpers.h"

namespace {

std::string F4(float v) { return plat::FormatFixed(v, 4); }
std::string F6(float v) { return plat::FormatFixed(v, 6); }

// The points every curve of the plot type holds.
int ExportedPoints(const FrModel& m) {
    // A negative count becomes 0 before the conversion to unsigned, which would otherwise make it
    // huge. The count then bounds the vectors, which stay longer after a cut: 200 points kept of
    // 400 export 200 rows.
    std::size_t n = static_cast<std::size_t>(std::max(m.pointCount, 0));
    n = std::min(n, m.grid.size());
    n = std::min(n, m.DisplayedCurve().size());
    // Plot type 3 reads two curves by index, so the shorter of them limits the rows too.
    if (m.plotType == 3) n = std::min({n, m.magnitude.size(), m.wrappedPhase.size()});
    return static_cast<int>(n);
}

}  // namespace

std::string FrModel::TextExport() const {
    const int n = ExportedPoints(*this);
    // The relative title needs plot type 1 as well as the flag. Line ends are written as CR LF in
    // the text itself.
    std::string out = relativeLevel && plotType == 1 ? "Level dBr\r\n" : "Smoothed Frequency Response\r\n";
    out += "Resolution = 1/" + std::to_string(Smoothing()) + " octave\r\n";
    out += "Numpoints = " + std::to_string(n) + "\r\nSamplingRate = " + std::to_string(static_cast<int>(SampleRate())) +
           " Hz\r\n";
    // Of the phase kinds, the minimum phase alone gets a header line; excess phase adds none.
    const bool minimum = phaseKind == 1;
    switch (plotType) {
        case 3:
            if (minimum) out += "Minimum Phase\r\n";
            out += "Frequency(Hz)   Magnitude(dB)    Phase(deg)\r\n";
            break;
        case 2:
            if (minimum) out += "Minimum Phase\r\n";
            if (unwrap) out += "Unwraped Phase\r\n";
            out += "Frequency(Hz)     Phase(deg)\r\n";
            break;
        case 4:
            out += "Frequency(Hz)   Group delay(ms)\r\n";
            break;
        default:
            out += "Frequency(Hz)   Magnitude(dB)\r\n";
            break;
    }
    // For plot type 3 this is the magnitude, but the rows below read magnitude and wrapped phase
    // directly.
    const std::vector<float>& curve = DisplayedCurve();
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        // Nine characters with three decimals keep the column aligned: 1000 Hz is written as one
        // space and 1000.000.
        out += FrFormat(grid[i], 9, 3) + "\t ";
        if (plotType == 3)
            out += F4(magnitude[i]) + "\t " + F4(wrappedPhase[i]);
        else if (plotType == 4)
            out += FrFormatExp(curve[i]);
        else
            out += F4(curve[i]);
        out += "\r\n";
    }
    return out;
}

std::string FrModel::CsvExport(int separatorChar) const {
    const int n = ExportedPoints(*this);
    std::string out;
    // The line is taken by value because CsvLocalizeNumber changes it in place. Header and rows
    // take the same path, so both follow the chosen separator.
    auto add = [&](std::string line) {
        CsvLocalizeNumber(line, separatorChar);
        out += line;
        out += "\r\n";
    };
    switch (plotType) {
        case 3:
            add("Frequency(Hz), Magnitude(dB),  Phase(deg)");
            break;
        case 2:
            add("Frequency(Hz),   Phase(deg)");
            break;
        case 4:
            add("Frequency(Hz), Group delay(ms)");
            break;
        default:
            add("Frequency(Hz),   Magnitude(dB)");
            break;
    }
    const std::vector<float>& curve = DisplayedCurve();
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        const std::string f = FrFormat(grid[i], 9, 3);
        // Values carry six decimals here against four in the text table, except group delay, which
        // has the same exponent form in both.
        if (plotType == 3)
            add(f + ", " + F6(magnitude[i]) + ", " + F6(wrappedPhase[i]));
        else if (plotType == 4)
            add(f + ",  " + FrFormatExp(curve[i]));
        else
            add(f + ", " + F6(curve[i]));
    }
    return out;
}

std::string FrModel::FrdExport() const {
    // FRD needs magnitude and phase whatever the plot type, while ExportedPoints checks both for
    // type 3 alone. Their sizes are therefore included again, and an uncomputed, empty curve gives
    // an empty text.
    const int n = std::min({ExportedPoints(*this), static_cast<int>(magnitude.size()),
                            static_cast<int>(wrappedPhase.size())});
    std::string out;
    for (std::size_t i = 0; i < static_cast<std::size_t>(std::max(n, 0)); ++i)
        out += FrFormat(grid[i], 9, 3) + "\t " + F4(magnitude[i]) + "\t " + F4(wrappedPhase[i]) + "\r\n";
    return out;
}

// The whole text is built in memory before the write starts; false reports a failed write.
bool FrModel::ExportText(const std::filesystem::path& path) const {
    return plat::WriteFileAtomically(path, TextExport());
}

bool FrModel::ExportCsv(const std::filesystem::path& path) const {
    // The separator setting is read at each export and handed in, so CsvExport itself does not
    // depend on the settings.
    return plat::WriteFileAtomically(path, CsvExport(SorvDecimalSeparatorGet()));
}

bool FrModel::ExportFrd(const std::filesystem::path& path) const {
    return plat::WriteFileAtomically(path, FrdExport());
}
