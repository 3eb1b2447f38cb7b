/*
 * Freezes the current curve into overlay records, combines overlays with the live magnitude, keeps
 * target curves, and converts overlay sets to and from .sfo bytes. The plot type picks one of the
 * process-wide arrays, and the FrModel operations then work on that array and on the model's own
 * curves. Subtract, merge and power average first collect the visible overlays and check that they
 * lie on the current grid, because they combine values index by index. Loading decodes the whole
 * image before anything is appended, so a refused file leaves the array as it was.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>

#include "frwin/fr_model.h"
#include "frwin/fr_overlays.h"
#include "platform/files.h"

FrOverlayArray theMagOverlays, thePhaseOverlays, theGroupDelayOverlays;
FrTargetArray theFrTargetsMag, theFrTargetsPhase;

// Types 1 and 3 share one array, so an overlay frozen in either plot appears in both, and its own
// plotType tells whether it carries a phase.
FrOverlayArray& FrOverlaysOf(int plotType) {
    if (plotType == 1 || plotType == 3) return theMagOverlays;
    if (plotType == 2) return thePhaseOverlays;
    return theGroupDelayOverlays;
}

// The null for other plot types is what makes AddTarget and DeleteTargets return false there.
FrTargetArray* FrTargetsOf(int plotType) {
    if (plotType == 1 || plotType == 3) return &theFrTargetsMag;
    if (plotType == 2) return &theFrTargetsPhase;
    return nullptr;
}

const char* FrOverlaySetProposedName(int plotType) {
    if (plotType == 2) return "ph-overlays.sfo";
    if (plotType == 4) return "gd-overlays.sfo";
    return "mag-overlays.sfo";
}

// ---- The .sfo codec ----

namespace {

constexpr std::int32_t kSfoVersion = 256;
constexpr const char* kBadData = "Bad .sfo file data";
// A set holds at most a few thousand records of 720 points: a larger file is
// not one.
constexpr std::uintmax_t kMaxSfoBytes = 256u << 20;

// Asked with the plot type of the file, not of a record: in a set saved from type 1 or 3, a record
// frozen in type 1 still writes its zeroed phases, so the layout stays uniform within a file.
bool HasPhases(int plotType) { return plotType == 1 || plotType == 3; }

// Shifting the unsigned value gives the low byte first on any host: 256 becomes 00 01 00 00.
void PutInt(std::string& out, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((u >> (8 * k)) & 0xFF));
}
// The bit pattern is stored, not a converted number: 1.0f is 3F800000 and is written 00 00 80 3F.
void PutFloat(std::string& out, float v) { PutInt(out, std::bit_cast<std::int32_t>(v)); }

// Reads little-endian words from the bytes left; a read past the end fails.
class SfoReader {
public:
    explicit SfoReader(std::string_view bytes) : bytes_(bytes) {}
    std::size_t Left() const { return bytes_.size() - at_; }
    bool Int(std::int32_t& v) {
        if (Left() < 4) return false;
        std::uint32_t u = 0;
        // Without the cast to unsigned char, a byte of 0x80 or more could be sign-extended where
        // char is signed and would overwrite the higher bytes of the word.
        for (int k = 0; k < 4; ++k) u |= std::uint32_t(static_cast<unsigned char>(bytes_[at_ + k])) << (8 * k);
        at_ += 4;
        v = static_cast<std::int32_t>(u);
        return true;
    }
    // Writes n values without knowing the size of v, so the caller must have bounded n. An
    // infinity or NaN fails the read; the values stored before it remain, and the caller drops the
    // record.
    bool Floats(float* v, int n) {
        for (int i = 0; i < n; ++i) {
            std::int32_t w = 0;
            if (!Int(w)) return false;
            v[i] = std::bit_cast<float>(w);
            if (!std::isfinite(v[i])) return false;
        }
        return true;
    }
    bool Text(std::string& s, std::int32_t length) {
        if (length < 0 || static_cast<std::size_t>(length) > Left()) return false;
        s.assign(bytes_.substr(at_, static_cast<std::size_t>(length)));
        at_ += static_cast<std::size_t>(length);
        return true;
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

// Takes the window's plot type, not the file's: the message names the data the window needed and
// did not find.
std::string PlotTypeRefusal(int windowPlotType) {
    switch (windowPlotType) {
        case 1:
        case 3:
            return "Saved overlay does not contain FR Magnitude data!";
        case 2:
            return "Saved overlay does not contain Phase data!";
        case 4:
            return "Saved overlay does not contain Group delay data!";
        default:
            return "Saved overlay does not contain proper data!";
    }
}

bool ReadRecord(SfoReader& r, bool phases, CSavedFr& rec) {
    std::int32_t length = 0;
    if (!r.Int(rec.plotType) || !r.Int(rec.count) || !r.Int(rec.visible) || !r.Int(rec.colorIndex)) return false;
    // The count must be checked before the arrays are read, since they hold 720 elements and
    // Floats does not check. Colours end at 14 because AddOverlay assigns them modulo 15.
    if (rec.plotType < 1 || rec.plotType > 4 || rec.count < 1 || rec.count > CSavedFr::kMaxPoints ||
        (rec.visible != 0 && rec.visible != 1) || rec.colorIndex < 0 || rec.colorIndex > 14)
        return false;
    if (!r.Floats(&rec.timeBandwidthLimit, 1) || !r.Floats(rec.freq.data(), rec.count) ||
        !r.Floats(rec.value.data(), rec.count))
        return false;
    if (phases && !r.Floats(rec.phase.data(), rec.count)) return false;
    return r.Int(length) && r.Text(rec.name, length);
}

}  // namespace

std::string FrOverlaySetEncode(const FrOverlayArray& overlays, int plotType) {
    // The explicit length keeps the zero byte of the signature; built from the pointer alone, the
    // string would end after three characters.
    std::string out("SFO\0", 4);
    PutInt(out, kSfoVersion);
    PutInt(out, plotType);
    PutInt(out, static_cast<std::int32_t>(overlays.size()));
    for (const auto& rec : overlays) {
        // The clamped count is both written and used for the loops, so the header of a record
        // agrees with the number of values that follow.
        const int n = std::clamp(rec->count, 0, CSavedFr::kMaxPoints);
        for (std::int32_t v : {rec->plotType, std::int32_t(n), rec->visible, rec->colorIndex}) PutInt(out, v);
        PutFloat(out, rec->timeBandwidthLimit);
        for (int i = 0; i < n; ++i) PutFloat(out, rec->freq[std::size_t(i)]);
        for (int i = 0; i < n; ++i) PutFloat(out, rec->value[std::size_t(i)]);
        if (HasPhases(plotType))
            for (int i = 0; i < n; ++i) PutFloat(out, rec->phase[std::size_t(i)]);
        PutInt(out, static_cast<std::int32_t>(rec->name.size()));
        out += rec->name;
    }
    return out;
}

std::string FrOverlaySetDecode(std::string_view bytes, int plotType, FrOverlayArray& out) {
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "SFO\0", 4) != 0) return "Bad .sfo file signature";
    SfoReader r(bytes.substr(4));
    std::int32_t version = 0, fileType = 0, count = 0;
    if (!r.Int(version)) return kBadData;
    if (version < kSfoVersion) return "Wrong .sfo file version";
    if (!r.Int(fileType)) return kBadData;
    // Magnitude files are interchangeable between types 1 and 3. A type 1 file opens in a type 3
    // window, for instance, while a type 2 file is refused there.
    const bool magnitudes = (fileType == 1 || fileType == 3) && (plotType == 1 || plotType == 3);
    if (fileType != plotType && !magnitudes) return PlotTypeRefusal(plotType);
    if (!r.Int(count)) return kBadData;
    // The smallest record: five words, one point of each array, the name's length.
    const std::size_t smallest = HasPhases(fileType) ? 36 : 32;
    // Bounds the count by the bytes present before memory is reserved for it. With phases and 100
    // bytes left, 100 / 36 gives 2, so a count of 3 is refused.
    if (count < 0 || static_cast<std::size_t>(count) > r.Left() / smallest) return kBadData;
    // Records gather here first; an error in the last one discards them all and leaves `out`
    // untouched.
    FrOverlayArray read;
    read.reserve(static_cast<std::size_t>(count));
    for (std::int32_t k = 0; k < count; ++k) {
        auto rec = std::make_unique<CSavedFr>();
        if (!ReadRecord(r, HasPhases(fileType), *rec)) return kBadData;
        read.push_back(std::move(rec));
    }
    for (auto& rec : read) out.push_back(std::move(rec));
    return {};
}

bool FrOverlaySetSave(const std::filesystem::path& path, int plotType, std::string& message) {
    const FrOverlayArray& overlays = FrOverlaysOf(plotType);
    // Refused before writing, so an existing file is not replaced by an empty set.
    if (overlays.empty()) {
        message = "Overlays not defined!";
        return false;
    }
    if (!plat::WriteFileAtomically(path, FrOverlaySetEncode(overlays, plotType))) {
        message = "Can't create the file";
        return false;
    }
    message.clear();
    return true;
}

bool FrOverlaySetLoad(const std::filesystem::path& path, int plotType, std::string& message) {
    std::error_code ec;
    std::ifstream in;
    if (plat::IsRegularFile(path)) in.open(path, std::ios::binary);
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!in.is_open() || ec) {
        message = "Can't open the file";
        return false;
    }
    // Checked before the buffer is allocated, as the whole file is read into memory at once.
    if (size > kMaxSfoBytes) {
        message = kBadData;
        return false;
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) {
        message = "Can't open the file";
        return false;
    }
    // The decoder's empty string means success. An empty file gets this far and is refused for its
    // missing signature.
    message = FrOverlaySetDecode(bytes, plotType, FrOverlaysOf(plotType));
    return message.empty();
}

// ---- The model's overlay operations ----

namespace {

constexpr const char* kOnlyMagnitude = "This operation valid only for magnitude plot!";
constexpr const char* kDiffer = "Overlay and current plot differ in frequency!";
constexpr const char* kOneVisible = "You must have only one visible overlay!";

// The pointers do not own the records. They survive an append to the array, which moves only the
// unique_ptrs, but not the deletion or replacement of their record.
std::vector<CSavedFr*> VisibleOf(const FrOverlayArray& a) {
    std::vector<CSavedFr*> v;
    for (const auto& rec : a)
        if (rec->visible) v.push_back(rec.get());
    return v;
}

// A record of points first … end − 1 of the model's current curve.
std::unique_ptr<CSavedFr> Freeze(const FrModel& m, int first, int end) {
    const std::vector<float>& curve = m.DisplayedCurve();
    // The shortest of the three arrays limits the range, wrappedPhase included, even for plot
    // types whose phase is not copied.
    const auto size = static_cast<int>(std::min({curve.size(), m.grid.size(), m.wrappedPhase.size()}));
    if (first < 0 || end <= first || end > CSavedFr::kMaxPoints || end > m.pointCount || end > size) return nullptr;
    auto rec = std::make_unique<CSavedFr>();
    rec->plotType = m.plotType;
    rec->count = end - first;
    rec->visible = 1;
    rec->timeBandwidthLimit = m.timeBandwidthLimit;
    rec->name = m.sourceName;
    for (int i = first; i < end; ++i) {
        // Records start at index 0 whatever the range: points 100 … 149 give a count of 50 with
        // grid[100] in freq[0].
        const auto k = static_cast<std::size_t>(i - first);
        rec->freq[k] = m.grid[std::size_t(i)];
        rec->value[k] = curve[std::size_t(i)];
        if (m.plotType == 3) rec->phase[k] = m.wrappedPhase[std::size_t(i)];
    }
    return rec;
}

// The overlay lies on the current grid: the same count, the first frequency
// within 0.1 Hz and the last within 1 Hz.
bool Matches(const FrModel& m, const CSavedFr& rec) {
    // The counts are settled first because the last point is indexed by them. An overlay of part
    // of the curve, or one made before the curve was cut, has another count and does not match.
    if (rec.count != m.pointCount || m.pointCount < 1 || m.grid.size() < std::size_t(m.pointCount)) return false;
    return std::fabs(rec.freq[0] - m.grid[0]) <= 0.1f &&
           std::fabs(rec.freq[std::size_t(rec.count - 1)] - m.grid[std::size_t(m.pointCount - 1)]) <= 1.0f;
}

}  // namespace

bool FrModel::AddOverlay(int first, int end) {
    auto rec = Freeze(*this, first, end);
    if (!rec) return false;
    FrOverlayArray& a = FrOverlaysOf(plotType);
    // The colours repeat after 15 overlays: the first gets 0, the fifteenth 14 and the sixteenth 0
    // again.
    rec->colorIndex = static_cast<std::int32_t>(a.size() % 15);
    a.push_back(std::move(rec));
    return true;
}

bool FrModel::ReplaceOverlay(int index) {
    FrOverlayArray& a = FrOverlaysOf(plotType);
    if (index < 0 || index >= static_cast<int>(a.size())) return false;
    // The new record is built before the old one is released, so a failure keeps the old overlay.
    // Only the colour is carried over; name, limit and visibility are those of a fresh record.
    auto rec = Freeze(*this, 0, pointCount);
    if (!rec) return false;
    rec->colorIndex = a[std::size_t(index)]->colorIndex;
    a[std::size_t(index)] = std::move(rec);
    return true;
}

bool FrModel::DeleteLastOverlay() {
    FrOverlayArray& a = FrOverlaysOf(plotType);
    if (a.empty()) return false;
    a.pop_back();
    return true;
}

bool FrModel::DeleteAllOverlays() {
    FrOverlayArray& a = FrOverlaysOf(plotType);
    if (a.empty()) return false;
    a.clear();
    return true;
}

namespace {

bool Subtract(FrModel& m, bool fromOverlay, std::string& message) {
    message.clear();
    if (m.plotType != 1) {
        message = "This operation valid only for magnitude (+phase) plot!";
        return false;
    }
    const auto visible = VisibleOf(FrOverlaysOf(m.plotType));
    if (visible.size() != 1) {
        message = kOneVisible;
        return false;
    }
    CSavedFr& o = *visible[0];
    if (!Matches(m, o) || m.magnitude.size() < std::size_t(m.pointCount)) {
        message = kDiffer;
        return false;
    }
    // Works in place on the live curve. With the curve at 80 dB and the overlay at 74 dB, the
    // result is 6 dB, or −6 dB when subtracting from the overlay.
    for (std::size_t i = 0; i < std::size_t(m.pointCount); ++i)
        m.magnitude[i] = fromOverlay ? o.value[i] - m.magnitude[i] : m.magnitude[i] - o.value[i];
    // Hiding the overlay leaves none visible, so a second subtraction is refused until one is
    // shown again.
    o.visible = 0;
    m.relativeLevel = true;
    m.fitMagnitudePending = true;
    return true;
}

bool Merge(FrModel& m, bool below, std::string& message) {
    message.clear();
    if (m.plotType != 1 && m.plotType != 3) {
        message = kOnlyMagnitude;
        return false;
    }
    const auto visible = VisibleOf(FrOverlaysOf(m.plotType));
    if (visible.size() != 1) {
        message = kOneVisible;
        return false;
    }
    const CSavedFr& o = *visible[0];
    if (!Matches(m, o) || m.magnitude.size() < std::size_t(m.pointCount)) {
        message = kDiffer;
        return false;
    }
    // The cursor must lie strictly inside the curve; the empty message tells this case from the
    // refusals above.
    if (m.cursor <= 0 || m.cursor >= m.pointCount - 1) return false;
    // The cursor's own point belongs to the upper part: with 720 points and the cursor at 300,
    // merging below replaces 0 … 299 and merging above 300 … 719.
    const int from = below ? 0 : m.cursor, to = below ? m.cursor : m.pointCount;
    // Only a record frozen in magnitude and phase holds a phase.
    const bool phase = m.plotType == 3 && o.plotType == 3 && m.wrappedPhase.size() >= std::size_t(m.pointCount);
    for (int i = from; i < to; ++i) {
        m.magnitude[std::size_t(i)] = o.value[std::size_t(i)];
        if (phase) m.wrappedPhase[std::size_t(i)] = o.phase[std::size_t(i)];
    }
    return true;
}

}  // namespace

bool FrModel::SubtractOverlay(std::string& message) { return Subtract(*this, false, message); }
bool FrModel::SubtractFromOverlay(std::string& message) { return Subtract(*this, true, message); }
bool FrModel::MergeOverlayBelowCursor(std::string& message) { return Merge(*this, true, message); }
bool FrModel::MergeOverlayAboveCursor(std::string& message) { return Merge(*this, false, message); }

bool FrModel::PowerAverageOverlays(std::string& message) {
    message.clear();
    if (plotType != 1) {
        message = kOnlyMagnitude;
        return false;
    }
    const auto visible = VisibleOf(FrOverlaysOf(plotType));
    if (visible.empty()) {
        message = "You must have one or more visible overlays!";
        return false;
    }
    for (const CSavedFr* o : visible)
        if (!Matches(*this, *o)) {
            message = kDiffer;
            return false;
        }
    // The current curve joins the average as a new visible overlay, which also preserves it before
    // magnitude is overwritten. The matching check comes first so that a refusal adds nothing.
    if (!AddOverlay(0, pointCount)) return false;
    // Collected again because the earlier list lacks the overlay just added.
    const auto all = VisibleOf(FrOverlaysOf(plotType));
    for (std::size_t i = 0; i < std::size_t(pointCount); ++i) {
        double sum = 0.0;
        // Levels are averaged as powers, not as decibels: 10 dB and 20 dB become 10 and 100, their
        // mean is 55, and the result is about 17.4 dB rather than 15.
        for (const CSavedFr* o : all) sum += std::pow(10.0, o->value[i] / 10.0);
        const double mean = sum / static_cast<double>(all.size());
        // A mean power below 1e-10 (−100 dB) is set to −200 dB, which also keeps a zero away from
        // the logarithm.
        magnitude[i] = mean < 1e-10 ? -200.0f : static_cast<float>(10.0 * std::log10(mean));
    }
    return true;
}

namespace {

bool AddTarget(const FrModel& m, const float* freq, const float* magnitudeDb, const float* phaseDeg, int count,
               const char* name) {
    FrTargetArray* targets = FrTargetsOf(m.plotType);
    // A magnitude array is required even in the phase plot, where only the phase is stored; a
    // missing phase is refused in plot type 2 alone.
    if (!targets || count < 1 || !freq || !magnitudeDb || (m.plotType == 2 && !phaseDeg)) return false;
    auto t = std::make_unique<CTargetFr>(count);
    t->m_plotType = m.plotType;
    t->m_name = name;
    t->m_visible = 1;
    t->m_color = 0;
    // A target holds one curve: in type 3 the magnitude is kept and the phase ignored.
    const float* values = m.plotType == 2 ? phaseDeg : magnitudeDb;
    std::copy(freq, freq + count, t->m_freq.begin());
    std::copy(values, values + count, t->m_value.begin());
    targets->push_back(std::move(t));
    return true;
}

}  // namespace

bool FrModel::AddTargetFromFilter(const float* magnitudeDb, const float* phaseDeg) {
    // The grid must cover pointCount because AddTarget copies that many frequencies from it. A
    // count of zero or less passes here and is refused there.
    if (grid.size() < std::size_t(std::max(pointCount, 0))) return false;
    return AddTarget(*this, grid.data(), magnitudeDb, phaseDeg, pointCount, "TargetResponse");
}

bool FrModel::AddTargetFromFile(const float* freq, const float* magnitudeDb, const float* phaseDeg, int count) {
    return AddTarget(*this, freq, magnitudeDb, phaseDeg, count, "UserTargetResponse");
}

// Clears only the targets of the current plot type, and returns true even when there were none,
// unlike DeleteAllOverlays.
bool FrModel::DeleteTargets() {
    FrTargetArray* targets = FrTargetsOf(plotType);
    if (!targets) return false;
    targets->clear();
    return true;
}
