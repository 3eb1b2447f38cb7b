/*
 * Keeps the results of three voltage-stepped measurements as fixed arrays with counts, and moves
 * them to and from binary files, text and CSV. Saving builds the whole file in a ByteWriter and
 * hands it over in one write; loading takes a FileReader through signature, version, header,
 * counts and values into a copy, which replaces the record after the last check. The helpers in
 * the unnamed namespace hold the rules for pushing, cursors and messages, so the three records
 * behave alike. In the displacement record a step's voltage must be pushed before its THD, MD2,
 * MD3 or displacement is set, because those go to index count - 1.
 */
#include "korvo/core/korvo_sub_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string_view>
#include <system_error>

#include "korvo/core/korvo_records.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/ui.h"

namespace fs = std::filesystem;

namespace {

// ---- writing

// Little-endian int32 / float32 fields, in file order.
class ByteWriter {
public:
    void I32(std::int32_t v) {
        // The cast to unsigned makes the shifts independent of the sign. The lowest byte goes
        // first whatever the machine's own byte order, so 256 becomes the bytes 00 01 00 00.
        const auto u = static_cast<std::uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<char>((u >> shift) & 0xFF));
    }
    void F32(float v) {
        // The bit pattern of the float travels as an integer; memcpy copies it without breaking
        // the aliasing rules, as a pointer cast would.
        std::int32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        I32(bits);
    }
    void Floats(const float* v, int n) {
        for (int i = 0; i < n; ++i) F32(v[i]);
    }
    // Taking an array of exactly four chars keeps the closing zero byte of a signature; appended
    // as a C string it would be lost.
    void Signature(const char (&sig)[4]) { bytes_.append(sig, 4); }
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// A text export: "\n" ends a line with CR LF; CSV lines take the decimal rule.
class TextOut {
public:
    // Expects lines ended by a bare "\n". A "\r" already in the text is copied as well, so "\r\n"
    // would come out as CR CR LF.
    void Text(std::string_view text) {
        for (char c : text) {
            if (c == '\n') out_ += "\r\n";
            else out_ += c;
        }
    }
    // Taken by value because the localizing call changes the line in place. It sees the finished
    // line, numbers and separators together, before the line end is expanded.
    void Csv(std::string line) {
        KorvoCsvLocalize(line);
        Text(line);
    }
    // Writes the file; on failure shows `failure` and returns false.
    bool WriteTo(const fs::path& file, const char* failure) const {
        if (plat::WriteFileAtomically(file, out_)) return true;
        plat::MessageBox(failure);
        return false;
    }

private:
    std::string out_;
};

// Six decimals serve the table values; the frequencies in headings ask for one.
std::string Fixed(double v, int decimals = 6) { return plat::FormatFixed(v, decimals); }

bool SaveBytes(const fs::path& file, const ByteWriter& w, CPath& path) {
    if (!plat::WriteFileAtomically(file, w.Bytes())) {
        plat::MessageBox(kKorvoCantCreateTheFile);
        return false;
    }
    // The record's path follows the file only after a successful write, so a failed save keeps the
    // old path.
    path.SetPath(file.string());
    return true;
}

// ---- reading

// Little-endian fields from a file; every read checks that the bytes are there.
class FileReader {
public:
    // A missing path, or one that is no regular file such as a folder, leaves the stream closed;
    // OpenChecked finds that through IsOpen.
    explicit FileReader(const fs::path& file) {
        if (plat::IsRegularFile(file)) in_.open(file, std::ios::binary);
    }
    bool IsOpen() const { return in_.is_open(); }
    bool Signature(const char (&sig)[4]) {
        char got[4];
        return Raw(got, 4) && std::memcmp(got, sig, 4) == 0;
    }
    bool I32(std::int32_t& v) {
        unsigned char b[4];
        if (!Raw(reinterpret_cast<char*>(b), 4)) return false;
        // The top byte is made unsigned before its shift, since 128 or more moved up 24 places
        // does not fit a signed int. The bytes 00 01 00 00 give 256.
        const std::uint32_t u = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
        v = static_cast<std::int32_t>(u);
        return true;
    }
    bool F32(float& v) {
        std::int32_t bits;
        if (!I32(bits)) return false;
        std::memcpy(&v, &bits, sizeof v);
        // Once false the flag stays false, so a loader can read everything and ask once at the
        // end. It covers the header's floats too. The read still returns true, which keeps a
        // non-finite value apart from a short file.
        allFinite_ = allFinite_ && std::isfinite(v);
        return true;
    }
    // Every float read so far is finite: the graphs and exports show only such.
    bool AllFinite() const { return allFinite_; }
    bool Floats(float* v, int n) {
        // Stops at the first value the file cannot supply. Earlier elements are overwritten by
        // then, one reason why the loaders read into a copy. The caller must have checked n
        // against the array size.
        for (int i = 0; i < n; ++i)
            if (!F32(v[i])) return false;
        return true;
    }

private:
    bool Raw(char* dst, std::streamsize n) {
        // A short read is recognised by the bytes delivered. It also puts the stream in a failed
        // state, so later reads deliver nothing.
        in_.read(dst, n);
        return in_.gcount() == n;
    }
    std::ifstream in_;
    bool allFinite_ = true;
};

// Opens the file, checks signature and version (acceptVersion decides), and
// shows the message of a refusal.
template <class AcceptVersion>
bool OpenChecked(FileReader& in, const char (&sig)[4], AcceptVersion acceptVersion, const char* versionMessage) {
    // The order matters: a version means something only behind the right signature. On success the
    // stream stands just after the version, where each Load goes on with its own header.
    if (!in.IsOpen()) {
        plat::MessageBox(kKorvoCantCreateTheFile);
        return false;
    }
    if (!in.Signature(sig)) {
        plat::MessageBox(kKorvoBadSignature);
        return false;
    }
    std::int32_t version = 0;
    if (!in.I32(version)) {
        plat::MessageBox(kKorvoFileTruncated);
        return false;
    }
    if (!acceptVersion(version)) {
        plat::MessageBox(versionMessage);
        return false;
    }
    return true;
}

bool Refuse(const char* message) {
    plat::MessageBox(message);
    return false;
}

// A bad count is refused, not trimmed, because counts also tell where the next block of the file
// begins.
bool CountInRange(std::int32_t n, std::int32_t max) { return n >= 0 && n <= max; }

// A stored cursor held to the points (0 without points).
std::int32_t ClampCursor(std::int32_t cursor, std::int32_t count) {
    // With 50 points a cursor of 300 becomes 49 and -1 becomes 0. The test for points is needed
    // because clamp is undefined when the upper bound, here -1, lies below the lower.
    return count > 0 ? std::clamp(cursor, 0, count - 1) : 0;
}

// A count of a record held to what the arrays and the file can carry.
std::int32_t Held(std::int32_t n, std::int32_t max) { return std::clamp(n, 0, max); }

// ---- filling and the cursor, the same for the three records

bool PushAt(float* values, std::int32_t& n, float v) {
    // The counts are public fields, so a negative one is caught here as well as a full array.
    if (n < 0 || n >= kKorvoSubPoints) return false;
    values[n++] = v;
    return true;
}

bool SetLastOf(float* values, std::int32_t count, float v) {
    // Index count - 1 exists only after a push; the upper test protects the array from a count set
    // too high elsewhere.
    if (count <= 0 || count > kKorvoSubPoints) return false;
    values[count - 1] = v;
    return true;
}

void CursorToLastOf(std::int32_t count, std::int32_t& cursor) {
    // Without points the cursor keeps its value. The min holds the index inside the arrays even if
    // count is too large.
    if (count > 0) cursor = std::min(count, kKorvoSubPoints) - 1;
}

// A message box line end is the desktop's.
void ShowInfo(std::string text) {
    // InfoText ends its lines with CR LF; removing the CR leaves the bare "\n" for the box.
    std::erase(text, '\r');
    plat::MessageBox(text);
}

// The fourth byte is a real zero, written and compared along with the letters.
constexpr char kVdxSignature[4] = {'V', 'D', 'X', 0};
constexpr char kVsdSignature[4] = {'V', 'S', 'D', 0};
constexpr char kVslSignature[4] = {'V', 'S', 'L', 0};

}  // namespace

// The step nearest below-or-at x by the windows' rule: before the first step
// 0; between the first two the nearer (a tie gives the second); further on the
// first at or above x; -1 above every step or without steps.
int KorvoFindStepCursor(const float* v, std::int32_t count, float x, std::int32_t& cursor) {
    // With steps 1, 2 and 4, x = 0.5 gives 0, 1.4 gives 0, 1.5 is the tie and gives 1, 3 gives 2,
    // and 5 gives -1 and leaves `cursor` as it was. The values must ascend, since the loop below
    // takes the first match.
    const int n = std::min<int>(count, kKorvoSubPoints);
    if (n <= 0) return -1;
    int found = -1;
    if (x < v[0]) {
        found = 0;
    } else if (n >= 2 && x < v[1]) {
        found = v[1] - x > x - v[0] ? 0 : 1;
    } else {
        // Also serves a record with a single step: x equal to v[0] gives 0, a larger x finds
        // nothing.
        for (int i = 0; i < n; ++i) {
            if (v[i] >= x) {
                found = i;
                break;
            }
        }
    }
    if (found >= 0) cursor = found;
    return found;
}

// ======================================================= DisplaceKorvoData

bool DisplaceKorvoData::PushVoltage(float volts) { return PushAt(voltage, count, volts); }
// D2 and D3 grow by their own counts, so they must be pushed once per step, in step order, for
// index i to belong to voltage[i].
bool DisplaceKorvoData::PushD2(float pct) { return PushAt(d2Pct, d2Count, pct); }
bool DisplaceKorvoData::PushD3(float pct) { return PushAt(d3Pct, d3Count, pct); }
// This and the next three write to the step that PushVoltage added last. If one is left out for a
// step, the array keeps what it held at that index, since neither PushVoltage nor Reset clears it.
bool DisplaceKorvoData::SetLastThd(float pct) { return SetLastOf(thdPct, count, pct); }
bool DisplaceKorvoData::SetLastMd2(float pct) { return SetLastOf(md2Pct, count, pct); }
bool DisplaceKorvoData::SetLastMd3(float pct) { return SetLastOf(md3Pct, count, pct); }
bool DisplaceKorvoData::SetLastDisplacement(float mm) { return SetLastOf(displacementMm, count, mm); }

void DisplaceKorvoData::Reset() {
    // Zero counts are enough to empty the record, because files and exports read only up to them.
    // The arrays, the frequencies and the two measured flags keep their values.
    count = d2Count = d3Count = cursor = 0;
    path.SetPath("untitled.vdx");
}

void DisplaceKorvoData::CursorToLast() { CursorToLastOf(count, cursor); }
int DisplaceKorvoData::FindCursor(float volts) { return KorvoFindStepCursor(voltage, count, volts, cursor); }

bool DisplaceKorvoData::Save(const fs::path& file) {
    const std::int32_t n = Held(count, kKorvoSubPoints);
    // An empty record writes no file and shows no message; the caller gets only false.
    if (n == 0) return false;
    // Load refuses more D2 or D3 values than voltages, so both counts are cut to n before they are
    // written.
    const std::int32_t n2 = Held(d2Count, n), n3 = Held(d3Count, n);
    ByteWriter w;
    w.Signature(kVdxSignature);
    w.I32(kKorvoSubFileVersion);
    w.I32(n);
    w.I32(n2);
    w.I32(n3);
    w.F32(reserved);
    w.F32(freq1);
    w.F32(freq2);
    w.I32(displacementMeasured);
    w.I32(imdMeasured);
    // Written as it stands; Load brings it into range.
    w.I32(cursor);
    // A filler that Load reads into `unused`. Dropping it would shift all the values behind it by
    // four bytes.
    w.I32(0);
    w.Floats(voltage, n);
    w.Floats(thdPct, n);
    w.Floats(d2Pct, n2);
    w.Floats(d3Pct, n3);
    // The optional blocks carry no marks; the two flags in the header alone tell Load whether they
    // follow. With 3 voltages, 3 D2 values, 2 D3 values and both flags set, the file is 48 header
    // bytes plus 20 floats, 128 bytes in all.
    if (imdMeasured) {
        w.Floats(md2Pct, n);
        w.Floats(md3Pct, n);
    }
    if (displacementMeasured) w.Floats(displacementMm, n);
    return SaveBytes(file, w, path);
}

bool DisplaceKorvoData::Load(const fs::path& file) {
    FileReader in(file);
    // An upper bound, so lower version numbers pass too; the other two records take the exact
    // version only.
    if (!OpenChecked(in, kVdxSignature, [](std::int32_t v) { return v <= kKorvoSubFileVersion; }, kKorvoVersionTooNew))
        return false;
    // Everything is read into a copy, so a refusal at any later point leaves this record
    // untouched.
    DisplaceKorvoData t = *this;
    std::int32_t unused = 0;
    // The order must match Save field by field; && stops at the first field the file lacks.
    if (!(in.I32(t.count) && in.I32(t.d2Count) && in.I32(t.d3Count) && in.F32(t.reserved) && in.F32(t.freq1) &&
          in.F32(t.freq2) && in.I32(t.displacementMeasured) && in.I32(t.imdMeasured) && in.I32(t.cursor) &&
          in.I32(unused)))
        return Refuse(kKorvoFileTruncated);
    // count is tested first because it bounds the other two: with 10 voltages a d2Count of 11 is
    // refused. All this must precede the Floats calls, which do not know the array sizes.
    if (!CountInRange(t.count, kKorvoSubPoints) || !CountInRange(t.d2Count, t.count) ||
        !CountInRange(t.d3Count, t.count))
        return Refuse(kKorvoBadCounts);
    bool ok = in.Floats(t.voltage, t.count) && in.Floats(t.thdPct, t.count) && in.Floats(t.d2Pct, t.d2Count) &&
              in.Floats(t.d3Pct, t.d3Count);
    if (ok && t.imdMeasured) ok = in.Floats(t.md2Pct, t.count) && in.Floats(t.md3Pct, t.count);
    if (ok && t.displacementMeasured) ok = in.Floats(t.displacementMm, t.count);
    if (!ok) return Refuse(kKorvoFileTruncated);
    // Asked after all the reads, so a file that is both short and non-finite is reported as
    // truncated.
    if (!in.AllFinite()) return Refuse(kKorvoNotFinite);
    // Unlike a bad count, a bad cursor does not affect the layout, so it is corrected and the file
    // accepted.
    t.cursor = ClampCursor(t.cursor, t.count);
    t.path.SetPath(file.string());
    *this = t;
    return true;
}

std::string DisplaceKorvoData::InfoText() const {
    std::string s = "Distortion/displacement measurement:\r\n";
    s += displacementMeasured ? "Displacement: measured.\r\n" : "Displacement: not measured.\r\n";
    s += "THD, D2,D3: measured.\r\n";
    s += "Base frequency F0 = " + Fixed(freq1, 1) + "\r\n";
    if (imdMeasured) {
        s += "IMD: measured.\r\n";
        // F1 is the same field as F0 above: one sine serves the THD test and the first IMD tone.
        s += "Frequencies F1=" + Fixed(freq1, 1) + ",  F2= " + Fixed(freq2, 1) + "\r\n";
    } else {
        s += "IMD: not measured.\r\n";
    }
    return s;
}

void DisplaceKorvoData::Info() const { ShowInfo(InfoText()); }

bool DisplaceKorvoData::ExportText(const fs::path& file) const {
    const int n = Held(count, kKorvoSubPoints);
    if (n == 0) return false;
    TextOut out;
    out.Text("Distortions and loudspeaker displacement measurement\n");
    out.Text(displacementMeasured ? "Displacement: measured.\n" : "Displacement: not measured.\n");
    out.Text("THD, D2,D3 measured for sine frequency " + Fixed(freq1, 1) + " Hz\n");
    if (imdMeasured)
        out.Text("IMD measured for sine frequencies F1=" + Fixed(freq1, 1) + "Hz and F2= " + Fixed(freq2, 1) + "Hz\n");
    out.Text("\n");
    std::string head = "Voltage(V)\tTHD(%)    ";
    if (d2Count != 0) head += "\tD2(%)    \tD3(%)    ";
    if (imdMeasured) head += "\tMD2(%)   \tMD3(%)   ";
    if (displacementMeasured) head += "\tDisplacement(mm)";
    out.Text(head + "\n");
    for (int i = 0; i < n; ++i) {
        std::string row = Fixed(voltage[i]) + "\t" + Fixed(thdPct[i]);
        // D2 and D3 are limited by their own counts, so leftovers of an earlier sweep do not get
        // into the table.
        if (i < d2Count) row += "\t" + Fixed(d2Pct[i]);
        if (i < d3Count) row += "\t" + Fixed(d3Pct[i]);
        if (imdMeasured) row += "\t" + Fixed(md2Pct[i]) + "\t" + Fixed(md3Pct[i]);
        if (displacementMeasured) row += "\t" + Fixed(displacementMm[i]);
        out.Text(row + "\n");
    }
    return out.WriteTo(file, kKorvoCantCreateFile);
}

bool DisplaceKorvoData::ExportCsv(const fs::path& file) const {
    const int n = Held(count, kKorvoSubPoints);
    if (n == 0) return false;
    TextOut out;
    std::string head = "Voltage(V), THD(%)";
    if (d2Count != 0) head += ", D2(%), D3(%)";
    if (imdMeasured) head += ", MD2(%), MD3(%)";
    if (displacementMeasured) head += ", Displacement(mm)";
    // Heading and rows all pass through Csv, so the localizing rule is applied to the whole file.
    out.Csv(head + "\n");
    for (int i = 0; i < n; ++i) {
        std::string row = Fixed(voltage[i]) + ", " + Fixed(thdPct[i]);
        if (i < d2Count) row += ", " + Fixed(d2Pct[i]);
        if (i < d3Count) row += ", " + Fixed(d3Pct[i]);
        if (imdMeasured) row += ", " + Fixed(md2Pct[i]) + ", " + Fixed(md3Pct[i]);
        if (displacementMeasured) row += ", " + Fixed(displacementMm[i]);
        out.Csv(row + "\n");
    }
    return out.WriteTo(file, kKorvoCantCreateFile);
}

// ===================================================== DistortionKorvoData

bool DistortionKorvoData::PushPoint(float excitation, float response, float distortion) {
    if (count < 0 || count >= kKorvoSubPoints) return false;
    // All three values are stored before count grows, so a counted point is complete; a full
    // record is left unchanged.
    excitationV[count] = excitation;
    responseV[count] = response;
    distortionPct[count] = distortion;
    ++count;
    return true;
}

void DistortionKorvoData::Reset() {
    // Mode, frequencies, name and the overlay settings stay, so the record can be refilled under
    // the same settings.
    count = cursor = 0;
    path.SetPath("untitled.vsd");
}

void DistortionKorvoData::CursorToLast() { CursorToLastOf(count, cursor); }
int DistortionKorvoData::FindCursor(float volts) { return KorvoFindStepCursor(excitationV, count, volts, cursor); }

bool DistortionKorvoData::Save(const fs::path& file) {
    const std::int32_t n = Held(count, kKorvoSubPoints);
    if (n == 0) return false;
    ByteWriter w;
    w.Signature(kVsdSignature);
    w.I32(kKorvoSubFileVersion);
    // Here the mode precedes the count. The header takes 40 bytes and a point 12, so 10 points
    // make a file of 160 bytes.
    w.I32(mode);
    w.I32(n);
    w.F32(f0);
    w.F32(f1);
    w.F32(f2);
    w.F32(reserved);
    w.I32(cursor);
    w.I32(0);
    w.Floats(excitationV, n);
    w.Floats(responseV, n);
    w.Floats(distortionPct, n);
    return SaveBytes(file, w, path);
}

bool DistortionKorvoData::Load(const fs::path& file) {
    FileReader in(file);
    if (!OpenChecked(in, kVsdSignature, [](std::int32_t v) { return v == kKorvoSubFileVersion; }, kKorvoWrongVersion))
        return false;
    // The copy also carries over name, shown and colorIndex, which the file does not hold, so
    // loading into an overlay curve keeps them.
    DistortionKorvoData t = *this;
    std::int32_t unused = 0;
    // The mode is taken without a range check; an unknown one loads and gives an empty ModeText.
    if (!(in.I32(t.mode) && in.I32(t.count) && in.F32(t.f0) && in.F32(t.f1) && in.F32(t.f2) && in.F32(t.reserved) &&
          in.I32(t.cursor) && in.I32(unused)))
        return Refuse(kKorvoFileTruncated);
    if (!CountInRange(t.count, kKorvoSubPoints)) return Refuse(kKorvoBadCounts);
    if (!(in.Floats(t.excitationV, t.count) && in.Floats(t.responseV, t.count) &&
          in.Floats(t.distortionPct, t.count)))
        return Refuse(kKorvoFileTruncated);
    if (!in.AllFinite()) return Refuse(kKorvoNotFinite);
    t.cursor = ClampCursor(t.cursor, t.count);
    t.path.SetPath(file.string());
    *this = t;
    return true;
}

std::string DistortionKorvoData::ModeText(bool csv) const {
    switch (mode) {
        case 0: return "THD for f0=" + Fixed(f0, 1) + "Hz";
        case 1: return "DIN IMD for f1=" + Fixed(f1, 1) + "Hz and f2=" + Fixed(f2, 1) + "Hz";
        case 2: return "SMPTE IMD for f1=" + Fixed(f1, 1) + "Hz and f2=" + Fixed(f2, 1) + "Hz";
        case 3: return csv ? "CCIF IMD for 13+14kHz)" : "CCIF IMD for 13+14kHz";
        case 4: return csv ? "CCIF for 19+20kHz)" : "CCIF for 19+20kHz";
        default: return {};
    }
}

std::string DistortionKorvoData::InfoText() const {
    return "Distortion measured:\r\n" + ModeText() + " (%)\r\n";
}

void DistortionKorvoData::Info() const { ShowInfo(InfoText()); }

bool DistortionKorvoData::ExportText(const fs::path& file, bool xIsResponse) const {
    const int n = Held(count, kKorvoSubPoints);
    if (n == 0) return false;
    TextOut out;
    out.Text("Voltage sweep dependant distortions\n");
    // The choice of x changes only the heading and the first column. Rows stay in the order of the
    // points, so response values need not ascend.
    out.Text(std::string(xIsResponse ? "Response(V)\t" : "Excitation(V)\t") + ModeText() + " (%)\n");
    for (int i = 0; i < n; ++i)
        out.Text(Fixed(xIsResponse ? responseV[i] : excitationV[i]) + "\t" + Fixed(distortionPct[i]) + "\n");
    return out.WriteTo(file, kKorvoCantCreateFileBang);
}

bool DistortionKorvoData::ExportCsv(const fs::path& file, bool xIsResponse) const {
    const int n = Held(count, kKorvoSubPoints);
    if (n == 0) return false;
    TextOut out;
    out.Csv(std::string(xIsResponse ? "Response(V), " : "Excitation(V), ") + ModeText(true) + " (%)\n");
    for (int i = 0; i < n; ++i)
        out.Csv(Fixed(xIsResponse ? responseV[i] : excitationV[i]) + ", " + Fixed(distortionPct[i]) + "\n");
    return out.WriteTo(file, kKorvoCantCreateFileBang);
}

// ====================================================== LinearityKorvoData

bool LinearityKorvoData::PushPoint(float excitation, float response) {
    if (count < 0 || count >= kKorvoSubPoints) return false;
    excitationV[count] = excitation;
    responseV[count] = response;
    ++count;
    return true;
}

void LinearityKorvoData::Reset() {
    count = cursor = 0;
    path.SetPath("untitled.vsl");
}

void LinearityKorvoData::CursorToLast() { CursorToLastOf(count, cursor); }
int LinearityKorvoData::FindCursor(float volts) { return KorvoFindStepCursor(excitationV, count, volts, cursor); }

bool LinearityKorvoData::Save(const fs::path& file) {
    const std::int32_t n = Held(count, kKorvoSubPoints);
    if (n == 0) return false;
    ByteWriter w;
    w.Signature(kVslSignature);
    w.I32(kKorvoSubFileVersion);
    // The header takes 24 bytes and a point 8, so 10 points make a file of 104 bytes.
    w.I32(n);
    w.F32(frequency);
    w.I32(cursor);
    w.I32(0);
    // Excitation goes first although the class declares the response first; these calls set the
    // file order, and Load must follow it.
    w.Floats(excitationV, n);
    w.Floats(responseV, n);
    return SaveBytes(file, w, path);
}

bool LinearityKorvoData::Load(const fs::path& file) {
    FileReader in(file);
    if (!OpenChecked(in, kVslSignature, [](std::int32_t v) { return v == kKorvoSubFileVersion; }, kKorvoWrongVersion))
        return false;
    LinearityKorvoData t = *this;
    std::int32_t unused = 0;
    if (!(in.I32(t.count) && in.F32(t.frequency) && in.I32(t.cursor) && in.I32(unused)))
        return Refuse(kKorvoFileTruncated);
    if (!CountInRange(t.count, kKorvoSubPoints)) return Refuse(kKorvoBadCounts);
    if (!(in.Floats(t.excitationV, t.count) && in.Floats(t.responseV, t.count))) return Refuse(kKorvoFileTruncated);
    if (!in.AllFinite()) return Refuse(kKorvoNotFinite);
    t.cursor = ClampCursor(t.cursor, t.count);
    t.path.SetPath(file.string());
    *this = t;
    return true;
}

std::string LinearityKorvoData::InfoText() const {
    return "Linearity measured for frequency: " + Fixed(frequency, 1) + " Hz";
}

void LinearityKorvoData::Info() const { ShowInfo(InfoText()); }

bool LinearityKorvoData::ExportText(const fs::path& file) const {
    const int n = Held(count, kKorvoSubPoints);
    if (n == 0) return false;
    TextOut out;
    out.Text("Linearity test, for sine frequency " + Fixed(frequency, 1) + "Hz\n");
    out.Text("Excitation(V)\tResponse(V)\n");
    for (int i = 0; i < n; ++i) out.Text(Fixed(excitationV[i]) + "\t" + Fixed(responseV[i]) + "\n");
    return out.WriteTo(file, kKorvoCantCreateFile);
}

bool LinearityKorvoData::ExportCsv(const fs::path& file) const {
    const int n = Held(count, kKorvoSubPoints);
    if (n == 0) return false;
    TextOut out;
    out.Csv("Linearity test, for sine frequency " + Fixed(frequency, 1) + "Hz\n");
    out.Csv("Excitation(V), Response(V)\n");
    for (int i = 0; i < n; ++i) out.Csv(Fixed(excitationV[i]) + ", " + Fixed(responseV[i]) + "\n");
    return out.WriteTo(file, kKorvoCantCreateFile);
}

// ========================================================= the instances

DisplaceKorvoData& KorvoDisplaceData() {
    // Built on the first call and kept until exit, so the order in which source files initialize
    // their globals does not matter.
    static DisplaceKorvoData data;
    return data;
}

DistortionKorvoData& KorvoDistortionData() {
    static DistortionKorvoData data;
    return data;
}

LinearityKorvoData& KorvoLinearityData() {
    static LinearityKorvoData data;
    return data;
}

std::vector<std::unique_ptr<DistortionKorvoData>>& KorvoDistortionCurves() {
    // With unique_ptr elements a curve keeps its address while the vector grows; erasing an
    // element destroys its curve.
    static std::vector<std::unique_ptr<DistortionKorvoData>> curves;
    return curves;
}

std::vector<std::unique_ptr<LinearityKorvoData>>& KorvoLinearityCurves() {
    static std::vector<std::unique_ptr<LinearityKorvoData>> curves;
    return curves;
}
