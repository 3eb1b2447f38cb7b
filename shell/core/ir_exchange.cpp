/*
 * Turns impulse responses into text and 16-bit sample values, and reads them back from three file
 * formats. The exports bound their loops with ExportCount, so a parameter block that claims more
 * samples than the span holds does not lead to a read past its end. The readers parse and check
 * into local variables, return a message at the first fault, and assign out once everything has
 * passed, so a failed import leaves the caller's IrImport as it was. The text readers take lines
 * from ReadWholeLine, while IrReadTimFile loads bytes and hands them to IrReadTim.
 */
#include "shell/core/ir_exchange.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/files.h"
#include "platform/numbers.h"
#include "shell/ui/graph_helpers.h"

static_assert(std::endian::native == std::endian::little, "the .tim layout is read as held in memory");

namespace {

// "%E": six decimals, capital exponent.
std::string Exp(double v) {
    std::string s = plat::FormatExp(v, 6);
    for (char& c : s)
        if (c == 'e') c = 'E';
    return s;
}

std::string Int(int v) { return std::to_string(v); }

// Takes the smaller of the declared count and the span's size. A negative count becomes 0 before
// the cast to an unsigned type, where it would turn into a huge number. A count of 100 with a span
// of 80 gives 80.
std::size_t ExportCount(const PirParams& params, std::span<const float> samples) {
    return std::min<std::size_t>(std::size_t(std::clamp(params.sampleCount, 0, kPirMaxSamples)), samples.size());
}

double TimeOf(std::size_t i, const PirParams& params) { return double(i) / params.sampleRate; }

// Lengthens short responses with silence and leaves longer ones alone. It must run before
// ImportedParams, which takes its count from the vector's size: a file of 64 samples is then
// described as 2048.
void PadImport(std::vector<float>& samples) {
    if (samples.size() < std::size_t(kImportMinSamples)) samples.resize(kImportMinSamples, 0.0f);
}

bool IsNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == ','; }

// A whole number at the start of text (blanks skipped, sign allowed).
bool ParseLeadingInt(std::string_view text, int& value) {
    std::size_t i = text.find_first_not_of(" \t\r");
    if (i == std::string_view::npos) return false;
    // from_chars accepts a minus sign but no plus sign, so the plus is stepped over. Text after
    // the digits is ignored.
    if (text[i] == '+') ++i;
    return std::from_chars(text.data() + i, text.data() + text.size(), value).ec == std::errc();
}

}  // namespace

PirParams ImportedParams(const IrImport& imported, std::int32_t contentKind, std::int32_t excitation) {
    PirParams p;
    p.sampleRateKhz = imported.rateKhz;
    p.sampleRate = imported.rateHz;
    p.sampleCount = std::int32_t(imported.samples.size());
    p.micUsed = 0;
    p.micSensVPa = 1.0f;
    p.contentKind = contentKind;
    p.measured = 0;
    p.averages = 1;
    p.filterDualIr = 0;
    p.excitation = excitation;
    p.w10 = p.w11 = 1.0f;
    p.w12 = p.w13 = p.w14 = 0;
    return p;
}

// ---- Exports ----------------------------------------------------------------

std::string IrExportAscii(const PirParams& params, std::span<const float> samples) {
    std::string t = "Impulse reponse\r\n";
    t += "Numpoints = " + Int(params.sampleCount) + "\r\nSamplingRate = " + Int(params.sampleRate) + " Hz\r\n";
    if (params.micUsed == 1) t += "Mic sensitivity = " + plat::FormatFixed(params.micSensVPa * 1000.0, 6) + " mV/Pa\r\n";
    t += "Time(s)       Amplitude(V)\r\n";
    const std::size_t n = ExportCount(params, samples);
    for (std::size_t i = 0; i < n; ++i) t += Exp(TimeOf(i, params)) + "   " + Exp(samples[i]) + "\r\n";
    return t;
}

std::string IrExportCsv(const PirParams& params, std::span<const float> samples, int separatorChar) {
    std::string t;
    auto line = [&](std::string s) {
        CsvLocalizeNumber(s, separatorChar);
        t += s;
        t += "\r\n";
    };
    line("Numpoints,  " + Int(params.sampleCount));
    line("SamplingRate(Hz), " + Int(params.sampleRate));
    if (params.micUsed == 1) line("Mic-sensitivity(mV/Pa), " + plat::FormatFixed(params.micSensVPa * 1000.0, 6));
    line("Time(s), Amplitude(V)");
    const std::size_t n = ExportCount(params, samples);
    for (std::size_t i = 0; i < n; ++i) line(Exp(TimeOf(i, params)) + ", " + Exp(samples[i]));
    return t;
}

bool IrExportNormalisedAscii(const PirParams& params, std::span<const float> samples, std::string& text) {
    const std::size_t n = ExportCount(params, samples);
    float peak = 0.0f;
    // When a sample is NaN the comparison inside std::max is false and the running peak stays, so
    // NaN does not count towards the peak. An infinite sample makes the peak infinite and is
    // caught by the test after the loop.
    for (std::size_t i = 0; i < n; ++i) peak = std::max(peak, std::fabs(samples[i]));
    if (!(peak > 0.0f) || !std::isfinite(peak) || params.sampleRate <= 0) return false;
    // The second line is the sample interval in milliseconds: 48000 Hz gives 0.020833.
    // IrReadNormalisedAscii expects these lines in this order.
    text = " 0\r\n " + plat::FormatFixed(1000.0 / params.sampleRate, 6) + "\r\n " + Int(int(n)) + "\r\n";
    for (std::size_t i = 0; i < n; ++i) text += " " + Exp(samples[i] / peak) + "\r\n";
    text += " SORV Exported impulse response (normalized to max=1)";
    return true;
}

float IrWavExportPeak(const PirParams& params, std::span<const float> samples, bool floatFormat) {
    if (params.sampleCount <= 0) return 0.0f;
    const std::size_t n = ExportCount(params, samples);
    float peak = 0.0f;
    for (std::size_t i = 0; i < n; ++i) peak = std::max(peak, std::fabs(samples[i]));
    // A peak above 1.0 matters just for the float format, because IrWav16Value divides by the peak
    // and so fits a louder response into range.
    if (!std::isfinite(peak) || (floatFormat && peak > 1.0f)) return 0.0f;
    return peak;
}

int IrWav16Value(float x, float peak) {
    // Adding 0.5 and then truncating rounds positive values to nearest: x equal to peak gives
    // 30000.5, stored as 30000. A zero sample with a zero peak divides to NaN and comes out as 0
    // below.
    const double v = double(x) * 30000.0 / peak + 0.5;
    if (!std::isfinite(v)) return 0;  // a not-a-number sample is written as silence
    return int(std::clamp(std::trunc(v), -32768.0, 32767.0));
}

// ---- Lines of numbers --------------------------------------------------------

bool ReadWholeLine(std::istream& in, std::string& line) {
    line.clear();
    std::streambuf* buf = in.rdbuf();
    if (!buf) return false;
    bool any = false;
    for (;;) {
        const int c = buf->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            // A last line without a newline still counts as a line; only an end of stream with
            // nothing read before it gives false.
            return any;
        }
        any = true;
        if (c == '\n') return true;
        // Characters over the limit are still consumed, so the next call starts at the next line
        // and not in the middle of this one.
        if (line.size() < kMaxLineChars) line.push_back(char(c));
    }
}

bool ParseLeadingNumber(std::string_view text, double& value) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    bool negative = false;
    // The sign is handled here because from_chars takes no leading plus. The digit test that
    // follows then refuses "inf", "nan" and a second sign, which from_chars might otherwise
    // accept. value is written on success only.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Only a decimal number: a digit or a point followed by a digit.
    if (i >= text.size()) return false;
    const char c = text[i];
    const bool digit = c >= '0' && c <= '9';
    // ".5" passes and a lone "." fails.
    const bool point = c == '.' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9';
    if (!digit && !point) return false;
    double v = 0.0;
    const auto r = std::from_chars(text.data() + i, text.data() + text.size(), v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) return false;
    if (r.ec != std::errc() || !std::isfinite(v)) return false;
    value = negative ? -v : v;
    return true;
}

int ScanNumberLine(const std::string& line, double* values, int maxValues) {
    std::size_t i = 0;
    while (i < line.size() && IsSeparator(line[i])) ++i;
    // A minus sign is not accepted as the first character, so a line starting with a negative
    // number counts as a header, not as data.
    if (i >= line.size() || !((line[i] >= '0' && line[i] <= '9') || line[i] == '.')) return -1;
    int n = 0;
    while (n < maxValues) {
        // With "0.5   -1.25E-02" the first pass reads 0.5, skips its three characters and the
        // three blanks, and the second reads -0.0125 at index 6. Once the line is used up, i
        // equals its size, the view is empty and the parse fails, which ends the loop.
        if (!ParseLeadingNumber(std::string_view(line).substr(i), values[n])) break;
        ++n;
        while (i < line.size() && IsNumberChar(line[i])) ++i;
        while (i < line.size() && IsSeparator(line[i])) ++i;
    }
    return n;
}

// ---- .tim --------------------------------------------------------------------

namespace {

// The header is a 4-byte signature, a 2-byte type, a 4-byte float interval and a 4-byte count, so
// the samples start at byte 14.
constexpr std::size_t kTimHeadBytes = 14;
constexpr std::size_t kTimText1 = 80, kTimText2 = 60;

// A text field of at most `width` bytes, cut at its first zero byte and at the
// end of the file.
std::string TextField(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t width) {
    if (offset >= bytes.size()) return {};
    // The subtraction can't wrap because the offset was checked against the size. strnlen then
    // stops at n, so a field that fills its width needs no terminating zero.
    const std::size_t n = std::min(width, bytes.size() - offset);
    const char* p = reinterpret_cast<const char*>(bytes.data() + offset);
    return std::string(p, strnlen(p, n));
}

}  // namespace

std::string IrReadTim(std::span<const std::uint8_t> bytes, IrImport& out) {
    if (bytes.size() < 4) return "Error: Not valid .TIM file!";
    std::int32_t signature;
    std::memcpy(&signature, bytes.data(), 4);
    if (signature != -21555) return "Error: Not valid .TIM file!";
    std::uint16_t type = 0;
    // A file of 4 or 5 bytes with the right signature leaves type at 0 and gets the message for a
    // wrong type.
    if (bytes.size() >= 6) std::memcpy(&type, bytes.data() + 4, 2);
    if (type != 1 && type != 2) return "Error: .TIM file do not containa impulse response data!";
    if (bytes.size() < kTimHeadBytes) return "Error: .TIM file do not contain valid data!";
    float intervalMs;
    std::memcpy(&intervalMs, bytes.data() + 6, 4);
    if (intervalMs == 0.0f) return "Error: .TIM file do not contain valid data!";
    const float rateKhz = 1.0f / intervalMs;
    // The negated form also refuses a NaN rate, for which both comparisons are false.
    if (!(rateKhz >= 1.0f && rateKhz <= 200.0f)) return "Error: .TIM file sample rate problem!";
    std::int32_t count;
    std::memcpy(&count, bytes.data() + 10, 4);
    if (count < 64) return "Error: .TIM file has to contain at least 64 samples!";
    if (count > kPirMaxSamples) return "Error: Unaceptable number of samples in .TIM file!";
    const std::size_t sampleBytes = std::size_t(count) * 4;
    // The count was limited before it was multiplied, and the size is known to be at least 14
    // here, so neither the product nor the subtraction can wrap.
    if (bytes.size() - kTimHeadBytes < sampleBytes) return "Bad data read from .tim file";

    std::vector<float> samples(static_cast<std::size_t>(count));
    std::memcpy(samples.data(), bytes.data() + kTimHeadBytes, sampleBytes);
    // The samples are raw bits from the file, which can encode NaN or infinity.
    if (!std::all_of(samples.begin(), samples.end(), [](float v) { return std::isfinite(v); }))
        return "Error: .TIM file do not contain valid data!";

    out = IrImport{};
    out.samples = std::move(samples);
    PadImport(out.samples);
    out.rateKhz = rateKhz;
    // Adding 0.5 rounds to whole hertz, so a rate just under 44.1 kHz in float still gives 44100.
    out.rateHz = std::int32_t(double(rateKhz) * 1000.0 + 0.5);
    // The texts are located with the file's own sample size, not with the padded vector, whose
    // length may be greater.
    out.text1 = TextField(bytes, kTimHeadBytes + sampleBytes, kTimText1);
    out.text2 = TextField(bytes, kTimHeadBytes + sampleBytes + kTimText1, kTimText2);
    out.hasText1 = !out.text1.empty();
    return {};
}

std::string IrReadTimFile(const std::filesystem::path& path, IrImport& out) {
    if (!plat::IsRegularFile(path)) return "Can't open the file";
    std::ifstream in(path, std::ios::binary);
    if (!in) return "Can't open the file";
    // What the file holds, up to the longest file the format has.
    std::error_code ec;
    const std::uintmax_t longest = kTimHeadBytes + std::size_t(kPirMaxSamples) * 4 + kTimText1 + kTimText2;
    const std::uintmax_t held = std::filesystem::file_size(path, ec);
    // If the size can't be determined, the buffer takes the longest length the format allows.
    // Either way it is cut afterwards to the bytes actually read, so IrReadTim sees no filler.
    std::vector<std::uint8_t> bytes(std::size_t(ec ? longest : std::min(held, longest)));
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    bytes.resize(std::size_t(std::max<std::streamsize>(in.gcount(), 0)));
    return IrReadTim(bytes, out);
}

// ---- Normalised ASCII ----------------------------------------------------------

std::string IrReadNormalisedAscii(std::istream& in, IrImport& out) {
    const char* kNotOurs = "This is not normalised ASCII IR file. Must start with char 0!";
    const char* kReadError = "Error reading normalised ASCII IR file";
    std::string line;
    double v = 0.0;
    int first = -1;
    if (!ReadWholeLine(in, line) || !ParseLeadingInt(line, first) || first != 0) return kNotOurs;
    if (!ReadWholeLine(in, line) || !ParseLeadingNumber(line, v)) return kReadError;
    const double rateKhz = 1.0 / v;
    // An interval of 0.020833 ms gives 48.000768 kHz, truncated to 48000 Hz. A zero interval gives
    // an infinite rate and a negative one a negative rate; the next line refuses both.
    const double rateHz = std::trunc(float(rateKhz) * 1000.0);
    if (!std::isfinite(rateKhz) || !(rateHz >= 1000.0 && rateHz <= 500000.0)) return kReadError;
    int countValue = 0;
    if (!ReadWholeLine(in, line) || !ParseLeadingInt(line, countValue) || countValue < 1) return kReadError;
    const std::size_t count = std::size_t(std::min(countValue, kPirMaxSamples));

    // Grows with the lines the file holds: the count is only the file's word.
    std::vector<float> samples;
    while (samples.size() < count) {
        if (!ReadWholeLine(in, line)) return "Error: wrong number of data points!";
        // A number that is finite as a double can overflow to infinity as a float, so it is tested
        // after the conversion.
        if (!ParseLeadingNumber(line, v) || !std::isfinite(float(v))) return kReadError;
        samples.push_back(float(v));
    }
    out = IrImport{};
    out.samples = std::move(samples);
    PadImport(out.samples);
    out.rateKhz = float(rateKhz);
    out.rateHz = std::int32_t(rateHz);
    if (ReadWholeLine(in, line)) {
        // ReadWholeLine keeps the carriage return of a CR LF ending, so it is removed from the
        // text here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.text1 = line;
        out.hasText1 = true;
    }
    return {};
}

// ---- Time-amplitude ASCII ----------------------------------------------------

std::string IrReadAscii(std::istream& in, IrImport& out) {
    std::vector<float> samples;
    std::string line;
    double firstTime = 0.0, lastTime = 0.0;
    int lineNumber = 0;
    // One sample more than the limit may be read; it takes part in the interval calculation and is
    // dropped before the result is stored.
    while (samples.size() < std::size_t(kPirMaxSamples) + 1 && ReadWholeLine(in, line)) {
        ++lineNumber;
        double v[2];
        const int n = ScanNumberLine(line, v, 2);
        // Lines that don't start with a number are skipped wherever they stand, but they still
        // count in lineNumber, so an error names the line as an editor shows it.
        if (n < 0) continue;
        if (n < 2 || !std::isfinite(v[0]) || !std::isfinite(float(v[1])))
            return "Lexical error in line " + std::to_string(lineNumber) + "!";
        if (samples.empty()) firstTime = v[0];
        lastTime = v[0];
        samples.push_back(float(v[1]));
    }
    const char* kRange = "Error reading ASCII file - sample rate out of range!";
    if (samples.size() < 2) return kRange;
    // The average interval over the whole span is used, so rounding in single time stamps hardly
    // matters. With 48001 samples from 0 to 1 s it is 1/48000 s, which gives 48 kHz.
    const double interval = (lastTime - firstTime) / double(samples.size() - 1);
    if (!std::isfinite(interval) || !(interval > 0.0)) return kRange;
    const float rateKhz = float(0.001 / interval);
    const double rateHz = std::trunc(double(rateKhz) * 1000.0);
    if (!(rateHz >= 1000.0 && rateHz <= 500000.0)) return kRange;
    if (samples.size() > std::size_t(kPirMaxSamples)) samples.resize(kPirMaxSamples);

    out = IrImport{};
    out.samples = std::move(samples);
    PadImport(out.samples);
    out.rateKhz = rateKhz;
    out.rateHz = std::int32_t(rateHz);
    return {};
}
