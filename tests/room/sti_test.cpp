// Speech transmission index and RASTI: the combination of the matrix against
// its closed forms (uniform matrices, the weights' sums), the ratings, and
// whole reports of exponentially decaying noise against the chain over the
// MTF of an exponential decay, m(F) = [1 + (2πF·T/13.8)²]^(−½).
#include "room/sti.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "tests/room/room_test_support.h"

namespace {

// Transmission index of one modulation index, in double, as the standard writes it.
double Ti(double m) {
    // Both ends are cut off so that the ratio below stays finite: m = 1 would divide by zero and m
    // = 0 would take the logarithm of zero.
    m = std::clamp(m, 0.0001, 0.9999);
    // The ratio m/(1 − m) in dB is limited to ±15 and mapped linearly to 0..1. For m = 0.5 the
    // ratio is 1, so 0 dB gives 15/30 = 0.5; for m = 0.9 it is 9, so 9.54 dB gives 24.54/30 =
    // 0.818.
    return (std::clamp(10 * std::log10(m / (1 - m)), -15.0, 15.0) + 15) / 30;
}

// The closed form of an exponential decay with reverberation time T.
double ExpMtf(double F, double T) { return 1 / std::sqrt(1 + std::pow(2 * std::numbers::pi * F * T / 13.8, 2)); }

// m(F) as the reports sample it: the mean of bins trunc(F/df) and the next.
double SampledExpMtf(double F, double T, double df) {
    // The division is done in float, so that the truncation falls on the single-precision
    // quotient. With df = 0.1831 Hz and F = 0.63 Hz the quotient is 3.44, so bins 3 and 4 are
    // averaged.
    const int i = int(float(F) / float(df));
    return (ExpMtf(i * df, T) + ExpMtf((i + 1) * df, T)) / 2;
}

// Seeded noise whose energy falls 60 dB in T seconds.
std::vector<float> DecayingNoise(int n, int fs, double T, unsigned seed) {
    // A fixed seed makes a run repeatable, but std::normal_distribution is not specified bit for
    // bit, so another standard library may give other samples. The tests therefore compare with
    // tolerances.
    std::mt19937 rng(seed);
    std::normal_distribution<float> g(0.0f, 0.5f);
    std::vector<float> h(static_cast<std::size_t>(n));
    // The factor acts on the amplitude: at i = T·fs it is 10^−3, which is 10^−6 in energy, or 60
    // dB down.
    for (int i = 0; i < n; ++i) h[std::size_t(i)] = g(rng) * float(std::pow(10.0, -3.0 * i / (T * fs)));
    return h;
}

// In a uniform matrix the seven bands share one index t, so the male sum becomes t times (sum of
// the weights minus sum of the redundancy factors). The result equals t only if that difference is
// 1, which makes this a check of the weight tables.
TEST(StiCombine, UniformMatricesGiveTheirTransmissionIndex) {
    const struct {
        float m;
        // The last row lies at the upper cut-off: 0.9999 gives about 40 dB, which is limited to 15
        // dB and so to an index of exactly 1.
        float ti;
    } rows[] = {{0.5f, 0.5000f}, {0.9f, 0.8181f}, {0.9999f, 1.0000f}};
    for (int bands : {7, 6})
        for (const auto& r : rows) {
            CStiData d;
            d.bandCount = bands;
            // The whole matrix is filled, the 8 kHz row included, even when bandCount is 6.
            for (auto& row : d.matrix) std::fill(std::begin(row), std::end(row), r.m);
            d.Combine();
            EXPECT_NEAR(d.stiSingle, r.ti, 5e-5) << bands << " bands, m " << r.m;
            EXPECT_NEAR(d.stiMale, r.ti, 5e-5) << bands << " bands, m " << r.m;
            EXPECT_NEAR(d.stiFemale, r.ti, 5e-5) << bands << " bands, m " << r.m;
        }
    CStiData top;
    for (auto& row : top.matrix) std::fill(std::begin(row), std::end(row), 0.9999f);
    top.Combine();
    // Together with the values for 0 and 0.5 in RatingsAndAlcons this fits one exponential: 11.353
    // is the geometric mean of 170.5405 and 0.7558.
    EXPECT_NEAR(AlconsPercent(top.stiSingle), 0.7558, 5e-5);
    EXPECT_STREQ(SpeechRating(top.stiMale), "EXCELLENT");
    EXPECT_STREQ(SpeechRating(top.stiFemale), "EXCELLENT");
}

// Six bands are the seven with the 8 kHz band reading what the 4 kHz band reads.
TEST(StiCombine, SixBandsTakeTheFourKilohertzBandForTheMissingOne) {
    std::mt19937 rng(3);
    // The range stays clear of the ±15 dB limits: 0.05 and 0.95 give about −12.8 and +12.8 dB. No
    // cell is clipped, so a change in any of them would move the result.
    std::uniform_real_distribution<float> u(0.05f, 0.95f);
    CStiData six, seven;
    six.bandCount = 6;
    // One draw goes to both matrices, which keeps their first six rows identical.
    for (int b = 0; b < 6; ++b)
        for (int j = 0; j < 14; ++j) six.matrix[b][j] = seven.matrix[b][j] = u(rng);
    // Row 5 is the 4 kHz band and row 6 the 8 kHz band; only the seven-band matrix gets the copy
    // written out.
    std::copy(std::begin(six.matrix[5]), std::end(six.matrix[5]), std::begin(seven.matrix[6]));
    six.Combine();
    seven.Combine();
    EXPECT_FLOAT_EQ(six.stiSingle, seven.stiSingle);
    EXPECT_FLOAT_EQ(six.stiMale, seven.stiMale);
    EXPECT_FLOAT_EQ(six.stiFemale, seven.stiFemale);
    // And against the sums written out: MTI by band, the weights of the standard's male set.
    double mti[7];
    // A band's index is the plain mean over its 14 modulation frequencies, taken after the
    // limiting to ±15 dB and not before.
    for (int b = 0; b < 7; ++b) {
        double s = 0;
        for (int j = 0; j < 14; ++j) s += Ti(seven.matrix[b][j]);
        mti[b] = s / 14;
    }
    // The weights sum to 1.381 and the redundancy factors below to 0.381, so a matrix of full
    // indices gives 1.
    const double alpha[7] = {0.085, 0.127, 0.230, 0.233, 0.309, 0.224, 0.173};
    const double beta[6] = {0.085, 0.078, 0.065, 0.011, 0.047, 0.095};
    double male = 0;
    // The square root couples a band with its upper neighbour. Seven bands have six such pairs,
    // and the condition keeps beta[6] and mti[7] from being read.
    for (int b = 0; b < 7; ++b) male += alpha[b] * mti[b] - (b < 6 ? beta[b] * std::sqrt(mti[b] * mti[b + 1]) : 0.0);
    EXPECT_NEAR(seven.stiMale, male, 1e-5);
}

TEST(StiCombine, RatingsAndAlcons) {
    // The limits belong to the higher rating. The 0.45f row also depends on the type of the
    // comparison: as a float it lies just below 0.45, so a limit held in double would rate it
    // POOR.
    const struct {
        float index;
        const char* rating;
    } rows[] = {{0.0f, "BAD"},    {0.2999f, "BAD"},  {0.30f, "POOR"}, {0.4499f, "POOR"},     {0.45f, "FAIR"},
                {0.5999f, "FAIR"}, {0.60f, "GOOD"}, {0.7499f, "GOOD"}, {0.75f, "EXCELLENT"}, {1.0f, "EXCELLENT"}};
    for (const auto& r : rows) EXPECT_STREQ(SpeechRating(r.index), r.rating) << r.index;
    EXPECT_NEAR(AlconsPercent(0.0f), 170.5405, 1e-4);
    EXPECT_NEAR(AlconsPercent(0.5f), 11.353, 5e-4);
}

// Four modulation frequencies at 500 Hz and five at 2000 Hz are averaged as nine ratios in dB, not
// as two octave values of equal weight.
TEST(StiCombine, RastiFromItsSignalToNoiseRatios) {
    CRastiData d;
    std::fill(std::begin(d.m500), std::end(d.m500), 0.5f);
    std::fill(std::begin(d.m2000), std::end(d.m2000), 0.9f);
    d.Combine();
    EXPECT_NEAR(d.ti500, 0.5, 1e-6);
    EXPECT_NEAR(d.ti2000, Ti(0.9), 1e-5);
    // As the step from dB to index is linear, averaging the ratios equals averaging the indices:
    // (4·0 + 5·9.54)/9 = 5.30 dB gives 20.30/30 = 0.677, the same as (2 + 4.09)/9.
    EXPECT_NEAR(d.rasti, (4 * 0.5 + 5 * Ti(0.9)) / 9, 1e-5);
}

// Decaying noise: the male STI and RASTI against the closed-form chain.
TEST(StiOfDecay, MatchesTheExponentialClosedForm) {
    // The record lasts 5.46 s, so even at T = 2 s the noise has fallen by more than 160 dB at its
    // end, and cutting it there costs nothing.
    constexpr int fs = 48000, n = 1 << 18;
    const double df = double(float(fs) / float(n));
    const struct {
        double T, unsampled;
    } rows[] = {{0.5, 0.736}, {1.0, 0.588}, {2.0, 0.437}};
    for (const auto& r : rows) {
        double exact = 0, sampled = 0;
        // White noise with one decay time has the same expected MTF in all octave bands. The band
        // weights then cancel as in a uniform matrix, and the STI is the mean of 14 indices.
        for (float F : kStiModulation) {
            exact += Ti(ExpMtf(F, r.T)) / 14;
            sampled += Ti(SampledExpMtf(F, r.T, df)) / 14;
        }
        // This tests the reference itself against known figures before the reference is used to
        // judge the code.
        ASSERT_NEAR(exact, r.unsampled, 5e-4) << "the closed form's own STI, T = " << r.T;
        double snr = 0;
        // 30·Ti − 15 undoes the last step of Ti and yields the limited ratio in dB, which is what
        // RASTI averages.
        for (float F : kRasti500Modulation) snr += 30 * Ti(SampledExpMtf(F, r.T, df)) - 15;
        for (float F : kRasti2000Modulation) snr += 30 * Ti(SampledExpMtf(F, r.T, df)) - 15;
        const double rasti = (snr / 9 + 15) / 30;

        const std::vector<float> h = DecayingNoise(n, fs, r.T, 11);
        const PirParams header = roomtest::Header(fs, n);
        CStiData sti;
        sti.Init(header, h.data());
        // Init decides whether the frequency resolution suffices, and the test goes on to Compute
        // only when it does.
        ASSERT_TRUE(sti.resolutionOk);
        EXPECT_EQ(sti.N, n);
        EXPECT_EQ(sti.bandCount, 7);
        sti.Compute();
        // The tolerance covers the spread of a single noise record around the expected MTF.
        EXPECT_NEAR(sti.stiMale, sampled, 0.03) << "T = " << r.T;
        EXPECT_NEAR(sti.stiFemale, sampled, 0.03) << "T = " << r.T;
        CRastiData ra;
        ra.Init(header, h.data());
        ASSERT_TRUE(ra.resolutionOk);
        ra.Compute();
        EXPECT_NEAR(ra.rasti, rasti, 0.03) << "T = " << r.T;
    }
}

// The report's lines; its last line has no line end of its own.
std::vector<std::string> ReportLines(const std::string& text) {
    // The text must have at least two characters: below that the unsigned subtraction wraps around
    // and substr throws.
    EXPECT_NE(text.substr(text.size() - 2), "\r\n");
    return roomtest::Lines(text + "\r\n");
}

TEST(StiReport, LayoutOfBothReports) {
    constexpr int fs = 48000, n = 1 << 17;
    const std::vector<float> h = DecayingNoise(n, fs, 1.0, 7);
    const PirParams header = roomtest::Header(fs, n);
    const auto sti = ReportLines(StiReportText(header, h.data()));
    const std::string d69(69, '-'), d46(46, '-');
    ASSERT_EQ(sti.size(), 23u);
    EXPECT_EQ(sti[0], "      SPEECH TRANSMISSION INDEX - MTF Matrix");
    EXPECT_EQ(sti[2], " Band     125      250      500     1000     2000     4000     8000  ");
    for (int k : {1, 3, 18, 20}) EXPECT_EQ(sti[std::size_t(k)], d69) << k;
    EXPECT_EQ(sti[4].substr(0, 6), " 0.63 ");
    EXPECT_EQ(sti[17].substr(0, 6), "12.50 ");
    EXPECT_EQ(sti[19].substr(0, 6), "OctTI ");
    // A label of 6 characters and seven columns of 9 make 69, the length of the rules.
    EXPECT_EQ(sti[19].size(), 6u + 7 * 9);
    // rfind with position 0 tests only the start of the line.
    EXPECT_EQ(sti[21].rfind("STI = ", 0), 0u);
    EXPECT_NE(sti[21].find(" (male), "), std::string::npos);
    EXPECT_NE(sti[21].find(" (female)    Rating: "), std::string::npos);
    EXPECT_EQ(sti[22].rfind("(%ALcons= ", 0), 0u);
    // The printed male index is the closed form's, to the tolerance of the noise.
    double df = double(float(fs) / float(n)), sampled = 0;
    for (float F : kStiModulation) sampled += Ti(SampledExpMtf(F, 1.0, df)) / 14;
    // "STI = " takes six characters, and the male figure stands in the seven after it.
    EXPECT_NEAR(std::stod(sti[21].substr(6, 7)), sampled, 0.03);

    const auto ra = ReportLines(RastiReportText(header, h.data()));
    ASSERT_EQ(ra.size(), 18u);
    EXPECT_EQ(ra[0], " RAPID SPEECH TRANSMISSION INDEX - MTF Matrix");
    EXPECT_EQ(ra[2], " Band        500 Hz   2000 Hz ");
    for (int k : {1, 3, 13}) EXPECT_EQ(ra[std::size_t(k)], d46) << k;
    const char* frequencies[] = {" 0.71", " 1.00", " 1.41", " 2.00", " 2.80", " 4.00", " 5.60", " 8.00", "11.20"};
    for (int k = 0; k < 9; ++k) {
        const std::string& line = ra[std::size_t(4 + k)];
        EXPECT_EQ(line.substr(0, 5), frequencies[k]);
        // The odd rows (1, 2, 4 and 8 Hz) belong to 500 Hz and end after the first column at 19
        // characters; the five even rows belong to 2000 Hz and reach 28.
        EXPECT_EQ(line.size(), k % 2 ? 5u + 7 + 7 : 5u + 16 + 7) << "the 2000 Hz column is the right one: " << line;
    }
    EXPECT_EQ(ra[14].rfind(" Octave STI ", 0), 0u);
    EXPECT_EQ(ra[15], std::string(47, '-'));
    EXPECT_EQ(ra[16].rfind(" RASTI = ", 0), 0u);
    EXPECT_NE(ra[16].find("   Rating: "), std::string::npos);
    EXPECT_EQ(ra[17].rfind("(%ALcons = ", 0), 0u);
}

TEST(StiReport, SampleRateAndResolutionRules) {
    const std::string resolution = "Error: Small Time-Bandwith product!\r\n";
    // One buffer serves the headers below, since the longest of them asks for 65,536 samples. The
    // header's rate need not match the noise, as only messages and layout are tested.
    const std::vector<float> h = DecayingNoise(1 << 17, 22050, 0.5, 5);
    // 32,768 samples at 48 kHz: df = 1.46 Hz, too coarse for both.
    const PirParams coarse = roomtest::Header(48000, 32768);
    EXPECT_EQ(StiReportText(coarse, h.data()),
              resolution + "       Enlarge sequence length or lower sampling frequency");
    EXPECT_EQ(RastiReportText(coarse, h.data()),
              resolution + "       Enlarge sequence length,\r\n       or lower sampling frequency!");
    // 11,025 Hz: no STI, RASTI computes.
    const PirParams low = roomtest::Header(11025, 1 << 15);
    // The resolution of 0.34 Hz passes here, so the refusal comes from the sampling rate alone.
    EXPECT_EQ(StiReportText(low, h.data()), "Error: Low sampling frequency!");
    EXPECT_EQ(RastiReportText(low, h.data()).rfind(" RAPID", 0), 0u);
    // 22,050 Hz and 22,560 Hz (fs/2 = 11,280 exactly): six bands, computed.
    for (int fs : {22050, 22560}) {
        // 22,560 Hz pins the limit for the 8 kHz band: a half rate of exactly 11,280 Hz still
        // gives six bands, while 48 kHz gives seven in the tests above.
        const PirParams header = roomtest::Header(fs, 1 << 16);
        CStiData d;
        d.Init(header, h.data());
        EXPECT_EQ(d.bandCount, 6) << fs;
        const auto lines = ReportLines(StiReportText(header, h.data()));
        ASSERT_EQ(lines.size(), 23u) << fs;
        EXPECT_EQ(lines[2], " Band     125      250      500     1000     2000     4000  ") << fs;
        EXPECT_EQ(lines[19].size(), 6u + 6 * 9) << fs;
    }
}

TEST(StiReport, NoSignalOrValuesThatAreNoNumbersGiveNoIndex) {
    constexpr int fs = 48000, n = 1 << 17;
    const PirParams header = roomtest::Header(fs, n);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> someNan = DecayingNoise(n, fs, 1.0, 7);
    // A single NaN within a real signal is enough to refuse the report.
    someNan[5000] = nan;
    std::vector<float> infinite(n, 0.0f);
    // An infinity does not count as signal, so among zeros it gives the same message as silence.
    infinite[300] = std::numeric_limits<float>::infinity();
    const std::string none = "Error: No signal in the impulse response!";
    const std::string notNumbers = "Error: The impulse response holds values that are not numbers!";
    const struct {
        const char* what;
        std::vector<float> h;
        std::string report;
    } cases[] = {{"zeros", std::vector<float>(n, 0.0f), none},
                 {"no numbers", std::vector<float>(n, nan), none},
                 {"an infinity in zeros", infinite, none},
                 {"one no number", someNan, notNumbers}};
    for (const auto& c : cases) {
        EXPECT_EQ(StiReportText(header, c.h.data()), c.report) << c.what;
        EXPECT_EQ(RastiReportText(header, c.h.data()), c.report) << c.what;
    }
}

}  // namespace
