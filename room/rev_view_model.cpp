/*
 * Turns a record into a decay curve and an energy envelope in dB, evaluates one band of it and
 * maps samples to plot columns. SetData has to come first, as it sizes both curves; Compute then
 * evaluates the chosen band into the same buffers, with cursor and marker as the range of the fit.
 * Zooming and scrolling change only samplesPerPixel and first, while the Drawn methods limit these
 * afresh on each call, and the column conversions and ColumnMax use the limited values. The free
 * functions at the end format one band's result, store it in the log and choose the log's error
 * text.
 */
#include "room/rev_view_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/numbers.h"

namespace {

// printf's "%W.Df" (right-aligned) and "%-W.Df" (left-aligned) in the C locale.
std::string Right(const std::string& s, std::size_t w) {
    // The size test also keeps the unsigned subtraction from wrapping; text longer than w passes
    // through whole, as with printf.
    return s.size() < w ? std::string(w - s.size(), ' ') + s : s;
}
std::string Left(const std::string& s, std::size_t w) { return s.size() < w ? s + std::string(w - s.size(), ' ') : s; }
std::string Fixed(double v, int width, int decimals) { return Right(plat::FormatFixed(v, decimals), std::size_t(width)); }
std::string FixedLeft(double v, int width, int decimals) {
    return Left(plat::FormatFixed(v, decimals), std::size_t(width));
}

}  // namespace

// An unusable header or null samples give n = 0 and so empty curves, which the other methods
// recognise by Count() being 0.
void RevViewModel::SetData(const PirParams& header, const float* samples) {
    header_ = header;
    const int n = PirHeaderUsable(header) && samples ? header.sampleCount : 0;
    hasSignal = n > 0 && EnergyHasSignal(samples, n);
    curve.assign(samples, samples + n);
    envelope.assign(std::size_t(n), -100.0f);
    EnergySquare(curve.data(), n);
    if (!hasSignal) {
        std::fill(curve.begin(), curve.end(), -100.0f);
    } else {
        // The envelope has to be taken first: it reads the squared samples, which
        // SchroederIntegrate then replaces in the same buffer with the decay curve.
        EnergyEnvelopeDb(curve.data(), envelope.data(), n);
        SchroederIntegrate(curve.data(), n, tail, method);
    }
    result = DecayBandResult{};
    top = 0;
    range = 70;
    first = 0;
    cursor = 0;
    marker = -1;
    msPerSample_ = header.sampleRate > 0 ? 1000.0 / header.sampleRate : 0.0;
    layoutPending_ = true;
    // With a width already known the pending zoom is set at once; otherwise it waits for the first
    // layout with a positive width.
    if (width_ > 0) SetPlotWidth(width_);
}

// Later resizes only store the width, so the user's zoom survives them.
void RevViewModel::SetPlotWidth(int width) {
    width_ = std::max(width, 0);
    if (!layoutPending_ || width_ <= 0) return;
    layoutPending_ = false;
    // 48000 samples on 800 pixels give 60 samples per pixel; 1000000 would give 1250 and are held
    // at 512.
    samplesPerPixel = std::clamp(Count() / width_, 1, kMaxSamplesPerPixel);
}

// samples has to be the record given to SetData, because header_ and the sizes of both buffers
// come from there.
void RevViewModel::Compute(const float* samples) {
    if (Count() == 0 || !samples) return;
    DecayBandRequest rq;
    rq.centre = bandCentre;
    rq.bandType = 1;
    rq.method = method;
    rq.tail = tail;
    rq.userFromCursor = true;
    rq.cursor = cursor;
    rq.marker = HasMarker() ? marker : -1;
    rq.decayTimes = HasMarker();
    rq.envelope = envelope.data();
    result = DecayBandEvaluate(rq, header_, samples, curve.data());
}

bool RevViewModel::HasMarker() const { return marker >= 0 && marker < Count(); }

bool RevViewModel::HoldsDecay() const {
    // The top within the float rounding of the integral's first sums.
    constexpr float kTop = -1e-3f, kFloor = -100.0f;
    // Both limits are strict, so a curve that steps from 0 straight to -100 dB has no match, and a
    // NaN fails both tests.
    return hasSignal && std::any_of(curve.begin(), curve.end(), [](float v) { return v < kTop && v > kFloor; });
}

void RevViewModel::ZoomIn() {
    if (samplesPerPixel > 1) samplesPerPixel /= 2;
}

void RevViewModel::ZoomOut() {
    if (samplesPerPixel >= kMaxSamplesPerPixel) return;
    // Doubles only while the doubled span still ends before the record does. For 100000 samples on
    // 800 pixels from sample 0, 32 becomes 64 (51200 samples), but at 64 the span would be 102400,
    // so the zoom stays and the view returns to the start.
    if (first + 2LL * samplesPerPixel * width_ < Count())
        samplesPerPixel *= 2;
    else
        first = 0;
}

void RevViewModel::ShowAll() {
    if (width_ <= 0) return;
    // Not held to kMaxSamplesPerPixel, so a long record can go above it; ZoomOut then does
    // nothing.
    const int all = std::max(Count() / width_, 1);
    if (all == samplesPerPixel) return;
    samplesPerPixel = all;
    first = 0;
}

void RevViewModel::ZoomToSpan() {
    if (!HasMarker()) {
        samplesPerPixel = 1;
        return;
    }
    first = std::min(cursor, marker);
    const int span = std::abs(marker - cursor);
    // The + 1 makes up for the integer division: a span of 4500 on 800 pixels gives 6, which shows
    // 4800 samples, where 5 would show only 4000. At the upper limit a longer span does not fit
    // whole.
    samplesPerPixel = span < width_ || width_ <= 0 ? 1 : std::min(span / width_ + 1, kMaxSamplesPerPixel);
    const long long shown = 1LL * width_ * samplesPerPixel;
    if (first + shown > Count()) first = int(std::max(0LL, Count() - shown));
}

void RevViewModel::Scroll(int columns) {
    // The products are formed in long long because columns times samples per pixel could overflow
    // an int. hi is 0 when the plot takes in the whole record, which blocks scrolling forward.
    const long long hi = std::max(0LL, Count() - 1 - 1LL * width_ * samplesPerPixel);
    if (columns < 0 && first <= 0) return;
    if (columns > 0 && first >= hi) return;
    first = int(std::clamp(first + 1LL * columns * samplesPerPixel, 0LL, hi));
}

int RevViewModel::DrawnSamplesPerPixel() const {
    // 10000 samples on 800 pixels allow 12, so a stored 64 is drawn as 12 while samplesPerPixel
    // itself stays 64.
    const int limit = width_ > 0 ? std::max(Count() / width_, 1) : 1;
    return std::clamp(samplesPerPixel, 1, limit);
}

int RevViewModel::DrawnFirst() const {
    const long long shown = 1LL * width_ * DrawnSamplesPerPixel();
    long long f = first;
    // With 10000 samples and 9600 shown, a first of 500 is drawn from 399. The clamp below turns a
    // negative start, or that of an empty record, into 0.
    if (f + shown > Count() - 1) f = Count() - 1 - shown;
    return int(std::clamp(f, 0LL, std::max(0LL, Count() - 1LL)));
}

int RevViewModel::SampleAtColumn(int column) const {
    // An empty record also gives -1, so callers have to test the result before indexing with it.
    if (column < 0 || Count() == 0) return -1;
    const long long s = DrawnFirst() + 1LL * column * DrawnSamplesPerPixel();
    return int(std::min<long long>(s, Count() - 1));
}

// With 399 as the first drawn sample and 12 samples per pixel, sample 999 lies in column 50. The
// divisor is at least 1.
int RevViewModel::ColumnOf(int sample) const { return (sample - DrawnFirst()) / DrawnSamplesPerPixel(); }

int RevViewModel::LastShown() const {
    const long long last = DrawnFirst() + 1LL * width_ * DrawnSamplesPerPixel() - 1;
    return int(std::clamp(last, 0LL, std::max(0LL, Count() - 1LL)));
}

std::vector<float> RevViewModel::ColumnMax(const std::vector<float>& values) const {
    std::vector<float> out;
    const int n = std::min(int(values.size()), Count());
    if (n == 0 || width_ <= 0) return out;
    const int spp = DrawnSamplesPerPixel(), start = DrawnFirst();
    const float lo = float(top - range), hi = float(top);
    for (int c = 0; c < width_; ++c) {
        const long long a = start + 1LL * c * spp;
        // A record shorter than the plot ends the columns early, so the result can hold fewer than
        // width_ values.
        if (a >= n) break;
        const int b = int(std::min<long long>(a + spp, n));
        const float m = *std::max_element(values.begin() + a, values.begin() + b);
        // std::clamp would hand a NaN through, so it is put at the bottom of the plot instead.
        out.push_back(std::isnan(m) ? lo : std::clamp(m, lo, hi));
    }
    return out;
}

// Only the direction of the change counts: from lastOut 0, distances of 3, 5 and 4 scroll outwards
// twice and then back once. The caller keeps lastOut between the calls.
int RevViewModel::DragOutside(bool leftEdge, int distance, int& lastOut) {
    if (distance > lastOut) Scroll(leftEdge ? -1 : 1);
    else if (distance < lastOut) Scroll(leftEdge ? 1 : -1);
    lastOut = distance;
    return leftEdge ? DrawnFirst() : LastShown();
}

// Ctrl is tested before the shift keys and left shift before right. Zooming and scrolling report
// true even when already at their limit; a cursor or marker that cannot move reports false.
bool RevViewModel::Key(RevKey key, NavModifiers mods) {
    const int n = Count();
    switch (key) {
        case RevKey::kPageUp: ZoomIn(); return true;
        case RevKey::kPageDown: ZoomOut(); return true;
        case RevKey::kLeft:
        case RevKey::kRight: {
            const int dir = key == RevKey::kLeft ? -1 : 1;
            if (mods.ctrl) {
                Scroll(-dir * 40);
            } else if (mods.leftShift) {
                if (dir < 0 && cursor > 1) --cursor;
                else if (dir > 0 && cursor < n - 2) ++cursor;
                else return false;
            } else if (mods.rightShift) {
                if (!HasMarker()) return false;
                if (dir < 0 && marker > 0) --marker;
                else if (dir > 0 && marker < n - 2) ++marker;
                else return false;
            } else {
                Scroll(-dir);
            }
            return true;
        }
        default: return false;
    }
}

std::string RevViewModel::CursorReadOut() const {
    if (cursor < 0 || cursor >= Count()) return {};
    return "Cursor: " + RoomLevelText(HoldsDecay(), curve[std::size_t(cursor)], 7) + " dB, " +
           Fixed(cursor * msPerSample_, 8, 3) + " ms  ";
}

std::string RevViewModel::DiffReadOut() const {
    if (!HasMarker() || cursor < 0 || cursor >= Count()) return {};
    const double db = std::fabs(double(curve[std::size_t(marker)]) - curve[std::size_t(cursor)]);
    const double ms = std::abs(marker - cursor) * msPerSample_;
    return "      Diff: " + RoomLevelText(HoldsDecay(), db, 8) + " dB,  " + Fixed(ms, 8, 3) + " ms ";
}

// Averages energies, not decibels: -20 and -40 dB give (0.01 + 0.0001) / 2 and so -22.97 dB, with
// a peak of -20 dB. An empty envelope reads -120 dB for both.
std::string RevViewModel::TailLevelText() const {
    const int n = int(envelope.size());
    const int from = std::clamp(cursor, 0, std::max(n - 1, 0));
    double peak = -120.0, sum = 0.0;
    for (int i = from; i < n; ++i) {
        peak = std::max(peak, double(envelope[std::size_t(i)]));
        sum += std::pow(10.0, envelope[std::size_t(i)] / 10.0);
    }
    const double mean = n > from && sum > 0 ? 10.0 * std::log10(sum / (n - from)) : -120.0;
    return "Tail rms level = " + plat::FormatFixed(mean, 2) + " dB,  peak level = " + plat::FormatFixed(peak, 2) +
           " dB";
}

std::string RevViewModel::TimeLabel(int sample) const {
    return timeInMs ? Fixed(sample * msPerSample_, 8, 2) : std::to_string(sample);
}

int RevTailLength(int entry, int n) {
    if (entry <= 0 || n <= 0) return 0;
    // Entry 2 of 1001 samples gives 100.1, cut to 100; entry 20 would be the whole record.
    return int(std::trunc(entry * 0.05 * n));
}

std::string RevResultLine(double centre, const DecayBandResult& r) {
    const bool band = centre > 0;
    // A record without signal has only the computation's zeros: no value is shown.
    const auto field = [&r](bool valid, double v, int width, int decimals) {
        // Padding "-" to the field's width keeps the following texts in place when a value is
        // missing.
        return valid && r.hasEnergy ? FixedLeft(v, width, decimals) : Left("-", std::size_t(width));
    };
    // The cast cuts fractions, so a centre of 31.5 reads 31Hz.
    std::string s = band ? " f=" + std::to_string(int(centre)) + "Hz, T60=" : " Wideband, T60=";
    s += field(r.tUserValid, r.tUser, 6, 3) + "s (r=" + field(r.tUserValid, r.rUser, 5, 3) +
         "), EDT=" + field(r.edtValid, r.edt, 6, 3) + "s, C80=" + field(r.c80Valid, r.c80, 5, 2) +
         "dB, C50=" + field(r.c50Valid, r.c50, 5, 2) + "dB, D50=" + field(r.d50Valid, r.d50, band ? 5 : 4, 1) +
         "%, Ts=" + field(r.tsValid, r.ts, 6, 1) + "ms";
    return s;
}

std::string RevWidestResultLine() {
    DecayBandResult r;
    r.hasEnergy = r.tUserValid = r.edtValid = r.c80Valid = r.c50Valid = r.d50Valid = r.tsValid = true;
    r.tUser = r.edt = 88.888;
    // Takes six characters in a field of five, as -88.88 does below, so these values widen the
    // line beyond its padding.
    r.rUser = -0.888;
    r.c80 = r.c50 = -88.88;
    r.d50 = 100.0;
    r.ts = 8888.8;
    return RevResultLine(8000, r);
}

void RevLogStore(CRevEstData& log, int band, const DecayBandResult& r) {
    // Both limits matter, because bandCount may exceed the kMaxBands entries the log's arrays
    // hold.
    if (band < 0 || band >= std::min(log.bandCount, CRevEstData::kMaxBands)) return;
    log.SetBandResult(band, r);
    log.computed[band] = 1;
}

void RevLogInit(CRevEstData& log) {
    log.SetBands(1, 1);
    log.noiseMethod = kDecayTruncation;
    log.widebandColumn = 1;
    // 0 also makes RoomParamCells label the row "T60user(s)" instead of using a range in dB.
    log.userRange = 0;
    log.ClearResults();
}

const char* RevLogProblem(const CRevEstData& log) {
    const char* problem = RevEstSignalProblem(log);
    bool userOnly = false;
    for (int b = 0; b < std::min(log.bandCount, CRevEstData::kMaxBands); ++b) {
        // One band with a wider problem settles the text for the whole log, even if earlier bands
        // missed only their T user.
        if (log.computed[b] && log.noSignal[b]) return problem;
        if (!log.MissesDecayValues(b)) continue;
        // A band whose T user alone is missing and withheld had its range
        // between marker and cursor reach too close to the decay's end:
        // RevEstSignalProblem says that its decay is too short.
        if (log.noT30[b] || log.noT20[b] || log.noEdt[b] || log.noTs[b] || log.withheld[b]) return problem;
        userOnly = true;
    }
    return userOnly ? kRevNoDecayBetweenMarkerAndCursorText : problem;
}
