/*
 * Decides what a graph of room acoustic parameters per frequency band shows: which values exist,
 * the axis, the cursor and the curve. SetData or SetType picks a parameter and loads its stored
 * axis; fitting, shifting and stepping change that axis and write it back through Store, so the
 * range is kept per parameter. The model points to its result set without owning it, so the set
 * must stay alive while in use. Overlays are full copies, held in the list behind AcParOverlays
 * and not in the model.
 */
#include "room/ac_par_graph_model.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <new>

#include "platform/numbers.h"
#include "room/ac_par_overlays.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/graph_helpers.h"

namespace {

// The step tables must stay in ascending order for the searches in FitAxis and StepRange.
constexpr double kSecondsSteps[] = {0.1, 0.2, 0.3, 0.5, 1, 2, 3, 5, 10, 20};
constexpr double kMsSteps[] = {1, 2, 3, 5, 10, 20, 50, 100, 200, 500};
constexpr double kDbSteps[] = {1, 2, 5, 10, 20, 50, 100, 200};

struct TypeText {
    const char *name, *title, *unit;
};
// Indexed by parameter number, so the rows must keep the order of the kAc constants.
constexpr TypeText kTypes[kAcParTypeCount] = {
    {"T30", "Reverberation time - T30(s)", "s"}, {"T20", "Reverberation time - T20(s)", "s"},
    {"T10", "Reverberation time - T10(s)", "s"}, {"EDT", "Early decay time - EDT(s)", "s"},
    {"C80", "Clarity - C80(dB)", "dB"},          {"C50", "Clarity - C50(dB)", "dB"},
    {"D50", "Definition - D50(%)", "%"},         {"Ts", "Center time - Ts(ms)", "ms"},
};

// Relies on the four decay time constants being consecutive, from kAcT30 to kAcEdt.
bool IsSeconds(int t) { return t >= kAcT30 && t <= kAcEdt; }
bool IsDb(int t) { return t == kAcC80 || t == kAcC50; }
bool KnownType(int t) { return t >= 0 && t < kAcParTypeCount; }

// The step table of a seconds or milliseconds axis.
const double* TimeSteps(int t, int& count) {
    if (t == kAcTs) {
        count = int(std::size(kMsSteps));
        return kMsSteps;
    }
    count = int(std::size(kSecondsSteps));
    return kSecondsSteps;
}

// Limits the record's own count to the array capacity, so loops over the bands stay inside the
// arrays even when the count is negative or too large.
int BandCount(const CRevEstData& set) { return std::clamp(set.bandCount, 0, CRevEstData::kMaxBands); }

}  // namespace

// The pointer leads into the set itself and is valid only as long as the set. It says nothing
// about which bands hold a value; ask Available for each band first.
const double* AcParGraphModel::Values(const CRevEstData& set, int t) {
    switch (t) {
        case kAcT30: return set.t30;
        case kAcT20: return set.t20;
        case kAcT10: return set.tUser;
        case kAcEdt: return set.edt;
        case kAcC80: return set.c80;
        case kAcC50: return set.c50;
        case kAcD50: return set.d50;
        case kAcTs: return set.ts;
        default: return nullptr;
    }
}

bool AcParGraphModel::Available(const CRevEstData& set, int t, int band) {
    // These tests come first because the band indexes the flag arrays below. The flags have two
    // senses: for the times, zero means the value exists; for C80, C50 and D50, nonzero does.
    if (band < 0 || band >= BandCount(set) || !set.HasValues(band) || !KnownType(t)) return false;
    switch (t) {
        case kAcT30: return set.noT30[band] == 0;
        case kAcT20: return set.noT20[band] == 0;
        case kAcT10: return set.noTUser[band] == 0;
        case kAcEdt: return set.noEdt[band] == 0;
        case kAcC80: return set.c80Valid[band] != 0;
        case kAcC50: return set.c50Valid[band] != 0;
        case kAcD50: return set.d50Valid[band] != 0;
        // Only kAcTs reaches this case, since KnownType has already refused other numbers.
        default: return set.noTs[band] == 0;
    }
}

const char* AcParGraphModel::TypeName(int t) { return KnownType(t) ? kTypes[t].name : ""; }

std::string AcParGraphModel::Title() const { return KnownType(type) ? kTypes[type].title : ""; }
std::string AcParGraphModel::Unit() const { return KnownType(type) ? kTypes[type].unit : ""; }

int AcParGraphModel::Count() const { return set ? BandCount(*set) : 0; }

// Leaves lo and hi untouched when it returns false. Band 0 counts here, although Curve leaves it
// out. For an unknown type v is null, but Available then refuses every band, so v is not read.
bool AcParGraphModel::ValueRange(double& lo, double& hi) const {
    if (!set) return false;
    const double* v = Values(*set, type);
    bool any = false;
    for (int b = 0; b < BandCount(*set); ++b) {
        if (!Available(*set, type, b)) continue;
        lo = any ? std::min(lo, v[b]) : v[b];
        hi = any ? std::max(hi, v[b]) : v[b];
        any = true;
    }
    return any;
}

// Stores range and bottom; the top is always rebuilt as their sum.
void AcParGraphModel::Store() const { SorvAcParGraphRangeSet(type, top - bottom, bottom); }

void AcParGraphModel::SetData(const CRevEstData* s, int t) {
    set = s;
    SetType(t);
}

void AcParGraphModel::SetType(int t) {
    if (!KnownType(t)) return;
    type = t;
    // Both start from the current axis before the stored values are asked for.
    double range = top - bottom, stored = bottom;
    SorvAcParGraphRangeGet(type, &range, &stored);
    double lo = 0, hi = 0;
    // The stored bottom is lowered to reach the smallest value but never raised, and the range
    // stays as it is. With a stored bottom of 0, a range of 30 and a smallest value of -3.4, the
    // axis runs from -4 to 26.
    bottom = ValueRange(lo, hi) ? std::min(lo, stored) : stored;
    if (range >= 10) bottom = std::floor(bottom);
    top = bottom + range;
    Store();
}

void AcParGraphModel::FitAxis() {
    double m = 0, M = 0;
    if (!ValueRange(m, M)) return;
    const double span = M - m;
    double range;
    if (type == kAcD50) {
        // The percentage axis has no steps: whole percents around the values.
        if (span <= 0) return;
        // Values from 41.3 to 67.8 give a bottom of 41 and a range of 27, so the top is 68.
        bottom = std::floor(m);
        range = std::ceil(M) - bottom;
    } else if (IsDb(type)) {
        range = TableValueAbove(span, kDbSteps, int(std::size(kDbSteps)));
        bottom = M - range;
        if (range > 10) {
            // Rounding outwards to whole dB can make the range wider than the table step: with a
            // step of 20 and a highest value of 9.1, the bottom is -11, the top 10 and the range
            // 21.
            bottom = std::floor(M - range);
            range = std::ceil(M) - bottom;
        }
    } else {
        int count = 0;
        const double* steps = TimeSteps(type, count);
        range = TableValueAbove(span, steps, count);
        // The highest value becomes the top unless the bottom would fall below zero. With a
        // highest value of 0.8 and a step of 1, the bottom is held at 0 and the top becomes 1.
        bottom = std::max(M - range, 0.0);
    }
    top = bottom + range;
    Store();
}

void AcParGraphModel::ShiftTop(int delta) {
    if (type == kAcD50 || !KnownType(type)) return;
    const double r = top - bottom;
    // Moves the axis by a tenth of its range, down for zero or negative delta and up otherwise. An
    // axis from 0 to 20 dB moves up to 2 to 22.
    top += delta <= 0 ? -r / 10 : r / 10;
    top = std::clamp(top, 0.0, 100.0);
    if (r >= 10) top = std::ceil(top);
    bottom = top - r;
    // Times cannot be negative, so the axis stops at zero with its range intact: 0 to 2 s shifted
    // down would be -0.2 to 1.8 and returns to 0 to 2.
    if (!IsDb(type) && bottom < 0) {
        bottom = 0;
        top = r;
    }
    Store();
}

void AcParGraphModel::StepRange(int delta) {
    if (type == kAcD50 || !KnownType(type)) return;
    if (IsDb(type)) {
        double r = top - bottom;
        const int n = int(std::size(kDbSteps));
        // On a dB axis the table is applied to the range and the bottom moves, while the top holds
        // apart from rounding up. With a top of 12 and a new range of 50, the bottom becomes -38.
        r = delta <= 0 ? TableValueAbove(r, kDbSteps, n) : TableValueBelow(r, kDbSteps, n);
        if (r >= 10) top = std::ceil(top);
        bottom = top - r;
    } else {
        int count = 0;
        const double* steps = TimeSteps(type, count);
        // On a time axis the table is applied to the top itself and the bottom holds. A step to
        // 0.5 with the bottom at 0.6 is refused, and nothing is stored.
        const double next = delta <= 0 ? TableValueAbove(top, steps, count) : TableValueBelow(top, steps, count);
        // A top at or below the bottom would turn the axis over.
        if (next <= bottom) return;
        top = next;
    }
    Store();
}

void AcParGraphModel::ClampCursor() {
    const int n = Count();
    // With two or more bands the cursor stays off band 0, as the curve does; with one band or none
    // it is 0.
    cursor = n > 1 ? std::clamp(cursor, 1, n - 1) : 0;
}

void AcParGraphModel::SetCursorFromFrequency(double f) {
    const int n = Count();
    if (n < 2) return;
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp
    // requires.
    f = std::clamp(f, set->centre[1], std::max(set->centre[1], set->centre[n - 1]));
    f = std::clamp(f, kLowHz, kHighHz);
    // Takes the first band whose centre is at or above f, not the nearest: with centres 250 and
    // 500, 300 Hz selects 500. The last band is the fallback, and the centres must ascend.
    cursor = n - 1;
    for (int b = 1; b < n; ++b)
        if (set->centre[b] >= f) {
            cursor = b;
            break;
        }
}

void AcParGraphModel::CursorLeft() {
    // From band 1 this steps to 0, and ClampCursor puts it back to 1.
    if (cursor > 0) --cursor;
    ClampCursor();
}

void AcParGraphModel::CursorRight() {
    if (cursor < Count() - 1) ++cursor;
    ClampCursor();
}

std::string AcParGraphModel::ReadOut() const {
    // Neither SetData nor SetType moves the cursor, so it may lie beyond the bands of a newly set
    // record.
    if (!set || cursor < 0 || cursor >= Count()) return {};
    std::string f = plat::FormatFixed(set->centre[cursor], 1);
    // Pads the frequency to seven characters so the text keeps its width: 125.0 gets two leading
    // spaces.
    if (f.size() < 7) f.insert(0, 7 - f.size(), ' ');
    const std::string v = Available(*set, type, cursor) ? plat::FormatFixed(Values(*set, type)[cursor], 2) : "-";
    return "Cursor: " + f + " Hz, " + v + " " + Unit();
}

// Each inner vector is an unbroken run of bands. If bands 1, 2 and 4 have values and 3 has none,
// the result is two parts, so no line crosses the gap.
std::vector<std::vector<AcParPoint>> AcParGraphModel::Curve(const CRevEstData& set, int t, bool stepped) {
    std::vector<std::vector<AcParPoint>> parts;
    const double* v = Values(set, t);
    if (!v) return parts;
    // The factor from a band's centre to its edge. A bandType of 1 gives 1.414, so 1000 Hz spans
    // about 707 to 1414 Hz; 3 gives 1.122. The max avoids a division by zero.
    const double half = std::pow(2.0, 1.0 / (2.0 * std::max(set.bandType, 1)));
    bool open = false;
    for (int b = 1; b < BandCount(set); ++b) {
        if (!Available(set, t, b)) {
            open = false;
            continue;
        }
        if (!open) parts.emplace_back();
        open = true;
        const double c = set.centre[b];
        if (stepped) {
            parts.back().push_back({c / half, v[b]});
            parts.back().push_back({c * half, v[b]});
        } else {
            parts.back().push_back({c, v[b]});
        }
    }
    return parts;
}

AcParSetupValues AcParSetupFromSettings(const AcParGraphParams& s) {
    AcParSetupValues v;
    v.rangeSec = s.rangeSec;
    v.minSec = s.minSec;
    v.rangeMs = s.rangeMs;
    v.minMs = s.minMs;
    v.rangeDb = s.rangeDb;
    v.minDb = s.minDb;
    v.stepped = s.stepped != 0;
    return v;
}

void AcParSetupStore(const AcParSetupValues& v, AcParGraphParams& s) {
    s.rangeSec = v.rangeSec;
    s.minSec = v.minSec;
    s.rangeMs = v.rangeMs;
    s.minMs = v.minMs;
    s.rangeDb = v.rangeDb;
    s.minDb = v.minDb;
    s.stepped = v.stepped ? 1 : 0;
}

void AcParSetupApply(const AcParSetupValues& v, AcParGraphModel& model) {
    model.stepped = v.stepped;
    double range = 0, bottom = 0;
    if (IsSeconds(model.type)) {
        range = v.rangeSec;
        bottom = v.minSec;
    } else if (IsDb(model.type)) {
        range = v.rangeDb;
        bottom = v.minDb;
    } else if (model.type == kAcTs) {
        range = v.rangeMs;
        bottom = v.minMs;
    } else {
        // D50 has no fields in the setup values, so its axis stays as it was; only the stepped
        // flag has changed.
        return;
    }
    model.bottom = bottom;
    model.top = bottom + range;
}

int AcParGraphModel::AddOverlay() {
    if (!set) return 0;
    auto& store = AcParOverlays();
    std::unique_ptr<CRevEstData> copy;
    try {
        // The copy is made before the list is touched, so a failed allocation here leaves the
        // overlays unchanged.
        copy = std::make_unique<CRevEstData>(*set);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // Continues from the last overlay's colour and wraps to 0 after kAcParOverlayColors - 1.
    copy->colorIndex = store.empty() ? 0 : (store.back()->colorIndex + 1) % kAcParOverlayColors;
    copy->visible = 1;
    store.push_back(std::move(copy));
    return 1;
}

int AcParGraphModel::ReplaceOverlay(int index) {
    auto& store = AcParOverlays();
    if (!set || index < 0 || index >= int(store.size())) return 0;
    std::unique_ptr<CRevEstData> copy;
    try {
        copy = std::make_unique<CRevEstData>(*set);
    } catch (const std::bad_alloc&) {
        return 0;  // the old record stays
    }
    // The colour must be read before the move below, which destroys the old record.
    copy->colorIndex = store[std::size_t(index)]->colorIndex;
    store[std::size_t(index)] = std::move(copy);
    return 1;
}

int AcParGraphModel::DeleteLastOverlay() {
    auto& store = AcParOverlays();
    if (store.empty()) return 0;
    store.pop_back();
    return 1;
}

void AcParGraphModel::DeleteAllOverlays() {
    auto& store = AcParOverlays();
    store.clear();
    // clear keeps the vector's capacity; this asks for that memory back too.
    store.shrink_to_fit();
}

int AcParGraphModel::CountVisibleOverlays() const {
    const auto& store = AcParOverlays();
    // Null entries are skipped before visible is read.
    return int(std::count_if(store.begin(), store.end(), [](const auto& r) { return r && r->visible; }));
}
