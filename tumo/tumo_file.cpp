/*
 * Writes a curve and its note as little-endian bytes and reads them back, in the current or the
 * older layout. Words are built by shifts, so the byte order does not depend on the machine.
 * Decoding goes strictly in file order through Reader, whose position moves only when a read
 * succeeds. It fills a local copy, and the caller's curve and note are assigned after the last
 * check has passed.
 */
#include "tumo/tumo_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::int32_t kVersion = 257;

void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFFu));
}
void PutI32(std::string& out, std::int32_t v) { PutU32(out, std::uint32_t(v)); }
void PutF32(std::string& out, float v) {
    std::uint32_t u = 0;
    // The bit pattern is copied, not converted, so the value comes back exactly.
    std::memcpy(&u, &v, 4);
    PutU32(out, u);
}

// Reads little-endian words from a byte string; every read checks the end.
class Reader {
public:
    explicit Reader(const std::string& bytes) : bytes_(bytes) {}
    // pos_ never passes the end, because reads check before they advance, so this unsigned
    // difference cannot wrap.
    std::size_t Left() const { return bytes_.size() - pos_; }
    bool U32(std::uint32_t& v) {
        if (Left() < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v |= std::uint32_t(std::uint8_t(bytes_[pos_ + std::size_t(i)])) << (8 * i);
        pos_ += 4;
        return true;
    }
    bool I32(std::int32_t& v) {
        std::uint32_t u = 0;
        if (!U32(u)) return false;
        v = std::int32_t(u);
        return true;
    }
    bool F32(float& v) {
        std::uint32_t u = 0;
        if (!U32(u)) return false;
        std::memcpy(&v, &u, 4);
        return true;
    }
    bool Bytes(std::size_t n, std::string& out) {
        if (Left() < n) return false;
        out.assign(bytes_, pos_, n);
        pos_ += n;
        return true;
    }

private:
    // Held by reference, so the string must outlive the reader.
    const std::string& bytes_;
    std::size_t pos_ = 0;
};

}  // namespace

std::string TumEncode(const TumoCurve& curve, const std::string& note) {
    const int n = std::clamp(curve.count, 0, kTumoCurvePoints);
    std::string out;
    // The 32 bytes are 28 of header and 4 for the note length; each point adds three 4-byte
    // floats.
    out.reserve(32 + 12 * std::size_t(n) + note.size());
    out.append("TUM", 3);
    out.push_back('\0');
    PutI32(out, kVersion);
    PutI32(out, 0);
    PutI32(out, n);
    PutI32(out, curve.cursor);
    PutI32(out, curve.fftLength);
    PutF32(out, curve.sampleRate);
    for (int i = 0; i < n; ++i) {
        PutF32(out, curve.frequency[i]);
        PutF32(out, curve.magnitude[i]);
        PutF32(out, curve.phase[i]);
    }
    PutI32(out, std::int32_t(note.size()));
    out += note;
    return out;
}

std::string TumDecode(const std::string& bytes, TumoCurve& curve, std::string* note) {
    Reader in(bytes);
    std::string signature;
    if (!in.Bytes(4, signature)) return kTumNotTumFile;
    // The length is passed because the signature ends in a zero byte, which a plain C string would
    // drop.
    const bool current = signature == std::string("TUM\0", 4);
    if (!current && signature != "TUMO") return kTumNotTumFile;

    TumoCurve read = curve;  // points beyond the count keep what they held
    std::int32_t version = 0, reserved = 0;
    if (current && !(in.I32(version) && in.I32(reserved))) return kTumNotProperFile;
    std::int32_t count = 0;
    if (!in.I32(count) || count < 0 || count > kTumoCurvePoints) return kTumNotProperFile;
    if (!(in.I32(read.cursor) && in.I32(read.fftLength) && in.F32(read.sampleRate))) return kTumNotProperFile;
    // Checking the room for all points at once lets the loop below ignore the results of its
    // reads: 100 points need 1200 bytes.
    if (!std::isfinite(read.sampleRate) || in.Left() < 12 * std::size_t(count)) return kTumNotProperFile;
    read.count = count;
    for (int i = 0; i < count; ++i) {
        in.F32(read.frequency[i]);
        in.F32(read.magnitude[i]);
        in.F32(read.phase[i]);
        const bool finite =
            std::isfinite(read.frequency[i]) && std::isfinite(read.magnitude[i]) && std::isfinite(read.phase[i]);
        // Equal neighbours are refused as well as falling ones, and so is a first frequency of 0.
        const bool ascending = read.frequency[i] > 0.0f && (i == 0 || read.frequency[i] > read.frequency[i - 1]);
        if (!finite || !ascending) return kTumNotProperFile;
    }
    std::string text;
    // With a null note, whatever follows the points is not looked at. The older layout leaves text
    // empty, which clears the caller's note.
    if (current && note) {
        std::int32_t length = 0;
        if (!in.I32(length) || length < 0 || std::size_t(length) > in.Left()) return kTumNotProperFile;
        in.Bytes(std::size_t(length), text);
    }
    // A cursor outside the curve is corrected, not refused: 500 in a curve of 100 points becomes
    // 99.
    read.cursor = count == 0 ? 0 : std::clamp(read.cursor, 0, count - 1);
    curve = read;
    if (note) *note = std::move(text);
    return {};
}
