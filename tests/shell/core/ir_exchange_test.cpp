/*
 * Checks the readers and writers that exchange impulse responses with other programs, on files
 * built in memory. Readers return an empty string on success and their message otherwise, and fill
 * an IrImport with samples, a rate and texts. TimImage and AsciiResponse build the inputs, Params
 * the header values for the writers. The fault tables change one property of a good input at a
 * time, which ties a message to its cause. The last test sends seeded damage through the readers
 * and checks only what must hold for any input.
 */
#include "shell/core/ir_exchange.h"
#include "shell/core/target_fr_curve.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

namespace {

// Builds a .tim image with a 14-byte header, the samples and the two texts. The announced count
// and the number of samples written are separate, so that a file can promise more than it holds.
std::vector<std::uint8_t> TimImage(float intervalMs, std::int32_t count, int samplesWritten, const std::string& text1,
                                   const std::string& text2, std::uint16_t type = 1) {
    // The fields are packed: signature at 0, type at 4, interval at 6, count at 10. The interval
    // and the count are unaligned, which is why they are copied with memcpy.
    std::vector<std::uint8_t> b(14);
    // In memory on a little-endian machine this is CD AB FF FF, the start that the three-byte
    // fault case uses.
    const std::int32_t sig = -21555;
    std::memcpy(&b[0], &sig, 4);
    std::memcpy(&b[4], &type, 2);
    std::memcpy(&b[6], &intervalMs, 4);
    std::memcpy(&b[10], &count, 4);
    for (int i = 0; i < samplesWritten; ++i) {
        const float v = float(i + 1) / 1000.0f;
        const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
        b.insert(b.end(), p, p + 4);
    }
    b.insert(b.end(), text1.begin(), text1.end());
    b.insert(b.end(), text2.begin(), text2.end());
    return b;
}

TEST(TimImport, ResponseIsPaddedAndRateRounded) {
    std::string t1 = "Woofer measurement";
    // The first text has a fixed width of 80 bytes; without the padding the second text would be
    // read as part of it.
    t1.resize(80, '\0');
    const std::string t2 = "second text";
    IrImport r;
    // The interval is in milliseconds and 1/48 has no exact float, so the rate has to be rounded
    // to come out as 48000.
    ASSERT_EQ(IrReadTim(TimImage(1.0f / 48.0f, 100, 100, t1, t2), r), "");
    ASSERT_EQ(r.samples.size(), 2048u);
    EXPECT_FLOAT_EQ(r.samples[99], 0.1f);
    for (std::size_t i = 100; i < 2048; ++i) ASSERT_EQ(r.samples[i], 0.0f);
    EXPECT_EQ(r.rateHz, 48000);
    EXPECT_EQ(r.text1, "Woofer measurement");
    EXPECT_EQ(r.text2, "second text");

    // Texts without terminators are cut at their widths; a file ending after
    // the samples has empty texts.
    ASSERT_EQ(IrReadTim(TimImage(0.01f, 64, 64, std::string(80, 'x'), std::string(70, 'y')), r), "");
    EXPECT_EQ(r.text1, std::string(80, 'x'));
    EXPECT_EQ(r.text2, std::string(60, 'y'));
    EXPECT_EQ(r.rateHz, 100000);
    ASSERT_EQ(IrReadTim(TimImage(0.01f, 64, 64, "", ""), r), "");
    EXPECT_EQ(r.text1, "");
    EXPECT_EQ(r.text2, "");
    // The result object is reused from the import before, so this also shows that old texts are
    // cleared.
    EXPECT_FALSE(r.hasText1);
}

// The messages also fix the order of the checks. The file announcing 262145 samples contains none,
// so its count must be refused before the data are read, or the message for truncated data would
// appear.
TEST(TimImport, FaultsGiveTheirMessages) {
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"signature", [] { auto b = TimImage(0.02f, 100, 100, "", ""); b[0] = 0; return b; }(), "Error: Not valid .TIM file!"},
        {"three bytes", {0xCD, 0xAB, 0xFF}, "Error: Not valid .TIM file!"},
        {"type 3", TimImage(0.02f, 100, 100, "", "", 3), "Error: .TIM file do not containa impulse response data!"},
        {"interval 0", TimImage(0.0f, 100, 100, "", ""), "Error: .TIM file do not contain valid data!"},
        {"interval NaN", TimImage(std::nanf(""), 100, 100, "", ""), "Error: .TIM file sample rate problem!"},
        {"interval negative", TimImage(-0.02f, 100, 100, "", ""), "Error: .TIM file sample rate problem!"},
        {"rate 250 kHz", TimImage(0.004f, 100, 100, "", ""), "Error: .TIM file sample rate problem!"},
        {"count 63", TimImage(0.02f, 63, 63, "", ""), "Error: .TIM file has to contain at least 64 samples!"},
        {"count negative", TimImage(0.02f, -5, 0, "", ""), "Error: .TIM file has to contain at least 64 samples!"},
        {"count 262145", TimImage(0.02f, 262145, 0, "", ""), "Error: Unaceptable number of samples in .TIM file!"},
        {"truncated", TimImage(0.02f, 100, 99, "", ""), "Bad data read from .tim file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IrImport r;
        // A rate that no file here yields shows that a refused import leaves the result alone.
        r.rateHz = 7;
        EXPECT_EQ(IrReadTim(c.bytes, r), c.message);
        EXPECT_EQ(r.rateHz, 7);
    }
}

// Steps of 0.1 ms make 10 kHz, and six decimals hold them exactly. The amplitudes run through -3
// to 3, so line i can be checked as i % 7 - 3.
std::string AsciiResponse(double t0, int lines) {
    std::string t = "Time (s)  Amplitude\r\n";
    for (int i = 0; i < lines; ++i) t += std::to_string(t0 + i * 0.0001) + "\t" + std::to_string(i % 7 - 3) + "\r\n";
    return t;
}

TEST(AsciiImport, RateFromTheTimeSpan) {
    // The start at 0.5 s shows that the rate comes from the difference of times and not from the
    // last time. 500 lines have 499 intervals over 0.0499 s, which gives 10000; dividing 500 by
    // the span would give 10020.
    for (double t0 : {0.0, 0.5}) {
        SCOPED_TRACE(t0);
        std::istringstream in(AsciiResponse(t0, 500));
        IrImport r;
        ASSERT_EQ(IrReadAscii(in, r), "");
        EXPECT_EQ(r.rateHz, 10000);
        ASSERT_EQ(r.samples.size(), 2048u);
        EXPECT_EQ(r.samples[1], -2.0f);
        // Past the 500 lines the response is filled with zeros.
        EXPECT_EQ(r.samples[600], 0.0f);
    }
}

TEST(AsciiImport, FaultsGiveTheirMessages) {
    // After 127 letters comes a pair of numbers. A reader that cut lines into pieces of that
    // length would take the second piece for data.
    const std::string longHeader = std::string(127, 'h') + "5 5 this is still the header" + std::string(144, 'h');
    const struct {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"one line", "0 1\n", "Error reading ASCII file - sample rate out of range!"},
        {"no data", "just words\n", "Error reading ASCII file - sample rate out of range!"},
        {"equal times", "0.5 1\n0.5 2\n", "Error reading ASCII file - sample rate out of range!"},
        {"falling times", "0.5 1\n0.4 2\n", "Error reading ASCII file - sample rate out of range!"},
        {"rate too low", "0 1\n0.01 2\n", "Error reading ASCII file - sample rate out of range!"},
        {"NaN amplitude", "head\n0 1\n0.0001 nan\n", "Lexical error in line 3!"},
        {"inf amplitude", "0 1\n0.0001 inf\n", "Lexical error in line 2!"},
        {"huge time", "0 1\n1e999 2\n", "Lexical error in line 2!"},
        {"amplitude missing", "0 1\n0.0001\n", "Lexical error in line 2!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.text);
        IrImport r;
        EXPECT_EQ(IrReadAscii(in, r), c.message);
        EXPECT_TRUE(r.samples.empty());
    }
    // A long header line stays one header line.
    std::istringstream in(longHeader + "\n" + AsciiResponse(0.0, 100));
    IrImport r;
    EXPECT_EQ(IrReadAscii(in, r), "");
    EXPECT_EQ(r.rateHz, 10000);
}

// The sensitivity of 0.0125 V/Pa appears in the exports as 12.5 mV/Pa. The mic argument decides
// whether that line is written.
PirParams Params(int rate, int count, int mic) {
    PirParams p;
    p.sampleRate = rate;
    p.sampleRateKhz = float(rate) / 1000.0f;
    p.sampleCount = count;
    p.micUsed = mic;
    p.micSensVPa = 0.0125f;
    return p;
}

TEST(TextExports, AsciiAndCsvText) {
    const std::vector<float> s = {0.5f, -0.25f, 1.0f};
    EXPECT_EQ(IrExportAscii(Params(1000, 3, 1), s),
              "Impulse reponse\r\nNumpoints = 3\r\nSamplingRate = 1000 Hz\r\n"
              "Mic sensitivity = 12.500000 mV/Pa\r\nTime(s)       Amplitude(V)\r\n"
              "0.000000E+00   5.000000E-01\r\n1.000000E-03   -2.500000E-01\r\n2.000000E-03   1.000000E+00\r\n");
    // A decimal comma turns the field separator into a semicolon, because a comma could no longer
    // separate fields. The sample count of 2 governs the output although three samples are passed.
    EXPECT_EQ(IrExportCsv(Params(1000, 2, 1), s, ','),
              "Numpoints;  2\r\nSamplingRate(Hz); 1000\r\nMic-sensitivity(mV/Pa); 12,500000\r\n"
              "Time(s); Amplitude(V)\r\n0,000000E+00; 5,000000E-01\r\n1,000000E-03; -2,500000E-01\r\n");
    EXPECT_EQ(IrExportCsv(Params(1000, 1, 0), s, '.'),
              "Numpoints,  1\r\nSamplingRate(Hz), 1000\r\nTime(s), Amplitude(V)\r\n0.000000E+00, 5.000000E-01\r\n");
}

TEST(TextExports, NormalisedAsciiRoundTrip) {
    // 3,000 samples exceed the minimum of 2,048, so the import adds no padding and the lengths can
    // be compared.
    std::vector<float> s(3000);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = float(std::sin(0.01 * double(i)) * 0.3);
    std::string text;
    ASSERT_TRUE(IrExportNormalisedAscii(Params(48000, 3000, 0), s, text));
    std::istringstream in(text);
    IrImport r;
    ASSERT_EQ(IrReadNormalisedAscii(in, r), "");
    EXPECT_EQ(r.rateHz, 48000);
    ASSERT_EQ(r.samples.size(), 3000u);
    float largest = 0.0f;
    for (float v : s) largest = std::max(largest, std::fabs(v));
    // The export divides by the largest magnitude, so the original level is lost and the
    // comparison has to scale in the same way.
    for (std::size_t i = 0; i < s.size(); ++i) ASSERT_NEAR(r.samples[i], s[i] / largest, 1e-6f);
    EXPECT_TRUE(r.hasText1);
    EXPECT_EQ(r.text1, " SORV Exported impulse response (normalized to max=1)");

    std::vector<float> zeros(100, 0.0f);
    // A silent record has no maximum to divide by, so the export refuses it.
    EXPECT_FALSE(IrExportNormalisedAscii(Params(48000, 100, 0), zeros, text));
}

// The format is a leading 0, the interval in milliseconds, the count and then the points, a line
// each. An interval of 0.001 means 1 MHz and is refused. Too few points have a message of their
// own, unlike a point that is no number.
TEST(NormalisedAsciiImport, FaultsGiveTheirMessages) {
    const struct {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"not zero", "1\n0.02\n3\n1\n2\n3\n", "This is not normalised ASCII IR file. Must start with char 0!"},
        {"words", "hello\n", "This is not normalised ASCII IR file. Must start with char 0!"},
        {"interval NaN", "0\nnan\n3\n1\n2\n3\n", "Error reading normalised ASCII IR file"},
        {"interval 0", "0\n0\n3\n1\n2\n3\n", "Error reading normalised ASCII IR file"},
        {"rate too high", "0\n0.001\n3\n1\n2\n3\n", "Error reading normalised ASCII IR file"},
        {"count 0", "0\n0.02\n0\n", "Error reading normalised ASCII IR file"},
        {"count negative", "0\n0.02\n-3\n1\n", "Error reading normalised ASCII IR file"},
        {"too few points", "0\n0.02\n4\n1\n2\n3\n", "Error: wrong number of data points!"},
        {"bad point", "0\n0.02\n3\n1\nx\n3\n", "Error reading normalised ASCII IR file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.text);
        IrImport r;
        EXPECT_EQ(IrReadNormalisedAscii(in, r), c.message);
        EXPECT_TRUE(r.samples.empty());
    }
}

// A peak of 0 means that there is nothing to export: an empty or silent record, or values above
// 1.0 in a float file. The 16-bit export accepts those, since it scales the peak to 30000.
TEST(WavExportValues, PeakRulesAndScaling) {
    const std::vector<float> s = {0.2f, -1.5f, 0.75f};
    EXPECT_EQ(IrWavExportPeak(Params(48000, 3, 0), s, true), 0.0f);  // float export above 1.0: refused
    const float peak = IrWavExportPeak(Params(48000, 3, 0), s, false);
    EXPECT_EQ(peak, 1.5f);
    EXPECT_EQ(IrWav16Value(-1.5f, peak), -29999);  // integer part of -30000 + 0.5
    EXPECT_EQ(IrWav16Value(0.75f, peak), 15000);
    EXPECT_EQ(IrWav16Value(1.5f, 1.5f), 30000);
    EXPECT_EQ(IrWav16Value(std::nanf(""), 1.5f), 0);
    const std::vector<float> withNaN = {0.5f, std::nanf(""), -0.25f};
    // NaN is passed over in the peak search and written as 0, so one bad sample does not stop the
    // export.
    EXPECT_EQ(IrWavExportPeak(Params(48000, 3, 0), withNaN, false), 0.5f);
    // The count in the header values decides, not the length of the vector.
    EXPECT_EQ(IrWavExportPeak(Params(48000, 0, 0), s, false), 0.0f);
    const std::vector<float> zeros(3, 0.0f);
    EXPECT_EQ(IrWavExportPeak(Params(48000, 3, 0), zeros, false), 0.0f);
}

// The result is the number of values read, or -1 for a line that does not begin as data, an empty
// one included. Reading stops at the first value that is not finite, so a line may yield fewer
// values than asked for.
TEST(NumberLines, ScanRules) {
    double v[3];
    EXPECT_EQ(ScanNumberLine("Freq Mag", v, 3), -1);
    EXPECT_EQ(ScanNumberLine("-5 3", v, 3), -1);  // a leading sign makes a header
    EXPECT_EQ(ScanNumberLine(" ,\t100,  -3.5e1\t 45\r", v, 3), 3);
    EXPECT_EQ(v[0], 100.0);
    EXPECT_EQ(v[1], -35.0);
    EXPECT_EQ(v[2], 45.0);
    EXPECT_EQ(ScanNumberLine(".5 nan 3", v, 3), 1);
    EXPECT_EQ(ScanNumberLine("1 2 inf", v, 3), 2);
    EXPECT_EQ(ScanNumberLine("", v, 3), -1);
}

// Seeded mutations of valid inputs through every text and .tim reader.
TEST(ImportReaders, MutatedInputsNeverBreakThem) {
    // The fixed seed makes a failure repeatable.
    std::mt19937 rng(14);
    std::string normalised;
    std::vector<float> s(80, 0.25f);
    s[3] = -1.0f;
    ASSERT_TRUE(IrExportNormalisedAscii(Params(48000, 80, 0), s, normalised));
    const std::string ascii = AsciiResponse(0.0, 80);
    const std::vector<std::uint8_t> tim = TimImage(0.02f, 80, 80, "abc", "def");
    // Characters that matter to a number parser, with the letters to form nan. The terminating
    // zero is left out below by taking one off the size.
    const char alphabet[] = "0123456789.-+eE \t\r\n,naix";
    for (int iter = 0; iter < 3000; ++iter) {
        std::string a = iter % 2 ? normalised : ascii;
        std::vector<std::uint8_t> t = tim;
        // The bound is drawn anew before each pass, which gives one to five edits.
        for (int e = 0; e < 1 + int(rng() % 5); ++e) {
            // The position may equal the size, which is valid for inserting and erasing; only
            // overwriting needs the test.
            const std::size_t at = rng() % (a.size() + 1);
            switch (rng() % 3) {
                case 0: if (at < a.size()) a[at] = alphabet[rng() % (sizeof alphabet - 1)]; break;
                case 1: a.erase(at, rng() % 20); break;
                default: a.insert(at, 1, alphabet[rng() % (sizeof alphabet - 1)]); break;
            }
            const std::size_t bt = rng() % t.size();
            // Keeping at least one byte matters: the modulo above would divide by zero on an empty
            // image.
            if (rng() % 4 == 0) t.resize(bt + 1);
            else t[bt] = std::uint8_t(rng());
        }
        IrImport r;
        // Reading uses a stream up, so each text reader gets its own.
        std::istringstream in1(a), in2(a), in3(a);
        CTargetFrCurve target;
        std::string message;
        if (target.LoadFromStream(in3, message)) {
            ASSERT_GE(target.m_freq.size(), 3u);
            ASSERT_EQ(target.m_freq.size(), target.m_phaseDeg.size());
        } else {
            ASSERT_TRUE(target.m_freq.empty() && !message.empty());
        }
        // The three readers run before the loop body does, so r is checked in the state it has
        // after the last of them.
        for (const std::string& m : {IrReadAscii(in1, r), IrReadNormalisedAscii(in2, r), IrReadTim(t, r)}) {
            if (m.empty()) {
                ASSERT_GE(r.samples.size(), 2048u);
                ASSERT_LE(r.samples.size(), std::size_t(kPirMaxSamples));
                ASSERT_GT(r.rateHz, 0);
            }
        }
    }
}

}  // namespace
