// Percent-exceeding levels, Leq,T and SEL, the statistics head and the six
// logs of the level history.
#include <algorithm>
#include <cmath>
#include <ctime>

#include "platform/message_box.h"
#include "meters/meter_text.h"
#include "meters/spl_history.h"
#include "platform/files.h"
#include "shell/ui/graph_helpers.h"

namespace {

const char* const kCrLf = "\r\n";

// Clock time of a point t seconds after the start: the span plus the local
// time of day of the start.
struct Clock {
    int h = 0, m = 0, s = 0, hundredths = 0;
};
// Returns the wall-clock time of a log row. The hour, minute and second of the span are shifted in
// place by the start's time of day, so the conversion has to come first.
Clock ClockAt(double t, std::int64_t start, bool withHundredths) {
    Clock c;
    // The hundredths come from the span alone; the shift by the start below works on hours,
    // minutes and seconds only.
    if (withHundredths)
        SecondsToHmsHundredths(t, c.h, c.m, c.s, c.hundredths);
    else
        SecondsToHms(t, c.h, c.m, c.s);
    AddLocalTimeToHms(start, c.h, c.m, c.s);
    return c;
}

// A CSV line goes through the user's decimal separator before it is written.
void AppendCsv(std::string& out, std::string line) {
    // The line is taken by value because the conversion rewrites it in place.
    CsvLocalizeNumber(line);
    out += line;
}

// Largest value of entries [first, first + n) of an array that holds `have`
// entries (0 when none lies within).
float MaxOf(const std::vector<float>& values, std::uint32_t have, std::uint64_t first, std::uint64_t n) {
    // Both the counter and the vector's real size bound the read, so a counter ahead of its array
    // cannot lead past the end.
    const std::uint64_t limit = std::min<std::uint64_t>(have, values.size());
    if (first >= limit) return 0.0f;
    // The last window may be short: with 250 entries, first = 200 and n = 100, only 50 are read.
    // The subtraction cannot wrap, since first < limit holds here.
    return ArrayMax(values.data() + first, int(std::min<std::uint64_t>(n, limit - first)));
}

}  // namespace

// Sorts the entries into bins 0.1 dB wide, then adds the bins up from the loudest down. Ln is the
// level of the first bin at which at least n percent of the entries lie in it or above it. The
// table's levels stay 0 when the array is not stored or has no entries.
void CSplHistory::ComputePercentiles(PercentileTable& t, int kind) const {
    t.l1 = t.l5 = t.l10 = t.l50 = t.l90 = t.l95 = t.l99 = 0;
    t.userLevel = 0;
    // The bin count comes from the caller's table, so it is held to the size of the fixed array
    // before it serves as an index.
    const int bins = std::clamp(t.binCount, 0, PercentileTable::kMaxBins);
    std::fill(t.bins, t.bins + PercentileTable::kMaxBins, 0);
    const std::vector<float>* values = nullptr;
    std::uint32_t count = secondCount;
    switch (kind) {
    // Only the Fast array has its own counter; the others are filled once per second and share
    // secondCount.
    case 'F': values = storeLF ? &lf : nullptr; count = fastCount; break;
    case 'S': values = storeLS ? &ls : nullptr; break;
    case 'I': values = storeLI ? &li : nullptr; break;
    case 'P': values = storeLCpk ? &lcpk : nullptr; break;
    default: break;
    }
    if (!values || bins == 0) return;
    const std::uint32_t n = std::uint32_t(std::min<std::size_t>(count, values->size()));
    if (n == 0) return;
    for (std::uint32_t i = 0; i < n; ++i) {
        const float v = (*values)[i];
        int bin;
        // Negative values and NaN are sorted out before the conversion to int, which is undefined
        // for NaN and for values an int cannot hold. A level of 65.47 goes into bin 654 and is
        // read back as 65.4 dB.
        if (v < 0 || std::isnan(v))
            bin = 0;
        else if (v > 199)
            bin = 1999;
        else
            bin = int(10 * v);
        // A table with fewer bins gathers all louder entries in its last one: with 1000 bins, 120
        // dB is counted in bin 999.
        t.bins[std::min(bin, bins - 1)]++;
    }
    float* levels[7] = {&t.l1, &t.l5, &t.l10, &t.l50, &t.l90, &t.l95, &t.l99};
    const float percents[7] = {1, 5, 10, 50, 90, 95, 99};
    // Every entry sits in some bin, so the sum ends at n and the share at 100 percent. With 200
    // entries, L10 is the bin in which the sum reaches 20, since 100 * 20 / 200 = 10.
    long sum = 0;
    for (int b = bins - 1; b >= 0; --b) {
        sum += t.bins[b];
        const float p = 100.0f * float(sum) / float(n);
        // A level of 0 means "not found yet". The test keeps the first and therefore loudest bin
        // that meets the percentage; without it each lower bin would overwrite the result.
        for (int k = 0; k < 7; ++k)
            if (p >= percents[k] && *levels[k] == 0) *levels[k] = float(b) / 10.0f;
        if (p >= float(t.userPercent) && t.userLevel == 0) t.userLevel = float(b) / 10.0f;
    }
}

// Takes the last stored Leq entry as the value for the whole recording; nothing is averaged here.
// The result is -200 dB when Leq is not stored or has no entry yet.
double CSplHistory::LeqT() const {
    const std::uint32_t n = std::uint32_t(std::min<std::size_t>(secondCount, leq.size()));
    return storeLeq && n > 0 ? double(leq[n - 1]) : -200.0;
}

// Refers the energy of the whole recording to one second: 80 dB over 100 s gives 80 + 10 *
// log10(100) = 100 dB. The negated test also turns away NaN, and the logarithm needs a time above
// 0. StatisticsHead asks for this only when Leq is stored.
double CSplHistory::Sel() const {
    if (!(recordedTime > 0)) return -200.0;
    return LeqT() + 10.0 * std::log10(recordedTime);
}

// Builds the block that opens the 1 s and 10 s logs and also serves a dialog. All three forms
// follow the same order of lines. The dialog form sets a space before its lines, and the CSV form
// pads short lines with empty cells.
std::string CSplHistory::StatisticsHead(HeadForm form) const {
    const bool csv = form == HeadForm::Csv;
    const bool dialog = form == HeadForm::Dialog;
    const char* pre = dialog ? " " : "";
    const char* eol = kCrLf;
    const char L = char(levelLetter), E = char(leqLetter);
    std::string out;
    auto line = [&](const std::string& text) {
        // CSV lines are localized here one by one, which is why the logs pass the finished head
        // straight to their sink and not through PutLine, where it would be converted a second
        // time.
        if (csv)
            AppendCsv(out, text);
        else
            out += text;
    };

    std::tm start{};
    const std::time_t st = std::time_t(startTime);
    // localtime_r returns null for a time it cannot represent. The structure is then zeroed again,
    // so the fields printed below have defined values.
    if (!localtime_r(&st, &start)) start = std::tm{};
    int th, tm, ts;
    SecondsToHms(recordedTime, th, tm, ts);
    if (csv) {
        line(MeterFormat("Date, %02d/%02d/%04d, Time,%02d:%02d:%02d, %s", start.tm_mon + 1, start.tm_mday,
                         start.tm_year + 1900, start.tm_hour, start.tm_min, start.tm_sec, eol));
        line(MeterFormat("Total time, %02d:%02d:%02d, , , %s", th, tm, ts, eol));
    } else {
        line(MeterFormat("%sDate:%02d/%02d/%04d Time: %02d:%02d:%02d%s", pre, start.tm_mon + 1, start.tm_mday,
                         start.tm_year + 1900, start.tm_hour, start.tm_min, start.tm_sec, eol));
        line(MeterFormat("%sTotal Recording Time: %02d:%02d:%02d%s%s", pre, th, tm, ts, eol, eol));
    }

    // Leq and the Impulse Leq share one line, and either may be absent. The second part supplies
    // the line end in both of its branches, so the line is closed whatever is stored.
    std::string leqLine;
    if (storeLeq)
        leqLine = csv ? MeterFormat("L%ceqT, %.2f dB", E, LeqT())
                      : MeterFormat(dialog ? " L%ceqT=%.2f dB" : "L%ceq,T=%.2f dB", E, LeqT());
    if (storeLI)
        leqLine += csv ? MeterFormat(", L%cIeq, %.2f dB, %s", L, double(lieq), eol)
                       : MeterFormat(", L%cIeq=%.2f dB%s", L, double(lieq), eol);
    else
        leqLine += csv ? std::string(", , , ") + eol : std::string(eol);
    line(leqLine);
    if (storeLeq)
        line(csv ? MeterFormat("L%cE, %.2f dB, , , %s", E, Sel(), eol)
                 : MeterFormat(" L%cE = %.2f dB (SEL)%s", E, Sel(), eol));

    struct MinMax { int store; char kind; float min, max; };
    for (const MinMax& mm : {MinMax{storeLF, 'F', lfMin, lfMax}, MinMax{storeLS, 'S', lsMin, lsMax},
                             MinMax{storeLI, 'I', liMin, liMax}}) {
        if (!mm.store) continue;
        line(csv ? MeterFormat("L%c%cmin, %.2f dB, L%c%cmax, %.2f dB, %s", L, mm.kind, double(mm.min), L, mm.kind,
                               double(mm.max), eol)
                 : MeterFormat("%sL%c%cmin=%.2f dB, L%c%cmax=%.2f dB%s", pre, L, mm.kind, double(mm.min), L,
                               mm.kind, double(mm.max), eol));
    }
    if (storeLCpk)
        line(csv ? MeterFormat("LCpk_max, %.2f dB, , , %s", double(lcpkMax), eol)
                 : MeterFormat(dialog ? " LCpk,max =%.2f dB%s" : "LCpk, max =%.2f dB%s", double(lcpkMax), eol));

    line(csv ? MeterFormat("%sPercent-exceeding levels Ln, , , , %s", eol, eol)
             : MeterFormat("%s%sPercent-exceeding levels Ln%s", eol, pre, eol));
    // The order Fast, Slow, Imp, Peak must match the order of a, b, c and d in the rows below.
    line(csv ? MeterFormat("dB%c,    Fast,  Slow,   Imp,  Peak%s", L, eol)
             : MeterFormat("%sdB%c    Fast\t  Slow\t   Imp\t  Peak%s", pre, L, eol));

    // Each column has its own table. An array that is not stored leaves its table at 0, so its
    // column shows 0.0 and the layout keeps four columns.
    PercentileTable f, s, i, p;
    ComputePercentiles(f, 'F');
    ComputePercentiles(s, 'S');
    ComputePercentiles(i, 'I');
    ComputePercentiles(p, 'P');
    // The pointer to member lets one row description pick the same level out of all four tables.
    struct Row { const char* text; const char* csvText; float PercentileTable::*level; };
    const Row rows[7] = {
        {"L1   ", "L1,   ", &PercentileTable::l1},   {"L5   ", "L5,   ", &PercentileTable::l5},
        {"L10  ", "L10,  ", &PercentileTable::l10},  {"L50  ", "L50,  ", &PercentileTable::l50},
        {"L90  ", "L90,  ", &PercentileTable::l90},  {"L95  ", "L95,  ", &PercentileTable::l95},
        {"L99  ", "L99,  ", &PercentileTable::l99},
    };
    for (int r = 0; r < 7; ++r) {
        const char* end = dialog && r == 6 ? "" : eol;  // the dialog's last row has no line end
        const double a = f.*rows[r].level, b = s.*rows[r].level, c = i.*rows[r].level, d = p.*rows[r].level;
        line(csv ? MeterFormat("%s%6.1f,%6.1f,%6.1f,%6.1f%s", rows[r].csvText, a, b, c, d, end)
                 : MeterFormat("%s%s%6.1f\t%6.1f\t%6.1f\t%6.1f%s", pre, rows[r].text, a, b, c, d, end));
    }
    return out;
}

namespace {

// A CSV line goes through the user's decimal separator before it is handed on.
void PutLine(const CSplHistory::LogSink& out, bool csv, std::string line) {
    if (csv) CsvLocalizeNumber(line);
    out(line);
}

// Runs a streaming log and joins its pieces into one string. The string and file forms thus share
// one writer and cannot drift apart.
std::string Collect(void (CSplHistory::*log)(bool, const CSplHistory::LogSink&) const, const CSplHistory& h,
                    bool csv) {
    std::string text;
    (h.*log)(csv, [&text](std::string_view piece) { text += piece; });
    return text;
}

}  // namespace

// Writes the 100 ms log: a column header and one row per Fast entry, without the statistics head.
void CSplHistory::FastLogTo(bool csv, const LogSink& out) const {
    const char L = char(levelLetter);
    PutLine(out, csv,
            csv ? MeterFormat("Local Time, T(sec), L%cF(dB)%s", L, kCrLf)
                : MeterFormat("Local Time    T(sec)   L%cF(dB)%s", L, kCrLf));
    const std::uint32_t n = std::uint32_t(std::min<std::size_t>(fastCount, lf.size()));
    // The first entry is stamped one interval after the start, not at 0. Rows end with the entries
    // held or when the time reaches recordedTime, whichever comes first.
    double t = fastInterval;
    for (std::uint32_t i = 0; i < n && t < recordedTime; ++i, t += fastInterval) {
        const Clock c = ClockAt(t, startTime, true);
        PutLine(out, csv,
                MeterFormat(csv ? "%02d:%02d:%02d.%02d, %.2f, %7.2f%s" : "%02d:%02d:%02d.%02d\t  %.2f\t  %7.2f%s", c.h,
                            c.m, c.s, c.hundredths, t, double(lf[i]), kCrLf));
    }
}

std::string CSplHistory::FastLog(bool csv) const { return Collect(&CSplHistory::FastLogTo, *this, csv); }

namespace {

// Column header of the 1 s and 10 s logs; the F column only in the 10 s log.
std::string ColumnHeader(const CSplHistory& h, bool csv, bool withFast) {
    // The columns must be named in the order in which SecondsLogTo and TenSecondsLogTo append
    // their cells, under the same store flags; a change here needs the same change there.
    const char L = char(h.levelLetter);
    const char* sep = csv ? ", " : "\t";
    std::string s = csv ? "\r\nLocal time, T(sec)" : "\r\nLocal Time    T(sec)";
    if (withFast && h.storeLF) s += MeterFormat("%sL%cF(dB)", sep, L);
    if (h.storeLS) s += MeterFormat("%sL%cS(dB)", sep, L);
    if (h.storeLI) s += MeterFormat("%sL%cI(dB)", sep, L);
    if (h.storeLCpk) s += MeterFormat("%sLCpk(dB)", sep);
    if (h.storeOverload) s += MeterFormat("%sOverload", sep);
    return s + kCrLf;
}

// The level columns of one row: "\t%7.2f " ("%7.2f" for the last level
// column), ", %7.2f " in CSV.
std::string LevelCell(bool csv, double value, bool peak) {
    if (csv) return MeterFormat(peak ? ", %7.2f" : ", %7.2f ", value);
    return MeterFormat(peak ? "\t%7.2f" : "\t%7.2f ", value);
}

std::string OverloadCell(bool csv, int flag) { return MeterFormat(csv ? ", %d" : "\t   %d", flag); }

}  // namespace

// Tells whether a log has any column besides the time. The log writers use it to skip the rows and
// the exports to inform the user, so both must pass the same flag. Leq does not count because
// these logs have no column for it.
bool CSplHistory::LogHasLevels(bool tenSeconds) const {
    return storeLS || storeLI || storeLCpk || storeOverload || (tenSeconds && storeLF);
}

void CSplHistory::SecondsLogTo(bool csv, const LogSink& out) const {
    out(StatisticsHead(csv ? HeadForm::Csv : HeadForm::Text));
    PutLine(out, csv, ColumnHeader(*this, csv, false));
    if (!LogHasLevels(false)) return;
    // An entry missing from a stored array prints as 0.00, which keeps the cells of the row under
    // their headings.
    auto at = [](const std::vector<float>& v, std::uint32_t i) { return i < v.size() ? double(v[i]) : 0.0; };
    for (std::uint32_t i = 0; i < secondCount; ++i) {
        // The time is worked out from the index instead of being summed, so rounding errors do not
        // build up over a long log.
        const double t = double(i + 1) * secondInterval;
        // The comparison includes equality, so the entry that ends exactly with the recording is
        // written: 60 s at 1 s intervals gives a row at 60.
        if (!(t <= recordedTime)) break;
        const Clock c = ClockAt(t, startTime, false);
        std::string row = csv ? MeterFormat("%02d:%02d:%02d, %.2f  ", c.h, c.m, c.s, t)
                              : MeterFormat("%02d:%02d:%02d  \t%.1f", c.h, c.m, c.s, t);
        if (storeLS) row += LevelCell(csv, at(ls, i), false);
        if (storeLI) row += LevelCell(csv, at(li, i), false);
        if (storeLCpk) row += LevelCell(csv, at(lcpk, i), true);
        if (storeOverload) row += OverloadCell(csv, i < overload.size() ? overload[i] : 0);
        PutLine(out, csv, row + kCrLf);
    }
}

std::string CSplHistory::SecondsLog(bool csv) const { return Collect(&CSplHistory::SecondsLogTo, *this, csv); }

void CSplHistory::TenSecondsLogTo(bool csv, const LogSink& out) const {
    out(StatisticsHead(csv ? HeadForm::Csv : HeadForm::Text));
    PutLine(out, csv, ColumnHeader(*this, csv, true));
    if (!LogHasLevels(true)) return;
    // A row needs a second entry after its ten: rows while 10 r < count − 10.
    for (std::uint64_t r = 0; 10 * r + 10 < secondCount; ++r) {
        const double t = double(r + 1) * 10 * secondInterval;
        const Clock c = ClockAt(t, startTime, false);
        std::string row = csv ? MeterFormat("%02d:%02d:%02d,  %.1f", c.h, c.m, c.s, t)
                              : MeterFormat("%02d:%02d:%02d  \t%.1f", c.h, c.m, c.s, t);
        // The level cells hold the maximum of the row's ten seconds. Fast has ten entries per
        // second, so row r = 2 takes entries 200 to 299 of lf but 20 to 29 of ls, li and lcpk.
        if (storeLF) row += LevelCell(csv, MaxOf(lf, fastCount, 100 * r, 100), false);
        if (storeLS) row += LevelCell(csv, MaxOf(ls, secondCount, 10 * r, 10), false);
        if (storeLI) row += LevelCell(csv, MaxOf(li, secondCount, 10 * r, 10), false);
        if (storeLCpk) row += LevelCell(csv, MaxOf(lcpk, secondCount, 10 * r, 10), true);
        if (storeOverload) row += OverloadCell(csv, 10 * r < overload.size() && overload[10 * r] ? 1 : 0);
        PutLine(out, csv, row + kCrLf);
    }
}

std::string CSplHistory::TenSecondsLog(bool csv) const { return Collect(&CSplHistory::TenSecondsLogTo, *this, csv); }

namespace {

// Streams a log into the file; a log without levels is written with its head
// alone, and the user is told.
int WriteLog(const std::filesystem::path& path, const CSplHistory& h, bool hasLevels,
             void (CSplHistory::*log)(bool, const CSplHistory::LogSink&) const, bool csv) {
    plat::AtomicFileWriter file(path);
    (h.*log)(csv, [&file](std::string_view piece) { file.Write(piece); });
    // Success is judged once, at the commit; after a failure the note about missing levels is not
    // shown.
    if (!file.Commit()) {
        plat::MessageBox("Can't create the file");
        return 0;
    }
    // A file holding the head alone still counts as written, so the result stays 1.
    if (!hasLevels) plat::MessageBox(kSplLogWithoutLevelsText);
    return 1;
}

}  // namespace

int CSplHistory::ExportFastText(const std::filesystem::path& path) const {
    // Checked before a writer exists, so a refused export does not touch the path. The 1 s and 10
    // s exports differ: they write the head even without levels.
    if (!storeLF) {
        plat::MessageBox("Fast Level in 100 ms interval is not recorded!");
        return 0;
    }
    return WriteLog(path, *this, true, &CSplHistory::FastLogTo, false);
}

int CSplHistory::ExportFastCsv(const std::filesystem::path& path) const {
    if (!storeLF) {
        plat::MessageBox("Fast Level in 100 ms interval is not recorded!");
        return 0;
    }
    return WriteLog(path, *this, true, &CSplHistory::FastLogTo, true);
}

int CSplHistory::ExportSecondsText(const std::filesystem::path& path) const {
    // The flag given to LogHasLevels has to fit the log: false for the 1 s log, which has no Fast
    // column, and true for the 10 s log, which can consist of Fast alone.
    return WriteLog(path, *this, LogHasLevels(false), &CSplHistory::SecondsLogTo, false);
}
int CSplHistory::ExportSecondsCsv(const std::filesystem::path& path) const {
    return WriteLog(path, *this, LogHasLevels(false), &CSplHistory::SecondsLogTo, true);
}
int CSplHistory::ExportTenSecondsText(const std::filesystem::path& path) const {
    return WriteLog(path, *this, LogHasLevels(true), &CSplHistory::TenSecondsLogTo, false);
}
int CSplHistory::ExportTenSecondsCsv(const std::filesystem::path& path) const {
    return WriteLog(path, *this, LogHasLevels(true), &CSplHistory::TenSecondsLogTo, true);
}
