/*
 * Applies a time window (start, span) and a level window (top, range) to a recorded history and
 * returns plot points, tick times, overload runs and text. The windows are copies of the settings,
 * taken at construction and again by UpdateFromParams. The stepping and zooming methods write
 * their change back, while FitTop, Home and End do not, so the next copy undoes those. The history
 * is a plain pointer set from outside and not owned; without one, the curves and read-outs are
 * empty. Moving the cursor or marker changes the history itself and may scroll the window.
 */
#include "meters/spl_view_model.h"

#include <algorithm>
#include <cmath>

#include "meters/meter_text.h"
#include "meters/spl_history.h"
#include "shell/ui/graph_helpers.h"

namespace {

// Spans of the time zoom, s.
constexpr double kSpans[] = {10,   20,   30,   45,   60,    90,    120,   180,   300,   450,   600,
                             720,  900,  1200, 1800, 3000,  6000,  12000, 24000, 48000, 72000, 96000};
constexpr int kSpanCount = sizeof(kSpans) / sizeof(kSpans[0]);

// One log of the history as the curves read it.
struct Log {
    const float* values = nullptr;
    std::uint32_t count = 0;
    double interval = 1;
    bool stored = false;
};

// Gathers array, counter and interval for one kind of curve. An unknown kind gives a log that is
// not stored.
Log LogOf(const CSplHistory& h, int kind) {
    Log log;
    const std::vector<float>* v = nullptr;
    int store = 0;
    switch (kind) {
    case 'F': v = &h.lf; store = h.storeLF; break;
    case 'E': v = &h.leq; store = h.storeLeq; break;
    case 'S': v = &h.ls; store = h.storeLS; break;
    case 'I': v = &h.li; store = h.storeLI; break;
    case 'P': v = &h.lcpk; store = h.storeLCpk; break;
    default: return log;
    }
    log.count = kind == 'F' ? h.fastCount : h.secondCount;
    log.interval = kind == 'F' ? h.fastInterval : h.secondInterval;
    // A log counts as stored only if its array covers the whole counter and its interval is
    // positive. Callers rely on this when they index up to count and divide by the interval.
    log.stored = store != 0 && v->size() >= log.count && log.interval > 0;
    log.values = v->data();
    return log;
}

// First and end index of the window over a log, and the entries per pixel.
struct Span {
    std::uint32_t i0, i1, q;
};

// Limits are tested on the double because converting a negative or too large value to an unsigned
// integer is undefined. NaN fails the first test and gives 0.
std::uint32_t Clamp(double index, std::uint32_t hi) {
    if (!(index > 0)) return 0;
    return index >= double(hi) ? hi : std::uint32_t(index);
}

// Needs count and width of at least 1 and a positive interval, which the callers check. The end
// index is exclusive, and its + 1 takes in the entry at the right edge. Start 10, span 60,
// interval 1 and width 20 over 1000 entries give i0 = 10, i1 = 71 and q = 61 / 20 = 3.
Span SpanOf(double start, double span, double interval, std::uint32_t count, int width) {
    Span s;
    s.i0 = Clamp(std::trunc(start / interval), count - 1);
    s.i1 = Clamp(std::trunc((start + span) / interval) + 1, count);
    s.q = s.i1 > s.i0 ? (s.i1 - s.i0) / std::uint32_t(width) : 0;
    return s;
}

}  // namespace

// Keeps a reference to the settings, which must therefore outlive the model. The display mode is
// not taken over until UpdateFromParams.
SplViewModel::SplViewModel(SplMeterParams& s) : settings(s) {
    CopyWindows();
    mode = 0;
}

void SplViewModel::CopyWindows() {
    start = settings.timeStart;
    span = settings.timeSpan;
    top = settings.magnTop;
    range = settings.magnRange;
    showLeq = settings.showLeq != 0;
    showLS = settings.showLS != 0;
    showLF = settings.showLF != 0;
    showLI = settings.showLI != 0;
    showLCpk = settings.showLCpk != 0;
    thickLines = settings.showThickLine != 0;
    localTime = settings.showLocalTime != 0;
}

void SplViewModel::UpdateFromParams() {
    CopyWindows();
    // A stored mode outside 0 to 5 falls back to the history graph.
    mode = settings.displayMode >= 0 && settings.displayMode <= 5 ? settings.displayMode : 0;
}

void SplViewModel::SetLevels(float leqIn, float lsIn, float liIn, float lcpkIn) {
    leq = leqIn;
    ls = lsIn;
    li = liIn;
    lcpk = lcpkIn;
}

// Chooses the number of divisions that gives an even step: 120 dB in 8 parts of 15, 90 in 9 of 10,
// 70 in 7 of 10, and other ranges in 10 parts.
int SplViewModel::Divisions() const {
    const auto is = [this](std::initializer_list<double> values) {
        for (double v : values)
            if (std::fabs(double(range) - v) <= v * 1e-6) return true;
        return false;
    };
    if (is({120, 80, 40, 12, 8, 4, 1.2, 0.8, 0.4})) return 8;
    if (is({90, 45, 9, 0.9})) return 9;
    if (is({140, 70, 35, 14, 7, 3.5, 1.4, 0.7, 0.35})) return 7;
    return 10;
}

float SplViewModel::DbPerDivision() const { return range / float(Divisions()); }

double SplViewModel::TimePerDivision() const { return span / 10.0; }

// Rounds a fifth of the span up to a multiple of a power of ten. A span of 60 gives t = 12, step
// 10 and a distance of 20; a span of 120 gives 24 and so 30. Below 0.01 the fifth is returned
// unrounded, and Ticks rejects it if it is not positive.
double SplViewModel::TickDistance() const {
    const double t = span / 5.0;
    double step;
    if (t > 10000) step = 10000;
    else if (t >= 1000) step = 1000;
    else if (t >= 100) step = 100;
    else if (t >= 10) step = 10;
    else if (t >= 1) step = 1;
    else if (t >= 0.1) step = 0.1;
    else if (t >= 0.01) step = 0.01;
    else return t;
    // A multiple of the step up to rounding stays where it is.
    return std::ceil(t / step - 1e-9) * step;
}

std::vector<double> SplViewModel::Ticks() const {
    std::vector<double> ticks;
    const double d = TickDistance();
    if (!(d > 0) || !(span > 0)) return ticks;
    // Starts at the first multiple strictly after the window's start: with start 0, span 60 and
    // distance 20 the ticks are 20, 40 and 60. Multiplying k avoids summed rounding errors, and
    // the size limit bounds the loop.
    for (double k = std::floor(start / d) + 1; k * d <= start + span && ticks.size() < 1000; k += 1)
        ticks.push_back(k * d);
    return ticks;
}

std::vector<std::pair<double, float>> SplViewModel::CurvePoints(int kind, int width) const {
    std::vector<std::pair<double, float>> pts;
    if (!history || history->IsEmpty() || width < 1) return pts;
    const Log log = LogOf(*history, kind);
    if (!log.stored || log.count <= 1) return pts;
    const Span s = SpanOf(start, span, log.interval, log.count, width);
    const double d = log.interval;
    pts.emplace_back(s.i0 * d, log.values[s.i0]);
    // With more than two entries per pixel each group is reduced to its maximum, so short peaks
    // stay visible. 12000 entries over 1000 pixels make groups of 12, each placed at the time of
    // its first entry.
    if (s.q > 2) {
        for (std::uint32_t j = s.i0 + s.q; j < s.i1; j += s.q) {
            const std::uint32_t end = std::min(j + s.q, s.i1);
            pts.emplace_back(j * d, *std::max_element(log.values + j, log.values + end));
        }
    } else if (s.q >= 1 || kind == 'F') {
        for (std::uint32_t j = s.i0 + 1; j < s.i1; ++j) pts.emplace_back(j * d, log.values[j]);
    } else {
        // Two points at the same time make a vertical step, from the previous level to the new
        // one. Levels 60 and 65 at 1 s intervals give (1, 60) and (1, 65).
        for (std::uint32_t j = s.i0 + 1; j < s.i1; ++j) {
            pts.emplace_back(j * d, log.values[j - 1]);
            pts.emplace_back(j * d, log.values[j]);
        }
    }
    return pts;
}

std::vector<std::pair<double, double>> SplViewModel::OverloadMarks(int width) const {
    std::vector<std::pair<double, double>> marks;
    if (!history || history->IsEmpty() || width < 1) return marks;
    const CSplHistory& h = *history;
    const std::uint32_t n = h.secondCount;
    // The flag array must cover the whole counter, because the loop below forms iterators from
    // indices up to it.
    if (!h.storeOverload || h.overload.size() < n || n == 0 || !(h.secondInterval > 0)) return marks;
    const Span s = SpanOf(start, span, h.secondInterval, n, width);
    // Zoomed in, q is 0, and a step of 0 would never advance the loop.
    const std::uint32_t step = std::max<std::uint32_t>(s.q, 1);
    const double d = h.secondInterval;
    bool inRun = false;
    double from = 0, to = 0;
    for (std::uint32_t j = s.i0; j < s.i1; j += step) {
        const std::uint32_t end = std::min(j + step, s.i1);
        // One overloaded second marks its whole group, so it does not vanish when zoomed out.
        const bool over = std::any_of(h.overload.begin() + j, h.overload.begin() + end, [](auto f) { return f != 0; });
        if (over) {
            if (!inRun) from = j * d;
            // The run ends at the start of its last overloaded group: seconds 3, 4 and 5 give (3,
            // 5), and a lone second 7 gives (7, 7).
            to = j * d;
            inRun = true;
        } else if (inRun) {
            marks.emplace_back(from, to);
            inRun = false;
        }
    }
    // Closes a run that is still open at the window's end.
    if (inRun) marks.emplace_back(from, to);
    return marks;
}

// Index counts 100 ms entries when Fast is stored and 1 s entries otherwise. The caller must make
// sure that a history is set.
std::string SplViewModel::Readout(const char* head, double t, std::uint32_t index) const {
    const CSplHistory& h = *history;
    // Whole tenths: the entries lie on multiples of 0.1 s.
    const long long tenths = std::llround(t * 10.0);
    int hh, mm, ss;
    // Seconds and tenths digit come from the same rounded number, so they carry together: 59.96
    // becomes 600 tenths and reads 0:01:00.0.
    SecondsToHms(double(tenths / 10), hh, mm, ss);
    if (localTime) AddLocalTimeToHms(h.startTime, hh, mm, ss);
    std::string text = MeterFormat("%s:%02d:%02d:%02d.%d - ", head, hh, mm, ss, int(tenths % 10));
    // The 1 s entry of a 100 ms index; past the last one while logging, the last.
    std::uint32_t second = h.storeLF ? index / 10 : index;
    // With no whole second recorded, the subtraction wraps to the largest index, which the count
    // test in value turns away.
    if (second >= h.secondCount) second = h.secondCount - 1;
    // Returns null for a curve that is hidden, not stored or too short, and the text then leaves
    // it out.
    const auto value = [&](int kind, std::uint32_t i, bool shown) -> const float* {
        const Log log = LogOf(h, kind);
        if (!shown || !log.stored || i >= log.count) return nullptr;
        return log.values + i;
    };
    const int lev = h.levelLetter, eq = h.leqLetter;
    if (const float* v = value('E', second, showLeq)) text += MeterFormat(" %.1f%ceq", *v, eq);
    if (const float* v = value('F', index, showLF)) text += MeterFormat(" %.1f%cF", *v, lev);
    if (const float* v = value('S', second, showLS)) text += MeterFormat(" %.1f%cS", *v, lev);
    if (const float* v = value('I', second, showLI)) text += MeterFormat(" %.1f%cI", *v, lev);
    if (const float* v = value('P', second, showLCpk)) text += MeterFormat("  %.1fCpk", *v);
    return text + " (dB)";
}

std::string SplViewModel::CursorReadout() const {
    if (!history || history->IsEmpty()) return {};
    return Readout("Crs", history->CursorTime(), std::uint32_t(history->CursorIndex()));
}

std::string SplViewModel::MarkerReadout() const {
    if (!history || history->IsEmpty() || !history->HasMarker()) return {};
    return Readout("Mrk", history->MarkerTime(), history->marker);
}

std::string SplViewModel::LargeLevelIndex() const {
    const int eq = history ? history->leqLetter : 'A';
    const int lev = history ? history->levelLetter : 'A';
    switch (mode) {
    case 1: return MeterFormat("%ceq", eq);
    case 2: return MeterFormat("%cS", lev);
    case 3: return MeterFormat("%cF", lev);
    case 4: return MeterFormat("%cI", lev);
    case 5: return "Cpk";
    default: return {};
    }
}

float SplViewModel::LargeLevelValue() const {
    switch (mode) {
    case 1: return leq;
    case 2: return ls;
    case 3: return lf;
    case 4: return li;
    case 5: return lcpk;
    default: return 0;
    }
}

void SplViewModel::StepTop(int s) {
    const float div = DbPerDivision();
    float inc = std::max(div, 0.1f);
    if (div > 1 && div < 5) inc = 1;
    if (s < 0) {
        if (top >= 200) return;
        top = RoundAxisMax(top + inc, div);
    } else {
        if (!(top - range > -200)) return;
        // Rounds up to tenths. The small deduction absorbs float noise: without it a result a hair
        // above 110 would turn into 110.1.
        top = float(std::ceil(double(top - inc) * 10.0 - 1e-3) / 10.0);
    }
    settings.magnTop = top;
}

void SplViewModel::StepRange(int z) {
    const float next = z >= 0 ? StepDownDbRange(range) : StepUpDbRange(range);
    // A step that leaves 0.5 to 200 dB is dropped, and the old range stays.
    if (next < 0.5f || next > 200.0f) return;
    range = next;
    settings.magnRange = range;
}

void SplViewModel::FitTop() {
    if (!history) return;
    top = RoundAxisMax(history->lcpkMax, DbPerDivision());
}

void SplViewModel::ScrollTime(int d) {
    const double step = TimePerDivision();
    if (d < 0) {
        // Scrolling later is refused unless the window would still end before kMaxTime. A step is
        // a tenth of the window, 6 s for a 60 s span.
        if (!(kMaxTime - step > start + span)) return;
        start += step;
    } else {
        start = std::max(0.0, start - step);
    }
    settings.timeStart = start;
}

void SplViewModel::StepTimeZoom(int d) {
    const double next = d < 0 ? TableValueAbove(span, kSpans, kSpanCount) : TableValueBelow(span, kSpans, kSpanCount);
    if (next == span) return;
    // At the list's ends the step gives the end entry: no change beyond them.
    if ((d < 0 && next < span) || (d >= 0 && next > span)) return;
    span = next;
    settings.timeSpan = span;
}

void SplViewModel::ShowAll() {
    double recorded = 0;
    if (history)
        recorded = history->storeLF ? history->fastInterval * history->fastCount
                                    : history->secondInterval * history->secondCount;
    start = 0;
    // The minimum of 10 s keeps the span positive for an empty or absent history. 36000 Fast
    // entries of 0.1 s give 3600 s.
    span = std::max(recorded, 10.0);
    settings.timeStart = start;
    settings.timeSpan = span;
}

void SplViewModel::ZoomCursorMarker() {
    if (!history) return;
    const double c = history->CursorTime();
    if (history->HasMarker()) {
        const double m = history->MarkerTime();
        // Either of the two may come first: a marker at 40 s and a cursor at 100 s show 40 to 100.
        start = std::min(c, m);
        span = std::max(std::fabs(c - m), 10.0);
    } else {
        // Without a marker the window covers the 10 s before the cursor; near the beginning it
        // stays at 0.
        start = std::max(0.0, c - 10.0);
        span = 10.0;
    }
    settings.timeStart = start;
    settings.timeSpan = span;
}

namespace {

// One entry later (d <= 0) or earlier of an index within count entries.
std::uint32_t StepIndex(std::uint32_t index, std::uint32_t count, int d) {
    if (d <= 0) return index + 1 < count ? index + 1 : index;
    return index > 0 ? index - 1 : 0;
}

}  // namespace

void SplViewModel::MoveCursor(int d) {
    if (!history || history->IsEmpty()) return;
    CSplHistory& h = *history;
    const std::uint32_t count = h.storeLF ? h.fastCount : h.secondCount;
    // The cursor has to be set before its time is read below. Its index runs over the Fast log
    // when that is stored, else over the 1 s log.
    h.cursor = int(StepIndex(std::uint32_t(h.CursorIndex()), count, d));
    const double t = h.CursorTime();
    // Only the edge in the direction of travel is checked, and the window moves one step per call,
    // so a cursor far outside needs several moves to come into view.
    if (d <= 0 && t > start + span) ScrollTime(-1);
    if (d > 0 && t < start) ScrollTime(1);
}

void SplViewModel::MoveMarker(int d) {
    if (!history || history->IsEmpty() || !history->HasMarker()) return;
    CSplHistory& h = *history;
    const std::uint32_t count = h.storeLF ? h.fastCount : h.secondCount;
    h.marker = StepIndex(h.marker, count, d);
    const double t = h.MarkerTime();
    if (d <= 0 && t > start + span) ScrollTime(-1);
    if (d > 0 && t < start) ScrollTime(1);
}

void SplViewModel::Home() { start = 0; }

void SplViewModel::End() {
    if (!history) return;
    // Moves the window only forwards: 300 s recorded with start 0 and span 60 gives start 240.
    // When the window already reaches the end, nothing changes, so a span longer than the
    // recording cannot make the start negative.
    if (start + span < history->recordedTime) start = history->recordedTime - span;
}
