// What the band meters' files (.oc1, .oc3, .VL3) have in common: little-endian
// fields without padding built in memory and written atomically, and a reader
// over the whole file that checks every field against the file's end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace bandfile {

class Writer {
public:
    void Signature(const char (&sig)[4]) { bytes.append(sig, 4); }
    // The head of the three files: signature, version 256, band count, note length.
    void Head(const char (&sig)[4], int bands, const std::string& note);
    void I32(std::int32_t v);
    void F64(double v);
    void F64s(const double* v, int n);
    void Text(const std::string& s) { bytes += s; }
    std::string bytes;
};

class Reader {
public:
    explicit Reader(std::string_view bytes) : b_(bytes) {}
    std::size_t Remaining() const { return b_.size() - pos_; }
    bool Signature(const char (&sig)[4]);
    std::uint32_t U32();
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    double F64();
    // Every value finite; false at the first that is not.
    bool F64s(double* out, int n);
    std::string Text(std::size_t n);

private:
    std::string_view b_;
    std::size_t pos_ = 0;
};

// The whole file; a file larger than `limit` is not read and reported as too
// long. False when it cannot be opened.
bool ReadWhole(const std::filesystem::path& path, std::uintmax_t limit, std::string& bytes, bool& tooLong);

// Writes the file atomically; "Can't create the file" and 0 on failure.
int Save(const std::filesystem::path& path, const std::string& bytes);

}  // namespace bandfile

namespace bandfile {

// The layout the three files share: signature, version (at most 256,
// unsigned), band count n, note length m, then perBand * n + fixedBytes bytes
// of fields and the m bytes of the note. Reads the whole file, checks the
// head and the size, and hands the fields to `body` (positioned after the
// head); its false, a band count outside 1..maxBands, a negative note length
// or a size other than the layout's give "Bad .<ext> file data". Every refusal
// shows one message and returns 0.
template <class Body>
int ReadLayout(const std::filesystem::path& path, const char (&sig)[4], const char* ext, int maxBands,
               std::size_t perBand, std::size_t fixedBytes, Body body);

// The messages of a refusal.
int Refuse(const char* what, const char* ext);

// A record's save: its FileBytes written, the path kept on success.
template <class Record>
int WriteRecord(Record& record, const std::filesystem::path& path) {
    if (!Save(path, record.FileBytes())) return 0;
    record.filePath = path;
    return 1;
}

// A record's read: into a copy, which replaces the record, with the path and
// the visible flag set, only when `fields` accepted the whole file.
template <class Record, class Fields>
int ReadRecord(Record& record, const std::filesystem::path& path, const char (&sig)[4], const char* ext,
               std::size_t perBand, std::size_t fixedBytes, Fields fields) {
    Record r = record;
    if (!ReadLayout(path, sig, ext, Record::kMaxBands, perBand, fixedBytes,
                    [&r, &fields](Reader& in, int n, int m) {
                        r.bandCount = n;
                        if (!fields(r, in, n)) return false;
                        r.note = in.Text(static_cast<std::size_t>(m));
                        return true;
                    }))
        return 0;
    r.filePath = path;
    r.visible = 1;
    record = std::move(r);
    return 1;
}

}  // namespace bandfile

template <class Body>
int bandfile::ReadLayout(const std::filesystem::path& path, const char (&sig)[4], const char* ext, int maxBands,
                         std::size_t perBand, std::size_t fixedBytes, Body body) {
    // No note worth keeping is larger than this.
    constexpr std::uintmax_t kLimit = 16u << 20;
    std::string bytes;
    bool tooLong = false;
    if (!ReadWhole(path, kLimit, bytes, tooLong)) return Refuse("open", ext);
    if (tooLong) return Refuse("data", ext);
    Reader in(bytes);
    if (!in.Signature(sig)) return Refuse("signature", ext);
    if (in.Remaining() < 4) return Refuse("data", ext);
    if (in.U32() > 256) return Refuse("version", ext);
    if (in.Remaining() < 8) return Refuse("data", ext);
    const std::int32_t n = in.I32();
    const std::int32_t m = in.I32();
    if (n < 1 || n > maxBands || m < 0) return Refuse("data", ext);
    if (in.Remaining() != perBand * std::size_t(n) + fixedBytes + std::size_t(m)) return Refuse("data", ext);
    if (!body(in, n, m)) return Refuse("data", ext);
    return 1;
}
