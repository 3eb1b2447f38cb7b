/*
 * Converts a curve and its note to and from the bytes of a .hsw file: signature, version, counts
 * and settings, the float arrays, then the note, with numbers as little-endian 32-bit words.
 * HswEncode writes one version, while HswDecode branches on the version for the fields that
 * differ. The order of the writes and reads is the format, so both functions must change together.
 * Decoding fills a scratch record and hands it over only after the last check.
 */
#include "korvo/core/korvo_hsw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

constexpr char kSignature[4] = {'H', 'S', 'W', '\0'};
constexpr std::int32_t kOldestVersion = 256;

void PutWord(std::string& out, std::uint32_t w) {
    // Shifting makes the result independent of the machine's byte order: 258 becomes the bytes 2,
    // 1, 0, 0.
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((w >> shift) & 0xFFu));
}
void PutInt(std::string& out, std::int32_t v) { PutWord(out, static_cast<std::uint32_t>(v)); }
void PutFloats(std::string& out, const float* v, int n) {
    for (int i = 0; i < n; ++i) {
        std::uint32_t w = 0;
        // Copies the bit pattern, so a float comes back exactly as it was written.
        std::memcpy(&w, &v[i], 4);
        PutWord(out, w);
    }
}

// Little-endian words from the file's bytes; a read past the end fails and
// reads nothing.
class HswBytes {
public:
    // Only a view is kept: the caller's bytes must outlive the reader.
    explicit HswBytes(std::string_view b) : b_(b) {}
    // Each read checks the space before it advances at_, so at_ never passes the end and the
    // subtraction cannot wrap.
    std::size_t Left() const { return b_.size() - at_; }
    bool Word(std::uint32_t& w) {
        if (Left() < 4) return false;
        w = 0;
        for (int k = 3; k >= 0; --k) w = (w << 8) | static_cast<unsigned char>(b_[at_ + std::size_t(k)]);
        at_ += 4;
        return true;
    }
    bool Int(std::int32_t& v) {
        std::uint32_t w = 0;
        if (!Word(w)) return false;
        v = static_cast<std::int32_t>(w);
        return true;
    }
    bool Float(float& v) {
        std::uint32_t w = 0;
        if (!Word(w)) return false;
        std::memcpy(&v, &w, 4);
        return true;
    }
    // n values (n within the curve's capacity, checked by the caller).
    bool Floats(float* v, std::int32_t n) {
        // Dividing what is left avoids an overflow in 4 * n. As the whole block is checked here,
        // the single reads below cannot fail and their results need no test.
        if (n < 0 || Left() / 4 < std::size_t(n)) return false;
        for (std::int32_t i = 0; i < n; ++i) Float(v[i]);
        return true;
    }
    bool Text(std::int32_t n, std::string& out) {
        if (n < 0 || Left() < std::size_t(n)) return false;
        out.assign(b_.substr(at_, std::size_t(n)));
        at_ += std::size_t(n);
        return true;
    }

private:
    std::string_view b_;
    std::size_t at_ = 0;
};

bool CountFits(std::int32_t n, std::int32_t limit) { return n >= 0 && n <= limit; }

bool Finite(const float* v, std::int32_t n) {
    return std::all_of(v, v + n, [](float x) { return std::isfinite(x); });
}

// What the program can show and measure with: the settings within their
// values, a positive finite sensitivity, positive rising finite frequencies
// and finite levels, phases and distortions.
bool ValuesInRange(const KorvoData& r) {
    if (!(r.channels == 1 || r.channels == 2) || r.resolution < 1 || r.resolution > KorvoData::kMaxPoints ||
        r.smoothing < 0 || r.smoothing > 3 || r.micMode < 0 || r.micMode > 2 || !std::isfinite(r.micSensitivity) ||
        !(r.micSensitivity > 0.0f))
        return false;
    // The first frequency is compared with 0 and the others with their predecessor, so a repeated
    // value such as 20, 20 is refused. The counts must have been checked before, since they bound
    // the array reads.
    for (std::int32_t i = 0; i < r.count; ++i)
        if (!std::isfinite(r.freq[i]) || !(r.freq[i] > (i == 0 ? 0.0f : r.freq[i - 1]))) return false;
    return Finite(r.magnDb, r.count) && Finite(r.phaseDeg, r.count) && Finite(r.d2Db, r.distCount) &&
           Finite(r.thdDb, r.distCount) && Finite(r.d3Db, r.d3Count) && Finite(r.d4Db, r.d4Count) &&
           Finite(r.d5Db, r.d5Count) && Finite(r.d6Db, r.d6Count);
}

}  // namespace

std::string HswEncode(const KorvoData& c, const std::string& note) {
    const std::int32_t n = std::clamp<std::int32_t>(c.count, 0, KorvoData::kMaxPoints);
    // Harmonic counts are held to the point count, because the decoder refuses a file in which one
    // is larger.
    auto counted = [n](std::int32_t k) { return std::clamp<std::int32_t>(k, 0, n); };
    const std::int32_t dist = counted(c.distCount), d3 = counted(c.d3Count), d4 = counted(c.d4Count),
                       d5 = counted(c.d5Count), d6 = counted(c.d6Count);
    std::string out;
    // The fixed part takes 60 bytes: signature, version, eleven integers, the sensitivity and the
    // note's length.
    out.reserve(64 + 4 * std::size_t(3 * n + 2 * dist + d3 + d4 + d5 + d6) + note.size());
    out.append(kSignature, 4);
    PutInt(out, kHswVersion);
    for (std::int32_t v : {n, dist, d3, d4, d5, d6, c.channels, c.resolution, c.smoothing, c.cursor, c.micMode})
        PutInt(out, v);
    PutFloats(out, &c.micSensitivity, 1);
    PutFloats(out, c.freq, n);
    PutFloats(out, c.magnDb, n);
    PutFloats(out, c.phaseDeg, n);
    PutFloats(out, c.d2Db, dist);
    PutFloats(out, c.d3Db, d3);
    PutFloats(out, c.d4Db, d4);
    PutFloats(out, c.d5Db, d5);
    PutFloats(out, c.d6Db, d6);
    PutFloats(out, c.thdDb, dist);
    // The length counts bytes, not characters, which is also how the decoder reads it.
    PutInt(out, static_cast<std::int32_t>(note.size()));
    out += note;
    return out;
}

HswRead HswDecode(const std::string& bytes, KorvoData& curve, std::string* note) {
    HswRead result;
    HswBytes in(bytes);
    std::string signature;
    std::int32_t version = 0;
    // The signature is compared over all four bytes, its closing zero included. A file too short
    // for signature and version fails here as well.
    if (!in.Text(4, signature) || signature != std::string_view(kSignature, 4) || !in.Int(version) ||
        version < kOldestVersion) {
        result.error = kHswNotValid;
        return result;
    }
    // A newer version is only flagged and decoding goes on.
    result.newer = version > kHswVersion;

    // Read into a copy: the curve changes only when the whole file is good.
    auto read = std::make_unique<KorvoData>(curve);
    // Fields the file does not hold, such as colorIndex, keep the values they had in the curve.
    KorvoData& r = *read;
    auto damaged = [&result] {
        result.error = kHswDamaged;
        return result;
    };
    if (!(in.Int(r.count) && in.Int(r.distCount) && in.Int(r.d3Count))) return damaged();
    // The copy still has the earlier curve's counts; without this reset they would survive in
    // versions that do not store them.
    r.d4Count = r.d5Count = r.d6Count = 0;
    if (version == kHswVersion) {
        if (!(in.Int(r.d4Count) && in.Int(r.d5Count) && in.Int(r.d6Count))) return damaged();
    } else if (version > 258) {
        if (!in.Int(r.d4Count)) return damaged();
    }
    // Must precede the array reads: Floats checks the bytes left in the file, not the room in the
    // curve.
    if (!CountFits(r.count, KorvoData::kMaxPoints)) return damaged();
    for (std::int32_t k : {r.distCount, r.d3Count, r.d4Count, r.d5Count, r.d6Count})
        if (!CountFits(k, r.count)) return damaged();
    if (!(in.Int(r.channels) && in.Int(r.resolution) && in.Int(r.smoothing) && in.Int(r.cursor) &&
          in.Int(r.micMode) && in.Float(r.micSensitivity)))
        return damaged();

    if (!(in.Floats(r.freq, r.count) && in.Floats(r.magnDb, r.count) && in.Floats(r.phaseDeg, r.count) &&
          in.Floats(r.d2Db, r.distCount) && in.Floats(r.d3Db, r.d3Count)))
        return damaged();
    if (version == kHswVersion) {
        if (!(in.Floats(r.d4Db, r.d4Count) && in.Floats(r.d5Db, r.d5Count) && in.Floats(r.d6Db, r.d6Count) &&
              in.Floats(r.thdDb, r.distCount)))
            return damaged();
    } else if (version > 258 && r.d4Count != 0) {
        if (!(in.Floats(r.d4Db, r.d4Count) && in.Floats(r.thdDb, r.distCount))) return damaged();
    } else if (version > 256) {
        // Also reached above version 258 when d4Count is 0: THD then follows D3 directly.
        if (!in.Floats(r.thdDb, r.distCount)) return damaged();
    } else {
        // Version 256 has no THD: the power sum of D2 and, where measured, D3.
        for (std::int32_t i = 0; i < r.distCount; ++i) {
            // Levels add as powers: D2 and D3 both at -40 dB give 2e-4, so THD is about -36.99 dB.
            double power = std::pow(10.0, double(r.d2Db[i]) / 10.0);
            if (i < r.d3Count) power += std::pow(10.0, double(r.d3Db[i]) / 10.0);
            r.thdDb[i] = static_cast<float>(10.0 * std::log10(power));
        }
    }

    std::string text;
    // Versions 256 and 257 have no note, so text stays empty and a good file of that age clears
    // the caller's note.
    if (version > 257) {
        std::int32_t length = 0;
        if (!in.Int(length) || !in.Text(length, text)) return damaged();
    }
    // Runs once the file has been read completely, so values that make no sense get their own
    // message instead of the one for damage.
    if (!ValuesInRange(r)) {
        result.error = kHswOutOfRange;
        return result;
    }
    // A cursor outside the curve is moved, not refused: 250 on 200 points becomes 199. An empty
    // curve is handled apart because std::clamp needs a lower bound no higher than the upper.
    r.cursor = r.count == 0 ? 0 : std::clamp<std::int32_t>(r.cursor, 0, r.count - 1);
    // The one place where the caller's curve and note change; no check follows that could still
    // refuse the file.
    curve = r;
    if (note) *note = std::move(text);
    return result;
}
