/*
 * Records sound levels into arrays sized in advance and converts the whole record to and from its
 * file form. The store flags choose which arrays exist, so they must be set before Begin, which
 * sizes the arrays through Allocate. AppendFast and AppendSecond then fill them up to the
 * capacities, and Finish trims the fast log to match the seconds. The cursor and marker are
 * indices into the fast log when it is stored, otherwise into the 1 s log. FileBytes and ReadFile
 * share one field order, so a change in one needs the same change in the other.
 */
#include "meters/spl_history.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <new>

#include "platform/message_box.h"
#include "platform/files.h"

CSplHistory* theSplHistory = nullptr;

void SplHistoryCreate() {
    if (!theSplHistory) theSplHistory = new CSplHistory;
}

void SplHistoryFree() {
    delete theSplHistory;
    // Reset so that a later SplHistoryCreate makes a new history instead of keeping a dangling
    // pointer.
    theSplHistory = nullptr;
}

namespace {

// The sum of the fields FileBytes writes before the arrays: 20 bytes of signature, version and
// lengths, 24 of flags, 8 of letters, 24 of doubles, 8 of start time, 4 of cursor and 32 of
// statistics.
constexpr int kHeadSize = 120;
constexpr std::uint32_t kVersion = 256;

// Capacity for a logging time: truncated, and never a conversion out of range.
std::uint32_t CapacityFor(double loggingTime, double interval) {
    // 60 s at 0.1 s gives 602 entries. The spare ones leave room for the first fast value, which
    // is stored twice.
    const double c = loggingTime / interval + 2;
    // Written as a negation so that NaN, as from 0 / 0, gives 0 along with negative results.
    if (!(c >= 0)) return 0;
    // An interval of 0 gives infinity, which ends here. The returned maximum lies above
    // kMaxEntries, so WithinLimits then refuses it.
    if (c >= double(std::numeric_limits<std::uint32_t>::max())) return std::numeric_limits<std::uint32_t>::max();
    return std::uint32_t(c);
}

template <class T>
void Put(std::string& out, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));  // the machine is little-endian, as the file
    out.append(bytes, sizeof(T));
}

template <class T>
T Get(const char* p) {
    T value;
    // A copy instead of a cast, because fields may lie unaligned: the first double starts at byte
    // 52.
    std::memcpy(&value, p, sizeof(T));
    return value;
}

void PutFloats(std::string& out, const std::vector<float>& values, std::uint32_t count) {
    // The head already states the count, so a shorter array is filled up with zeros to keep the
    // following arrays at their expected places.
    for (std::uint32_t i = 0; i < count; ++i) Put<float>(out, i < values.size() ? values[i] : 0.0f);
}

bool AllFinite(const std::vector<float>& values, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i])) return false;
    return true;
}

}  // namespace

CSplHistory::CSplHistory() : startTime(std::int64_t(std::time(nullptr))) {}

int CSplHistory::Begin(int leqLetterIn, int levelLetterIn, double loggingTimeIn, double secondIntervalIn,
                       double fastIntervalIn) {
    leqLetter = leqLetterIn;
    levelLetter = levelLetterIn;
    loggingTime = loggingTimeIn;
    secondInterval = secondIntervalIn;
    fastInterval = fastIntervalIn;
    // The capacities need the times stored above. Clear, called by Allocate, zeroes the counts but
    // not recordedTime, so that is reset here. A refused run leaves valid at 0 with the new times
    // already in place.
    const std::uint32_t sc = CapacityFor(loggingTime, secondInterval);
    const std::uint32_t fc = CapacityFor(loggingTime, fastInterval);
    secondCount = fastCount = 0;
    recordedTime = 0;
    valid = Allocate(sc, fc);
    return valid;
}

bool CSplHistory::WithinLimits(std::uint32_t secondCap, std::uint32_t fastCap) const {
    // The arrays' bytes in 64 bits: a run longer than the history can hold is refused.
    const std::uint64_t perSecond = 4ull * ((storeLeq != 0) + (storeLS != 0) + (storeLI != 0) + (storeLCpk != 0)) +
                                    (storeOverload != 0 ? sizeof(overload[0]) : 0);
    // One hour with all logs stored takes 3602 × 17 bytes for the seconds and 36002 × 4 for the
    // fast log, 205242 in all. The 64-bit products cannot wrap for 32-bit capacities.
    const std::uint64_t bytes = perSecond * secondCap + (storeLF != 0 ? 4ull * fastCap : 0);
    return secondCap <= kMaxEntries && fastCap <= kMaxEntries && bytes <= kMaxBytes;
}

bool CSplHistory::Holds(double loggingTimeIn, double secondIntervalIn, double fastIntervalIn) const {
    return WithinLimits(CapacityFor(loggingTimeIn, secondIntervalIn), CapacityFor(loggingTimeIn, fastIntervalIn));
}

int CSplHistory::Allocate(std::uint32_t secondCap, std::uint32_t fastCap) {
    // The old data goes before the limits are checked, so even a refused call empties the history.
    // Holds answers the same question without that loss.
    Clear();
    valid = 0;
    if (!WithinLimits(secondCap, fastCap)) return 0;
    secondCapacity = secondCap;
    fastCapacity = fastCap;
    try {
        // The comma sets each owner flag after its array has been sized, so an allocation that
        // throws leaves its flag at 0. New entries start at zero.
        if (storeLeq) leq.assign(secondCap, 0.0f), ownsLeq = 1;
        if (storeLS) ls.resize(secondCap), ownsLS = 1;
        if (storeLI) li.resize(secondCap), ownsLI = 1;
        if (storeLCpk) lcpk.resize(secondCap), ownsLCpk = 1;
        if (storeOverload) overload.resize(secondCap), ownsOverload = 1;
        if (storeLF) lf.resize(fastCap), ownsLF = 1;
    } catch (const std::bad_alloc&) {
        return 0;
    } catch (const std::length_error&) {
        return 0;
    }
    valid = 1;
    return 1;
}

void CSplHistory::Clear() {
    leq = {};
    ls = {};
    li = {};
    lcpk = {};
    overload = {};
    lf = {};
    // The capacities, valid, the recorded time, the cursor and the marker keep their values; a new
    // run has to set what it needs.
    ownsLeq = ownsLS = ownsLF = ownsLI = ownsLCpk = ownsOverload = 0;
    secondCount = fastCount = 0;
}

bool CSplHistory::IsEmpty() const {
    // The 100 ms count matters only when that log is stored.
    return !(valid && secondCount != 0 && (!storeLF || fastCount != 0));
}

void CSplHistory::AppendFast(float value) {
    // The array's size is tested as well as the capacity, because Clear empties the array and
    // leaves the capacity standing.
    if (!storeLF || fastCount >= fastCapacity || fastCount >= lf.size()) return;
    lf[fastCount++] = value;
    // The first value fills entries 0 and 1, so that entry i stands for time i × interval. After
    // 600 calls there are 601 entries and 60 s of recorded time.
    if (fastCount == 1 && fastCount < fastCapacity && fastCount < lf.size()) lf[fastCount++] = value;
    cursor = int(fastCount - 1);
    recordedTime += fastInterval;
}

void CSplHistory::AppendSecond(float leqValue, float lsValue, float liValue, float lcpkValue, int overloadFlag) {
    if (secondCount >= secondCapacity) return;
    const std::uint32_t i = secondCount;
    if (storeLeq && i < leq.size()) leq[i] = leqValue;
    if (storeLS && i < ls.size()) ls[i] = lsValue;
    if (storeLI && i < li.size()) li[i] = liValue;
    if (storeLCpk && i < lcpk.size()) lcpk[i] = lcpkValue;
    if (storeOverload && i < overload.size()) overload[i] = std::uint8_t(overloadFlag ? 1 : 0);
    // The count rises even for logs that are not stored, since it numbers the seconds for all the
    // arrays together.
    ++secondCount;
    // With a fast log, AppendFast already moves the cursor and the time; doing it here as well
    // would count each second twice.
    if (!storeLF) {
        cursor = int(secondCount - 1);
        recordedTime += secondInterval;
    }
}

void CSplHistory::SetStatistics(float lsMaxIn, float lsMinIn, float lfMaxIn, float lfMinIn, float liMaxIn,
                                float liMinIn, float lcpkMaxIn) {
    lsMax = lsMaxIn;
    lsMin = lsMinIn;
    lfMax = lfMaxIn;
    lfMin = lfMinIn;
    liMax = liMaxIn;
    liMin = liMinIn;
    lcpkMax = lcpkMaxIn;
}

void CSplHistory::Finish() {
    if (secondCount == 0) return;
    // Three 1 s entries keep 10 × 3 - 9 = 21 fast ones, numbered 0 to 20, and a recorded time of
    // 2.1 s. A shorter fast log stays as it is. The product is made in 64 bits so that a large
    // count cannot overflow.
    const std::int64_t keep = 10 * std::int64_t(secondCount) - 9;
    if (std::int64_t(fastCount) > keep) {
        fastCount = std::uint32_t(keep);
        recordedTime = double(keep) * fastInterval;
    }
    // The cursor stays within the kept entries.
    if (cursor > 0 && std::uint32_t(cursor) >= CursorLogCount()) cursor = int(CursorLogCount()) - 1;
}

std::uint32_t CSplHistory::CursorLogCount() const { return storeLF ? fastCount : secondCount; }

double CSplHistory::CursorInterval() const { return storeLF ? fastInterval : secondInterval; }

std::uint32_t CSplHistory::IndexForTime(double t) const {
    const std::uint32_t count = CursorLogCount();
    if (count == 0) return 0;
    // Adding 0.5 rounds to the nearest entry: at 0.1 s, 2.36 s gives 24.1 and so entry 24, while
    // 2.34 s gives 23.
    const double index = t / CursorInterval() + 0.5;
    // Negative times and NaN end at entry 0. With the upper test below, the conversion to an
    // integer stays in range.
    if (!(index >= 1)) return 0;
    if (index >= double(count - 1)) return count - 1;
    return std::uint32_t(index);
}

int CSplHistory::SetCursorTime(double t) {
    cursor = int(IndexForTime(t));
    return 1;
}

int CSplHistory::SetMarkerTime(double t) {
    marker = IndexForTime(t);
    return 1;
}

int CSplHistory::CursorIndex() const {
    const std::uint32_t count = CursorLogCount();
    if (count == 0 || cursor < 0) return 0;
    // The cursor is bounded on reading because ReadFile takes it over without a range check.
    return std::uint32_t(cursor) >= count ? int(count - 1) : cursor;
}

double CSplHistory::CursorTime() const { return CursorIndex() * CursorInterval(); }

double CSplHistory::MarkerTime() const { return double(marker) * CursorInterval(); }

// kNoMarker is above any count Allocate permits, and a marker of 0 on an empty log also counts as
// none.
bool CSplHistory::HasMarker() const { return marker < CursorLogCount(); }

bool CSplHistory::CountsFitTime(std::uint32_t fast, std::uint32_t seconds, bool storeLF, double recordedTime,
                                double fastInterval, double secondInterval) {
    // The comparisons are negated so that NaN from a damaged file is refused as well.
    if (!(recordedTime >= 0 && recordedTime <= kMaxLoggingTime)) return false;
    // This accepts fast intervals from about 0.09 to 0.11 s, which also rules out a division by
    // zero below.
    if (!(std::fabs(fastInterval - kFastInterval) <= 0.1 * kFastInterval &&
          std::fabs(secondInterval - 10 * fastInterval) <= 1e-6 * secondInterval))
        return false;
    const double secondsOff = double(seconds) - recordedTime / secondInterval;
    // For 60 s at 1 s, 59 to 61 entries pass and 62 are refused.
    if (!(secondsOff >= -1.5 && secondsOff <= 1.5)) return false;
    if (!storeLF) return fast == 0;
    const double fastOff = double(fast) - recordedTime / fastInterval;
    // For 60 s at 0.1 s, 600 or 601 entries pass; the extra one is the doubled first value.
    return fastOff >= -0.5 && fastOff <= 1.5;
}

std::string CSplHistory::FileBytes() const {
    std::string out;
    out.append("SPL", 4);  // with its zero byte
    Put<std::uint32_t>(out, kVersion);
    Put<std::uint32_t>(out, fastCount);
    Put<std::uint32_t>(out, secondCount);
    // The note has no terminator and comes last, so its byte length must stand in the head.
    Put<std::int32_t>(out, std::int32_t(note.size()));
    for (int flag : {storeLeq, storeLS, storeLF, storeLI, storeLCpk, storeOverload}) Put<std::int32_t>(out, flag);
    Put<std::int32_t>(out, levelLetter);
    Put<std::int32_t>(out, leqLetter);
    Put<double>(out, secondInterval);
    Put<double>(out, fastInterval);
    Put<double>(out, recordedTime);
    Put<std::int64_t>(out, startTime);
    Put<std::int32_t>(out, cursor);
    for (float v : {lsMax, lsMin, lfMax, lfMin, liMax, liMin, lieq, lcpkMax}) Put<float>(out, v);
    // The fast array comes before the 1 s arrays, and a log that is not stored takes no bytes at
    // all.
    if (storeLF) PutFloats(out, lf, fastCount);
    if (storeLeq) PutFloats(out, leq, secondCount);
    if (storeLS) PutFloats(out, ls, secondCount);
    if (storeLI) PutFloats(out, li, secondCount);
    if (storeLCpk) PutFloats(out, lcpk, secondCount);
    if (storeOverload)
        for (std::uint32_t i = 0; i < secondCount; ++i) out.push_back(char(i < overload.size() ? overload[i] : 0));
    out += note;
    return out;
}

int CSplHistory::WriteFile(const std::filesystem::path& path) {
    if (!plat::WriteFileAtomically(path, FileBytes())) {
        plat::MessageBox("Can't create the file");
        return 0;
    }
    // Set after the write has succeeded, so a failed save does not change the path the history
    // goes by.
    filePath = path;
    return 1;
}

int CSplHistory::ReadFile(const std::filesystem::path& path) {
    if (!plat::IsRegularFile(path)) {
        plat::MessageBox("Can't open the file");
        return 0;
    }
    std::ifstream in(path, std::ios::binary);
    std::error_code ec;
    const auto fileSize = std::filesystem::file_size(path, ec);
    if (!in || ec) {
        plat::MessageBox("Can't open the file");
        return 0;
    }
    auto bad = [] {
        plat::MessageBox("Bad .spl file data");
        return 0;
    };
    char head[kHeadSize];
    in.read(head, 4);
    if (in.gcount() != 4 || std::memcmp(head, "SPL", 4) != 0) {
        plat::MessageBox("Bad .spl file signature");
        return 0;
    }
    in.read(head + 4, 4);
    if (in.gcount() != 4) return bad();
    // The version is checked before the rest of the head is read, so a newer file gets this
    // message even if its head is shorter.
    if (Get<std::uint32_t>(head + 4) > kVersion) {
        plat::MessageBox("Wrong .spl file version");
        return 0;
    }
    in.read(head + 8, kHeadSize - 8);
    if (in.gcount() != kHeadSize - 8) return bad();

    // Everything is read into a new record, checked against what the file
    // holds before anything is allocated; the history changes only on success.
    CSplHistory r;
    // Read as signed, so counts above the 32-bit signed limit show up as negative and are refused.
    const std::int32_t fast = Get<std::int32_t>(head + 8);
    const std::int32_t seconds = Get<std::int32_t>(head + 12);
    const std::int32_t noteLength = Get<std::int32_t>(head + 16);
    if (fast < 0 || seconds < 0 || noteLength < 0) return bad();
    int* flags[6] = {&r.storeLeq, &r.storeLS, &r.storeLF, &r.storeLI, &r.storeLCpk, &r.storeOverload};
    for (int k = 0; k < 6; ++k) *flags[k] = Get<std::int32_t>(head + 20 + 4 * k);
    const std::uint64_t secondArrays = (r.storeLeq != 0) + (r.storeLS != 0) + (r.storeLI != 0) + (r.storeLCpk != 0);
    // The least size the file must have, in 64 bits. With 601 fast and 61 second entries, all logs
    // and no note it is 120 + 2404 + 976 + 61 = 3561 bytes. Extra bytes at the end are accepted.
    const std::uint64_t needed = kHeadSize + (r.storeLF ? 4ull * std::uint64_t(fast) : 0) +
                                 4ull * std::uint64_t(seconds) * secondArrays +
                                 (r.storeOverload ? std::uint64_t(seconds) : 0) + std::uint64_t(noteLength);
    if (needed > fileSize) return bad();
    r.levelLetter = Get<std::int32_t>(head + 44);
    r.leqLetter = Get<std::int32_t>(head + 48);
    r.secondInterval = Get<double>(head + 52);
    r.fastInterval = Get<double>(head + 60);
    r.recordedTime = Get<double>(head + 68);
    r.startTime = Get<std::int64_t>(head + 76);
    r.cursor = Get<std::int32_t>(head + 84);
    float* stats[8] = {&r.lsMax, &r.lsMin, &r.lfMax, &r.lfMin, &r.liMax, &r.liMin, &r.lieq, &r.lcpkMax};
    for (int k = 0; k < 8; ++k) *stats[k] = Get<float>(head + 88 + 4 * k);
    if (!CountsFitTime(std::uint32_t(fast), std::uint32_t(seconds), r.storeLF != 0, r.recordedTime, r.fastInterval,
                       r.secondInterval))
        return bad();
    for (float* s : stats)
        if (!std::isfinite(*s)) return bad();

    // The extra entry gives each stored array at least one element, even when its count is 0.
    if (!r.Allocate(std::uint32_t(seconds) + 1, std::uint32_t(fast) + 1)) {
        plat::MessageBox("Can't allocate memory for SPL history data!");
        return 0;
    }
    // Set after Allocate, which zeroes the counts. With capacity equal to count, the append calls
    // add nothing to a history that was read.
    r.fastCount = r.fastCapacity = std::uint32_t(fast);
    r.secondCount = r.secondCapacity = std::uint32_t(seconds);
    // The planned logging time is not in the file, so the recorded time takes its place.
    r.loggingTime = r.recordedTime;
    auto readFloats = [&](std::vector<float>& values, std::uint32_t count) {
        in.read(reinterpret_cast<char*>(values.data()), std::streamsize(4) * count);
        // Both a short read and a value that is not finite count as damage.
        return in.gcount() == std::streamsize(4) * count && AllFinite(values, count);
    };
    if (r.storeLF && !readFloats(r.lf, r.fastCount)) return bad();
    // The order must be that of FileBytes, since nothing in the file marks where one array ends
    // and the next begins.
    for (auto [store, values] : {std::pair{r.storeLeq, &r.leq}, {r.storeLS, &r.ls}, {r.storeLI, &r.li},
                                 {r.storeLCpk, &r.lcpk}})
        if (store && !readFloats(*values, r.secondCount)) return bad();
    if (r.storeOverload) {
        in.read(reinterpret_cast<char*>(r.overload.data()), r.secondCount);
        if (in.gcount() != std::streamsize(r.secondCount)) return bad();
    }
    r.note.resize(std::size_t(noteLength));
    in.read(r.note.data(), noteLength);
    if (in.gcount() != noteLength) return bad();

    r.filePath = path;
    // The assignment below replaces every member, so the ones that do not come from the file are
    // carried over first. A marker beyond the new log then counts as not set.
    r.active = active;
    r.marker = marker;  // a read leaves the marker as it was
    *this = std::move(r);
    return 1;
}
