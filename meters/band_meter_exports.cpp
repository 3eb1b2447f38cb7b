/*
 * Turns a meter record and its visible overlays into a table, as aligned text or as CSV, and saves
 * it. The four public functions only choose the format; the two exporters collect the records with
 * Columns, build one line per band or value with Values, and gather the lines in a Lines buffer.
 * The file is written once, by bandfile::Save, after the last line is complete. In the text form
 * the label and each value take seven characters, which keeps the columns aligned.
 */
#include "meters/band_meter_exports.h"

#include <algorithm>
#include <string>
#include <vector>

#include "meters/band_meter_file.h"
#include "meters/meter_text.h"
#include "meters/noise_rating.h"
#include "shell/ui/graph_helpers.h"

namespace {

// The current record is always column 0, whatever its visible flag; RatingCell's `first` and the
// header numbering depend on that. The pointers are borrowed, so the overlays must not change
// while the list is in use.
template <class Record>
std::vector<const Record*> Columns(const Record& current, const MeterOverlays<Record>& overlays) {
    std::vector<const Record*> cols{&current};
    for (const auto& r : overlays.records)
        if (r->visible) cols.push_back(r.get());
    return cols;
}

// Appends one formatted value per record.
template <class Record, class Value>
void Values(std::string& line, const std::vector<const Record*>& cols, const char* format, Value value) {
    for (const Record* r : cols) line += MeterFormat(format, value(*r));
}

// Collects the finished lines. Add takes its line by value because the CSV conversion changes it
// in place, and the header line goes through the same conversion.
struct Lines {
    bool csv;
    std::string out;
    void Add(std::string line) {
        if (csv) CsvLocalizeNumber(line);
        out += line + "\r\n";
    }
};

// How one rating prints: the current record's forms and an overlay's.
struct RatingForms {
    int scheme;
    const char* above;
    const char* below;
    const char* within;
    const char* withinLetters;  // nullptr: no letters on this line
};

// Formats one rating cell. The range is decided first, so letters appear only on a value within
// the scheme's range. The first column's forms carry the row label, the overlays' only the cell.
// In text, a 35 without letters fills seven places through %7d; with letters it takes four through
// %4d, which leaves three places for the letters.
std::string RatingCell(const RatingForms& f, double value, std::int32_t flags, const char* oAbove,
                       const char* oBelow, const char* oWithin, const char* oWithinLetters, bool first) {
    const int shown = NoiseRatingShownNumber(f.scheme, value);
    switch (NoiseRatingRangeOf(f.scheme, value)) {
        case RatingRange::Above: return MeterFormat(first ? f.above : oAbove, shown);
        case RatingRange::Below: return MeterFormat(first ? f.below : oBelow, shown);
        case RatingRange::Within: break;
    }
    const std::string letters = f.withinLetters ? NoiseRatingLetters(flags) : std::string();
    if (!letters.empty()) return MeterFormat(first ? f.withinLetters : oWithinLetters, shown) + letters;
    return MeterFormat(first ? f.within : oWithin, shown);
}

// Writes the band rows, the SPL row and then the five rating rows. The current record alone sets
// the row count and the frequency column; overlays are read at the same band index.
int OctSplExport(const std::filesystem::path& path, const COctaveSplData& current,
                 const MeterOverlays<COctaveSplData>& overlays, bool csv) {
    const auto cols = Columns(current, overlays);
    // The count is clamped to the array size, so a bad bandCount cannot run the loop past the
    // arrays.
    const int n = std::clamp<int>(current.bandCount, 0, COctaveSplData::kMaxBands);
    Lines lines{csv, {}};
    std::string head = csv ? "F(Hz), L(dB)" : "F(Hz)    L(dB)  ";
    // Overlays are numbered from 1, as column 0 has its heading already. The blank after a
    // one-digit number makes "L1(dB) " as wide as "L10(dB)", seven characters.
    for (std::size_t k = 1; k < cols.size(); ++k)
        head += csv ? MeterFormat(",L%zu(dB)", k) : MeterFormat(k < 10 ? "L%zu(dB) " : "L%zu(dB)", k);
    lines.Add(head);
    const char* value = csv ? ", %7.2f" : "%7.2f";
    for (int b = 0; b < n; ++b) {
        std::string line = MeterFormat("%7.1f", current.bandFreqs[b]);
        Values(line, cols, value, [b](const COctaveSplData& r) { return r.bandLevels[b]; });
        lines.Add(line);
    }
    std::string spl = csv ? "SPL" : "SPL    ";
    Values(spl, cols, value, [](const COctaveSplData& r) { return r.level; });
    lines.Add(spl);

    // Ties a rating's formats to the record fields it prints, through member pointers, so one loop
    // serves all five. A null flags pointer marks a rating without letters.
    struct Rating {
        RatingForms text, comma;
        double COctaveSplData::*value;
        std::int32_t COctaveSplData::*flags;
    };
    // The order here is the order of the lines in the file. The text forms pad the label to seven
    // characters and the cell to seven more: "NC      > %4d" is 14 wide, just like "NC     %7d".
    const Rating ratings[] = {
        {{kRatingNR, "NR      > %4d", "", "NR     %7d", nullptr}, {kRatingNR, "NR, > %d", "", "NR, %d", nullptr},
         &COctaveSplData::nr, nullptr},
        {{kRatingNC, "NC      > %4d", "NC      < %4d", "NC     %7d", nullptr},
         {kRatingNC, "NC, > %d", "NC, < %d", "NC,%d", nullptr}, &COctaveSplData::nc, nullptr},
        {{kRatingPNC, "PNC     > %4d", "PNC     < %4d", "PNC    %7d", nullptr},
         {kRatingPNC, "PNC, > %d", "PNC, < %d", "PNC, %d", nullptr}, &COctaveSplData::pnc, nullptr},
        {{kRatingRC, "RC      > %4d", "RC      < %4d", "RC     %7d", "RC     %4d"},
         {kRatingRC, "RC, > %d", "RC, < %d", "RC, %d", "RC, %d"}, &COctaveSplData::rc, &COctaveSplData::rcFlags},
        {{kRatingNCB, "NCB     > %4d", "NCB     < %4d", "NCB    %7d", "NCB    %4d"},
         {kRatingNCB, "NCB, > %d", "NCB,< %d", "NCB,%d", "NCB, %d"}, &COctaveSplData::ncb, &COctaveSplData::ncbFlags},
    };
    for (const Rating& r : ratings) {
        const RatingForms& f = csv ? r.comma : r.text;
        std::string line;
        for (std::size_t k = 0; k < cols.size(); ++k) {
            const COctaveSplData& rec = *cols[k];
            const std::int32_t flags = r.flags ? rec.*(r.flags) : 0;
            // An overlay's NR cell keeps a blank after its comma, the other ratings' do not.
            const char* within = f.scheme == kRatingNR ? ", %d" : ",%d";
            line += csv ? RatingCell(f, rec.*(r.value), flags, ", > %d", ", < %d", within, ",%d", k == 0)
                        : RatingCell(f, rec.*(r.value), flags, " > %4d", " < %4d", "%7d", "%4d", k == 0);
        }
        lines.Add(line);
    }
    return bandfile::Save(path, lines.out);
}

// Writes either the specific loudness table or the band table; the SPL and N rows follow in both
// cases.
int ThirdOctSplExport(const std::filesystem::path& path, const CThirdOctSplData& current,
                      const MeterOverlays<CThirdOctSplData>& overlays, bool specific, bool csv) {
    const auto cols = Columns(current, overlays);
    Lines lines{csv, {}};
    const char* value = csv ? ", %7.2f" : "%7.2f";
    if (specific) {
        lines.Add(csv ? "Bark,   Ns" : "Bark    Ns");
        // Entry k holds N' at (k + 1) / 10 Bark.
        for (int k = 0; k < CThirdOctSplData::kSpecificCount; ++k) {
            std::string line = MeterFormat("%7.1f", (k + 1) / 10.0);
            Values(line, cols, value, [k](const CThirdOctSplData& r) { return r.specificLoudness[k]; });
            lines.Add(line);
        }
    } else {
        lines.Add(csv ? "F(Hz),   SPL" : "F(Hz)   SPL(dB)");
        // As in the octave export, the current record's clamped count decides the rows for the
        // overlays too.
        const int n = std::clamp<int>(current.bandCount, 0, CThirdOctSplData::kMaxBands);
        for (int b = 0; b < n; ++b) {
            std::string line = MeterFormat("%7.1f", current.bandFreqs[b]);
            Values(line, cols, value, [b](const CThirdOctSplData& r) { return r.bandLevels[b]; });
            lines.Add(line);
        }
    }
    std::string spl = csv ? "SPL" : "SPL    ";
    Values(spl, cols, value, [](const CThirdOctSplData& r) { return r.spl; });
    lines.Add(spl);
    // "N(Sone)" is seven characters long by itself and needs no padding, unlike "SPL    ".
    std::string n = csv ? "N" : "N(Sone)";
    Values(n, cols, value, [](const CThirdOctSplData& r) { return r.loudness; });
    lines.Add(n);
    return bandfile::Save(path, lines.out);
}

}  // namespace

int OctSplExportText(const std::filesystem::path& path, const COctaveSplData& current,
                     const MeterOverlays<COctaveSplData>& overlays) {
    return OctSplExport(path, current, overlays, false);
}

int OctSplExportCsv(const std::filesystem::path& path, const COctaveSplData& current,
                    const MeterOverlays<COctaveSplData>& overlays) {
    return OctSplExport(path, current, overlays, true);
}

int ThirdOctSplExportText(const std::filesystem::path& path, const CThirdOctSplData& current,
                          const MeterOverlays<CThirdOctSplData>& overlays, bool specificLoudness) {
    return ThirdOctSplExport(path, current, overlays, specificLoudness, false);
}

int ThirdOctSplExportCsv(const std::filesystem::path& path, const CThirdOctSplData& current,
                         const MeterOverlays<CThirdOctSplData>& overlays, bool specificLoudness) {
    return ThirdOctSplExport(path, current, overlays, specificLoudness, true);
}
