/*
 * Converts between record fields and the little-endian bytes of the band meters' files, and
 * handles whole-file reading, saving and the refusal messages. A Writer appends to its byte
 * string, which Save then writes; a Reader moves a position through bytes loaded by ReadWhole. A
 * read past the end moves that position to the end, so later number reads fail as well.
 */
#include "meters/band_meter_file.h"

#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/files.h"
#include "platform/message_box.h"

namespace bandfile {

// The order must match ReadLayout, which accepts versions up to 256. The length counts the note's
// bytes; the note itself goes last, after the fields.
void Writer::Head(const char (&sig)[4], int bands, const std::string& note) {
    Signature(sig);
    I32(256);
    I32(bands);
    I32(static_cast<std::int32_t>(note.size()));
}

void Writer::I32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    // Shifting makes the byte order independent of the machine: 256 becomes 00 01 00 00.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

void Writer::F64(double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

void Writer::F64s(const double* v, int n) {
    for (int i = 0; i < n; ++i) F64(v[i]);
}

bool Reader::Signature(const char (&sig)[4]) {
    if (Remaining() < 4 || std::memcmp(b_.data() + pos_, sig, 4) != 0) return false;
    pos_ += 4;
    return true;
}

std::uint32_t Reader::U32() {
    if (Remaining() < 4) {
        pos_ = b_.size();
        return 0;
    }
    std::uint32_t u = 0;
    // The cast to unsigned char keeps a byte such as 0xFF from being sign-extended over the higher
    // bytes.
    for (int i = 0; i < 4; ++i) u |= std::uint32_t(static_cast<unsigned char>(b_[pos_ + i])) << (8 * i);
    pos_ += 4;
    return u;
}

double Reader::F64() {
    if (Remaining() < 8) {
        pos_ = b_.size();
        // NaN makes a short read visible to F64s, which refuses values that are not finite.
        return NAN;
    }
    std::uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u |= std::uint64_t(static_cast<unsigned char>(b_[pos_ + i])) << (8 * i);
    pos_ += 8;
    double v;
    std::memcpy(&v, &u, 8);
    return v;
}

bool Reader::F64s(double* out, int n) {
    for (int i = 0; i < n; ++i) {
        out[i] = F64();
        // The values before the bad one are already in `out`; ReadRecord therefore reads into a
        // copy.
        if (!std::isfinite(out[i])) return false;
    }
    return true;
}

std::string Reader::Text(std::size_t n) {
    n = std::min(n, Remaining());
    std::string s(b_.substr(pos_, n));
    pos_ += n;
    return s;
}

bool ReadWhole(const std::filesystem::path& path, std::uintmax_t limit, std::string& bytes, bool& tooLong) {
    tooLong = false;
    if (!plat::IsRegularFile(path)) return false;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    if (ec || !in) return false;
    if (size > limit) {
        // True here means only that the file opened; callers must test tooLong before using
        // `bytes`.
        tooLong = true;
        return true;
    }
    bytes.assign(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    // If fewer bytes arrive than file_size promised, the string shrinks to what was read, and
    // ReadLayout's size check then refuses it.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return true;
}

int Save(const std::filesystem::path& path, const std::string& bytes) {
    if (!plat::WriteFileAtomically(path, bytes)) {
        plat::MessageBox("Can't create the file");
        return 0;
    }
    return 1;
}

}  // namespace bandfile

// "open" and "version" have their own texts; any other word ends the message, so "data" with "oc1"
// gives "Bad .oc1 file data". The constant 0 lets callers return the call directly.
int bandfile::Refuse(const char* what, const char* ext) {
    const std::string w = what;
    if (w == "open") plat::MessageBox("Can't open the file");
    else if (w == "version") plat::MessageBox(std::string("Wrong .") + ext + " file version");
    else plat::MessageBox(std::string("Bad .") + ext + " file " + w);
    return 0;
}
