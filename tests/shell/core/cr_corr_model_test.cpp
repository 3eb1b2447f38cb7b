// The input cross-correlation without a window: the delay estimate of seeded
// noise delayed circularly by a known lag, the normalised values against a
// direct circular correlation in double, the refusals and the low-correlation
// rules, the navigation's zoom ladder and limits, the key table, the texts
// and the text export read back in the C locale.
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/numbers.h"
#include "shell/core/cr_corr_model.h"

namespace {

// Drives CrCorrModel through its public calls and fields. Compute takes the index of the analysed
// channel, both blocks, the length and the sampling rate; the other block serves as the reference.
// It fills the normalised curve r, the peak and the delay. Zoom, scroll, gain and key calls then
// change only how that curve is viewed, and the label, read-out and export calls turn the same
// state into text. SetPlotSize comes before Compute wherever pixels matter, because Compute fits
// the whole record to the plot width.
constexpr int kN = 4096;
constexpr int kFs = 48000;
constexpr int kLag = 48;

// The same seed gives the same block on each run of one build, so two calls with different seeds
// stand for unrelated signals and a repeated seed for the same one.
std::vector<float> Noise(unsigned seed, int n = kN) {
    std::mt19937 gen(seed);
    std::normal_distribution<float> d(0.0f, 0.25f);
    std::vector<float> v(std::size_t(n), 0.0f);
    for (float& x : v) x = d(gen);
    return v;
}

// x delayed circularly by `lag` samples, times `gain`.
std::vector<float> Delayed(const std::vector<float>& x, int lag, float gain = 1.0f) {
    const int n = int(x.size());
    std::vector<float> y(x.size());
    // The remainder of a negative number is negative in C++, hence the second wrap: with n = 4096
    // and lag 48, i = 0 gives -48, then 4048, which is the sample 48 places before the start of
    // the circle. A negative lag works as well.
    for (int i = 0; i < n; ++i) y[std::size_t(i)] = gain * x[std::size_t(((i - lag) % n + n) % n)];
    return y;
}

// The analysed channel lags the reference by kLag, whichever channel it is;
// swapped, it leads; inverted, the peak is −1 at the same lag.
TEST(CrCorrModel, DelayOfTheAnalysedChannelAgainstTheReference) {
    const std::vector<float> ref = Noise(7);
    const std::vector<float> late = Delayed(ref, kLag), inverted = Delayed(ref, kLag, -1.0f);
    struct Case {
        const char* name;
        int channel;
        const std::vector<float>* left;
        const std::vector<float>* right;
        int samples;
        float peakSign;
    };
    const Case cases[] = {
        {"left analysed, right reference", 0, &late, &ref, kLag, 1.0f},
        {"right analysed, left reference", 1, &ref, &late, kLag, 1.0f},
        {"channels swapped", 0, &ref, &late, -kLag, 1.0f},
        {"measured channel inverted", 0, &inverted, &ref, kLag, -1.0f},
        {"identical blocks", 0, &ref, &ref, 0, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the same few vectors through pointers, so a Compute that worked in place
        // would also spoil the cases after it.
        const std::vector<float> keepLeft = *c.left, keepRight = *c.right;
        CrCorrModel m;
        ASSERT_TRUE(m.Compute(c.channel, c.left->data(), c.right->data(), kN, kFs));
        EXPECT_EQ(*c.left, keepLeft) << "the blocks are not changed";
        EXPECT_EQ(*c.right, keepRight);
        EXPECT_EQ(m.delaySamples, c.samples);
        // Lag 0 sits in the middle of r: a delay of 48 puts the peak at 2048 + 48 = 2096, and the
        // swapped channels put it at 2000.
        EXPECT_EQ(m.peakIndex, kN / 2 + c.samples);
        EXPECT_FLOAT_EQ(m.delayMs, c.samples / 48.0f);
        // Exact equality holds because r is divided by the magnitude of its own peak, which leaves
        // 1 or -1 there.
        EXPECT_EQ(m.r[std::size_t(m.peakIndex)], c.peakSign);
        EXPECT_GT(m.peakValue, 0.0f) << "the magnitude; the sign stays in r";
        EXPECT_EQ(m.valid, 1);
    }
    CrCorrModel m;
    ASSERT_TRUE(m.Compute(0, late.data(), ref.data(), kN, kFs));
    EXPECT_EQ(m.DelayText(), "Est. delay: 48 samples (1.00 ms)");
    EXPECT_EQ(m.DelayEditText(), "1.000");
    ASSERT_TRUE(m.Compute(0, ref.data(), late.data(), kN, kFs));
    EXPECT_EQ(m.DelayText(), "Est. delay: -48 samples (-1.00 ms)");
}

// Every normalised value against Σ a[j]·b[(j + m) mod n] computed directly in
// double (a the reference), rotated so that index n/2 is lag 0.
TEST(CrCorrModel, NormalisedValuesMatchADirectCircularCorrelation) {
    const std::vector<float> ref = Noise(11), meas = Noise(12);
    std::vector<float> left = meas;
    // Mixes in the reference at half level and 100 samples late, so the peak has a known place
    // while the unrelated noise fills the other lags with values worth comparing. Adding kN keeps
    // the index from going negative for i below 100.
    for (int i = 0; i < kN; ++i) left[std::size_t(i)] += 0.5f * ref[std::size_t((i + kN - 100) % kN)];
    CrCorrModel m;
    ASSERT_TRUE(m.Compute(0, left.data(), ref.data(), kN, kFs));
    std::vector<double> direct(kN);
    double peak = 0;
    for (int lag = 0; lag < kN; ++lag) {
        double s = 0;
        for (int j = 0; j < kN; ++j) s += double(ref[std::size_t(j)]) * left[std::size_t((j + lag) % kN)];
        // Lag 100 lands at index 2148. Lag 4000 wraps to 1952, 96 below the middle, since on a
        // circle of 4096 it is the same as lag -96.
        direct[std::size_t((lag + kN / 2) % kN)] = s;
        peak = std::max(peak, std::fabs(s));
    }
    EXPECT_NEAR(m.peakValue, peak, 1e-4 * peak);
    double worst = 0;
    // Dividing by the unsigned peak keeps the sign of each value, so an inverted curve would show
    // up here. As both curves stay within about 1 in magnitude, one absolute bound fits all lags.
    for (int i = 0; i < kN; ++i) worst = std::max(worst, std::fabs(m.r[std::size_t(i)] - direct[std::size_t(i)] / peak));
    EXPECT_LT(worst, 1e-5);
    EXPECT_EQ(m.delaySamples, 100);
}

// Nothing recorded correlates to the floor: an estimate of −n/2 that is not
// trusted; a large constant under the noise fails the mean rule.
TEST(CrCorrModel, LowCorrelationIsNotValid) {
    const std::vector<float> zeros(kN, 0.0f);
    CrCorrModel m;
    // Compute still returns true for silence: the return value tells whether the input could be
    // used, while valid tells whether the delay can be trusted.
    ASSERT_TRUE(m.Compute(0, zeros.data(), zeros.data(), kN, kFs));
    EXPECT_EQ(m.peakValue, 1e-20f);
    EXPECT_EQ(m.delaySamples, -kN / 2);
    EXPECT_EQ(m.valid, 0);
    EXPECT_EQ(m.DelayText(), "Error:Low cross-correlation");

    std::vector<float> ref = Noise(3), meas = Delayed(ref, kLag);
    // The offset adds 4096 x 16 = 65536 to the sum at each lag, against a noise peak of about 4096
    // x 0.0625 = 256. The normalised curve is therefore close to 1 everywhere, and its peak says
    // little about the delay.
    for (float& v : ref) v += 4.0f;
    for (float& v : meas) v += 4.0f;
    ASSERT_TRUE(m.Compute(0, meas.data(), ref.data(), kN, kFs));
    EXPECT_GT(m.peakValue, 1.0f);
    EXPECT_EQ(m.valid, 0) << "the mean of the normalised correlation is above 0.1";
    EXPECT_EQ(m.DelayText(), "Error:Low cross-correlation");
}

TEST(CrCorrModel, RefusesLengthsAndRatesItCannotUse) {
    // Holds as many samples as the longest length tried below, so even a length wrongly accepted
    // would be read within bounds.
    const std::vector<float> big(262144, 0.5f);
    CrCorrModel m;
    ASSERT_TRUE(m.Compute(0, big.data(), big.data(), 4, kFs)) << "the shortest block";
    const std::vector<float> kept = m.r;
    // In turn: empty, a power of two below the minimum of 4, not a power of two, too long, then a
    // zero and a negative rate. Each refusal has to leave the result of the last good call in
    // place.
    for (auto [n, fs] : {std::pair{0, kFs}, {2, kFs}, {3000, kFs}, {262144, kFs}, {kN, 0}, {kN, -1}}) {
        EXPECT_FALSE(m.Compute(0, big.data(), big.data(), n, fs)) << n << " at " << fs;
        EXPECT_EQ(m.n, 4);
        EXPECT_EQ(m.r, kept);
    }
    EXPECT_FALSE(m.Compute(0, nullptr, big.data(), kN, kFs));
    EXPECT_TRUE(m.Compute(1, big.data(), big.data(), 131072, kFs));
}

// The zoom ladder and its limits on a plot of 200 × 384 pixels over 4096 samples.
TEST(CrCorrModel, NavigationLadderAndLimits) {
    const std::vector<float> ref = Noise(5);
    CrCorrModel m;
    m.SetPlotSize(200, 384);
    ASSERT_TRUE(m.Compute(0, ref.data(), ref.data(), kN, kFs));
    // Integer division: 4096 / 200 gives 20 samples per pixel, which is also the furthest the view
    // can zoom out.
    EXPECT_EQ(m.samplesPerPixel, kN / 200) << "the whole record after computing";
    EXPECT_EQ(m.pixelsPerSample, 1);

    struct Step {
        const char* name;
        int spp, pps;
        void (CrCorrModel::*op)();
        int wantSpp, wantPps;
    };
    // Zooming in goes to the next lower power of two in samples per pixel, then doubles the pixels
    // per sample up to 8. Zooming out runs the other way, but is capped at n / W, so 16 goes to 20
    // and not to 32.
    const Step steps[] = {
        {"zoom in from 13", 13, 1, &CrCorrModel::ZoomIn, 8, 1},
        {"zoom in from 16", 16, 1, &CrCorrModel::ZoomIn, 8, 1},
        {"zoom in from 2", 2, 1, &CrCorrModel::ZoomIn, 1, 1},
        {"zoom in from 1:1", 1, 1, &CrCorrModel::ZoomIn, 1, 2},
        {"zoom in from 4:1", 1, 4, &CrCorrModel::ZoomIn, 1, 8},
        {"zoom in at 8:1 does nothing", 1, 8, &CrCorrModel::ZoomIn, 1, 8},
        {"zoom out from 13", 13, 1, &CrCorrModel::ZoomOut, 16, 1},
        {"zoom out from 16 stops at n / W", 16, 1, &CrCorrModel::ZoomOut, 20, 1},
        {"zoom out at n / W does nothing", 20, 1, &CrCorrModel::ZoomOut, 20, 1},
        {"zoom out from 8:1", 1, 8, &CrCorrModel::ZoomOut, 1, 4},
        {"show all", 2, 4, &CrCorrModel::ShowAll, 20, 1},
        {"to the marker without one, zoomed out", 4, 1, &CrCorrModel::ZoomToMarker, 1, 1},
        {"to the marker without one, at 1:1", 1, 1, &CrCorrModel::ZoomToMarker, 1, 8},
    };
    for (const Step& s : steps) {
        // Both scales are set by hand so that each row stands alone, whatever the row before it
        // left behind; a marker of -1 means there is none.
        m.samplesPerPixel = s.spp;
        m.pixelsPerSample = s.pps;
        m.marker = -1;
        (m.*s.op)();
        EXPECT_EQ(m.samplesPerPixel, s.wantSpp) << s.name;
        EXPECT_EQ(m.pixelsPerSample, s.wantPps) << s.name;
    }

    // To the marker: the gate fills the plot.
    const struct {
        // A gate shorter than the plot is stretched: 50 samples on 200 pixels give 4 pixels per
        // sample, with 8 as the cap for very short or empty gates. A longer one gets gate / W + 1
        // samples per pixel, so 1000 samples give 6.
        int cursor, marker, spp, pps, first;
    } gates[] = {{1000, 1000, 1, 8, 1000}, {1000, 1050, 1, 4, 1000}, {1300, 1000, 2, 1, 1000},
                 {0, 1000, 6, 1, 0}, {4000, 100, 20, 1, 4096 - 4000 - 1}, {4090, 4095, 1, 8, 4095 - 25}};
    // The view starts at the earlier of cursor and marker unless it would then pass the end of the
    // record. Gate 100 to 4000 at 20 samples per pixel spans 4000 samples, so it starts at 95
    // instead of 100.
    for (const auto& g : gates) {
        // No row expects 3, so a call that changed nothing would fail in each of them.
        m.samplesPerPixel = 3;
        m.pixelsPerSample = 1;
        m.cursor = g.cursor;
        m.marker = g.marker;
        m.ZoomToMarker();
        EXPECT_EQ(m.samplesPerPixel, g.spp) << g.cursor << "–" << g.marker;
        EXPECT_EQ(m.pixelsPerSample, g.pps) << g.cursor << "–" << g.marker;
        EXPECT_EQ(m.first, g.first) << g.cursor << "–" << g.marker;
    }

    // Scrolling stays inside the record; a step is spp samples.
    m.ShowAll();
    m.samplesPerPixel = 4;
    m.Scroll(-3);
    EXPECT_EQ(m.first, 0) << "nothing before the start";
    m.Scroll(3);
    EXPECT_EQ(m.first, 12);
    m.Scroll(10000);
    // The last start is n - 1 - W x spp, here 4095 - 200 x 4 = 3295.
    EXPECT_EQ(m.first, kN - 1 - 800);
    m.Scroll(1);
    EXPECT_EQ(m.first, kN - 1 - 800) << "the view already reaches the end";
    m.Scroll(0);
    EXPECT_EQ(m.first, kN - 1 - 800);

    // Pixel to sample.
    m.first = 100;
    m.SetCursorAtPixel(10);
    // first + pixel x spp = 100 + 10 x 4. With 8 pixels per sample the pixel is divided instead:
    // 17 / 8 = 2, so the marker below goes to 102.
    EXPECT_EQ(m.cursor, 140);
    m.samplesPerPixel = 1;
    m.pixelsPerSample = 8;
    m.SetMarkerAtPixel(17);
    EXPECT_EQ(m.marker, 102);
    m.SetCursorAtPixel(201);
    EXPECT_EQ(m.cursor, 140) << "outside the plot";
    m.SetCursorAtPixel(-1);
    EXPECT_EQ(m.cursor, 140);

    // Gain between 1 and 512; the offset within 32767 − H.
    m.GainMin();
    m.GainDown();
    EXPECT_EQ(m.yDivisor, 512);
    // Nine halvings take the divisor from 512 to 1; the other three must leave it there. A smaller
    // divisor means a taller trace.
    for (int i = 0; i < 12; ++i) m.GainUp();
    EXPECT_EQ(m.yDivisor, 1);
    m.GainDown();
    EXPECT_EQ(m.yDivisor, 2);
    m.GainMax();
    EXPECT_EQ(m.yDivisor, 1);
    m.ShiftY(32767 - 384);
    EXPECT_EQ(m.yOffset, 32767 - 384);
    // A shift that would pass the limit is dropped whole.
    m.ShiftY(1);
    EXPECT_EQ(m.yOffset, 32767 - 384) << "past the limit: unchanged";
    m.ShiftY(-2 * (32767 - 384));
    EXPECT_EQ(m.yOffset, 384 - 32767);
    m.ShiftY(-1);
    EXPECT_EQ(m.yOffset, 384 - 32767);

    // A plot of no width: nothing to fit, nothing divided.
    m.SetPlotSize(0, 384);
    EXPECT_FALSE(m.FitToPlot());
    m.ShowAll();
    m.ZoomOut();
    m.ZoomToMarker();
    EXPECT_EQ(m.samplesPerPixel, 1);
}

TEST(CrCorrModel, KeyTable) {
    const std::vector<float> ref = Noise(5);
    CrCorrModel m;
    m.SetPlotSize(200, 384);
    ASSERT_TRUE(m.Compute(0, ref.data(), ref.data(), kN, kFs));
    m.samplesPerPixel = 4;
    // Ctrl turns the cursor keys Home, Insert and Delete on to the marker, and makes the arrows
    // take larger or different steps.
    auto key = [&](NavKey k, bool ctrl = false, bool shift = false) {
        NavModifiers mods;
        mods.ctrl = ctrl;
        mods.rightShift = shift;
        return m.Key(k, mods);
    };
    EXPECT_EQ(key(NavKey::kHome), NavResult::kInvalidate);
    EXPECT_EQ(m.cursor, kN / 2) << "Home: the zero lag";
    key(NavKey::kHome, true);
    EXPECT_EQ(m.marker, kN / 2);
    key(NavKey::kDelete, true);
    EXPECT_EQ(m.marker, -1);
    key(NavKey::kInsert, true);
    EXPECT_EQ(m.marker, kN / 2);
    key(NavKey::kDelete);
    EXPECT_EQ(m.cursor, 0);

    key(NavKey::kLeft);
    EXPECT_EQ(m.first, 4) << "Left moves the trace left";
    key(NavKey::kLeft, true);
    // Ctrl+Left moves 160 samples, 40 pixels at this zoom, against one pixel for plain Left.
    EXPECT_EQ(m.first, 164);
    key(NavKey::kRight);
    EXPECT_EQ(m.first, 160);
    key(NavKey::kRight, true);
    key(NavKey::kRight, true);
    EXPECT_EQ(m.first, 0);
    m.cursor = 2;
    key(NavKey::kLeft, false, true);
    key(NavKey::kLeft, false, true);
    EXPECT_EQ(m.cursor, 1) << "Shift+Left stops at 1";
    m.cursor = kN - 3;
    key(NavKey::kRight, false, true);
    key(NavKey::kRight, false, true);
    EXPECT_EQ(m.cursor, kN - 2) << "Shift+Right stops at n − 2";

    key(NavKey::kUp);
    EXPECT_EQ(m.yDivisor, 256);
    key(NavKey::kDown);
    EXPECT_EQ(m.yDivisor, 512);
    key(NavKey::kUp, true);
    EXPECT_EQ(m.yOffset, -32) << "H / 12 pixels up";
    key(NavKey::kDown, true);
    key(NavKey::kDown, true);
    EXPECT_EQ(m.yOffset, 32);
    key(NavKey::kPageUp);
    EXPECT_EQ(m.samplesPerPixel, 2);
    key(NavKey::kPageDown);
    EXPECT_EQ(m.samplesPerPixel, 4);
    EXPECT_EQ(key(NavKey::kOther), NavResult::kDefault);
}

// At divisor 512 a value of 1 lies 64 pixels from the middle: the labels of
// the grid, the x labels at the lags they stand at, the read-outs.
TEST(CrCorrModel, GridLabelsAndReadouts) {
    const std::vector<float> ref = Noise(9), late = Delayed(ref, kLag);
    CrCorrModel m;
    m.SetPlotSize(200, 384);
    ASSERT_TRUE(m.Compute(0, late.data(), ref.data(), kN, kFs));
    // The lines lie H / 6 = 64 pixels apart, numbered from the middle outwards, below before
    // above. Rows grow downwards, so row 256 carries -1.
    const int ys[] = {192, 256, 128, 320, 64, 384, 0};
    const char* yl[] = {"0.0000", "-1.0000", "1.0000", "-2.0000", "2.0000", "-3.0000", "3.0000"};
    for (int i = 0; i <= 6; ++i) {
        EXPECT_EQ(m.YGrid(i), ys[i]) << i;
        EXPECT_EQ(m.YLabel(i), yl[i]) << i;
    }
    EXPECT_EQ(m.TraceNavigation().RowOf(1.0f, m.TraceNavigation().ScaleFactor()), -64);
    m.GainUp();
    // The divisor is now 256, so 64 pixels stand for half the value they did.
    EXPECT_EQ(m.YLabel(2), "0.5000");
    EXPECT_EQ(m.XGrid(3), 100);
    EXPECT_EQ(m.XLabel(0), "  -42.67") << "lag −2048 at 48 kHz";
    EXPECT_EQ(m.XLabel(3), "   -1.00") << "lag 100 · 20 − 2048 = −48";
    m.xInMs = false;
    EXPECT_EQ(m.XLabel(0), "-2048");
    EXPECT_EQ(m.XLabel(3), "-48");
    EXPECT_EQ(m.UnitText(), "samples");
    EXPECT_EQ(m.ZoomText(), "Zoom 1:20");

    m.cursor = kN / 2 + kLag;
    EXPECT_EQ(m.CursorText(), "Cursor: 1.000000,    1.000 ms  (48) ");
    EXPECT_EQ(m.GateText(), "");
    m.marker = kN / 2;
    EXPECT_EQ(m.GateText(), "      Gate:    1.000 ms  (48) ");
}

TEST(CrCorrModel, ExportReadsBackInTheCLocale) {
    const std::vector<float> ref = Noise(4, 64), late = Delayed(ref, 3);
    CrCorrModel m;
    ASSERT_TRUE(m.Compute(0, late.data(), ref.data(), 64, 44100));
    const auto dir = std::filesystem::temp_directory_path() / ("cr_corr_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = dir / "xcorr.txt";
    // Copied into a string because a later setlocale call may overwrite the text its pointer
    // refers to.
    const std::string keep = std::setlocale(LC_NUMERIC, nullptr);
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "de_DE.utf8");
    const bool written = m.ExportText(path);
    // The locale belongs to the whole process, so it is put back before any check can end the test
    // early.
    std::setlocale(LC_NUMERIC, keep.c_str());
    EXPECT_TRUE(german) << "the comma-decimal locale is installed on the build machines";
    ASSERT_TRUE(written);
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::vector<std::string> lines;
    std::string text = all.str();
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(lines.size(), 3u + 64u);
    EXPECT_EQ(lines[0], "Cross correlation");
    EXPECT_EQ(lines[1], "NumSamples = 64");
    EXPECT_EQ(lines[2], "SamplingRate = 44100 Hz");
    for (int i = 0; i < 64; ++i) {
        double v = 0;
        ASSERT_TRUE(plat::ParseDouble(lines[std::size_t(3 + i)], v)) << lines[std::size_t(3 + i)];
        // Six decimals in the mantissa round by at most 5e-7 of the value; the small constant
        // covers values near zero.
        EXPECT_NEAR(v, m.r[std::size_t(i)], 1e-6 * std::fabs(m.r[std::size_t(i)]) + 1e-12) << "lag " << i - 32;
    }
    // Three header lines, then 32 lines of negative lags, then lag 0.
    EXPECT_EQ(lines[3 + 32 + 3], "1.000000E+00") << "the peak at lag +3";

    const auto bad = dir / "missing" / "xcorr.txt";
    EXPECT_FALSE(m.ExportText(bad));
    EXPECT_FALSE(std::filesystem::exists(bad));
    std::filesystem::remove_all(dir);
}

}  // namespace
