// Thiele-Small estimation on curves of the lumped driver model
// (driver_model.h) with the resonance on a grid point: the estimator must
// give back the parameters the curve was made from, and the mechanical ones
// from their closed forms (a closed box of Vb raises Fs and Qes by
// sqrt(1 + Vas/Vb); a mass on the cone lowers Fs by sqrt(Mms / (Mms + Madd))).
#include "tumo/tumo_tsp.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tumo/driver_model.h"

namespace {

using cd = std::complex<double>;
constexpr double kPi = std::numbers::pi;

using namespace tumotest;

// The reference driver's motional part (Fs 50, Qms 4, Qes 0.5) over an Re.
TspResults Motional(float re) {
    TspResults r{};
    r.Re = re;
    r.Fs = 50;
    r.Qms = 4;
    r.Qes = 0.5f;
    r.Qt = 4 * 0.5f / 4.5f;
    return r;
}

bool AllFinite(const TspResults& r) {
    for (float v : {r.Re, r.Le, r.R2, r.L2, r.Fs, r.Bl, r.Mms, r.Rms, r.Cms, r.Sd, r.Qt, r.Qms, r.Qes, r.Vas, r.Lp, r.ETA})
        if (!std::isfinite(v)) return false;
    return true;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(TspImpedanceAt, IsReAndTheMotionalImpedanceOfTheModel) {
    const TspResults r = Motional(6);
    for (double f : {10.0, 35.0, 49.0, 50.0, 51.0, 80.0, 1000.0}) {
        const cd z = ModelZ(Driver{}, f);
        float zr = 0, zi = 0;
        r.ImpedanceAt(float(f), zr, zi);
        EXPECT_NEAR(zr, z.real(), 1e-4 * std::abs(z)) << f;
        EXPECT_NEAR(zi, z.imag(), 1e-4 * std::abs(z)) << f;
    }
}

TEST(TspFindPeak, TakesTheLargestFallingPointWithALowPhase) {
    // The largest local maximum has 20 degrees of phase; the smaller one 5.
    TumoCurve c;
    c.count = 7;
    const float f[] = {20, 30, 40, 50, 60, 70, 80}, m[] = {6, 30, 9, 20, 8, 7, 7.5f}, ph[] = {0, 20, -10, 5, -8, 0, 3};
    for (int i = 0; i < 7; ++i) {
        c.frequency[i] = f[i];
        c.magnitude[i] = m[i];
        c.phase[i] = ph[i];
    }
    TspPeak p = TspFindPeak(c);
    EXPECT_EQ(p.index, 3);
    EXPECT_EQ(p.fs, 50.0f);
    EXPECT_EQ(p.zmax, 20.0f);
    EXPECT_EQ(p.zmin, 7.0f);
    // No falling point with a low phase: index 0, the first frequency, zmax 0.
    for (int i = 0; i < 7; ++i) c.phase[i] = 40;
    p = TspFindPeak(c);
    EXPECT_EQ(p.index, 0);
    EXPECT_EQ(p.fs, 20.0f);
    EXPECT_EQ(p.zmax, 0.0f);
}

TEST(TspModelElectrical, FreeAirCurveGivesBackFsQmsQesAndQt) {
    const TumoCurve c = ModelCurve(Driver{});
    for (TspMethod m : {TspMethod::ClosedBox, TspMethod::AddedMass}) {
        TspModel model(m, c, nullptr);
        model.SummaryText();
        EXPECT_FALSE(model.BadData());
        const TspEstimate e = model.Calculate({6, 15, 20});
        EXPECT_EQ(e.message, "");
        EXPECT_EQ(e.state, kTspElectrical);  // no inductance: the curve's top phase is not positive
        EXPECT_NEAR(e.r.Fs, 50, 50e-4);
        EXPECT_NEAR(e.r.Qms, 4, 4e-4);
        EXPECT_NEAR(e.r.Qes, 0.5, 0.5e-4);
        EXPECT_NEAR(e.r.Qt, 0.4444, 1e-4);
        EXPECT_EQ(e.r.Re, 6.0f);
        const std::string text = model.ResultText(e, {6, 15, 20});
        EXPECT_TRUE(EndsWith(text, "Qms = 4.00\r\n\r\nLoad overlay data,\r\nto calculate all parameters!\r\n")) << text;
        EXPECT_EQ(text.rfind("Thiele-Small parameters:\r\n\r\nFs  = 50.00 Hz\r\n", 0) == 0, m == TspMethod::AddedMass);
        const std::string csv = model.CsvText(e, '.');
        EXPECT_TRUE(EndsWith(csv, m == TspMethod::ClosedBox ? "Qms, 4.00, - \r\n" : "Qms, 4.00, -\r\n")) << csv;
        EXPECT_EQ(csv.rfind("Parameter, Value, Dim\r\nFs, 50.00, Hz\r\nRe, 6.00, ohms[dc]\r\nQt, 0.44, -\r\n", 0), 0u)
            << csv;
    }
}

// Both parts for a method, the curves given in either order.
void ExpectMechanical(TspMethod m, const TumoCurve& freeAir, const TumoCurve& second, float third) {
    for (bool swap : {false, true}) {
        SCOPED_TRACE(swap);
        TspModel model(m, swap ? second : freeAir, swap ? &freeAir : &second);
        const std::string summary = model.SummaryText();
        ASSERT_FALSE(model.BadData()) << summary;
        const TspEstimate e = model.Calculate({6, 15, third});
        EXPECT_EQ(e.message, "");
        ASSERT_EQ(e.state, kTspElectrical | kTspMechanical);
        EXPECT_NEAR(e.r.Fs, 50, 50e-4);
        EXPECT_NEAR(e.r.Qes, 0.5, 0.5e-4);
        EXPECT_NEAR(e.r.Sd, kSd, 1e-7);
        EXPECT_NEAR(e.r.Vas, 0.040, 0.040e-4);
        EXPECT_NEAR(e.r.Cms, 9.120e-4, 0.001e-4);
        EXPECT_NEAR(e.r.Cms, kCms, kCms * 1e-4);
        EXPECT_NEAR(e.r.Mms * 1000, 11.1098, 11.1098e-4);
        // eta0 = 4 pi^2 Fs^3 Vas / (c^3 Qes), Bl = sqrt(2 pi Fs Mms Re / Qes), Rms = 2 pi Fs Mms / Qms.
        EXPECT_NEAR(e.r.ETA, 4 * kPi * kPi * std::pow(50, 3) * 0.040 / (std::pow(345, 3) * 0.5), 0.00961396e-4);
        EXPECT_NEAR(e.r.ETA, 0.00961396, 0.00961396e-4);
        EXPECT_NEAR(e.r.Bl, 6.4717, 6.4717e-4);
        EXPECT_NEAR(e.r.Rms, 0.87256, 0.87256e-4);
        EXPECT_NEAR(e.r.Lp, 93.183, 0.001);
        const std::string text = model.ResultText(e, {6, 15, third});
        EXPECT_NE(text.find("Mms = 11.11 grams\r\nRms = 0.87"), std::string::npos) << text;
        EXPECT_NE(text.find("Vas = 40.00 liters\r\nSd= 176.71 cm^2\r\nBl  = 6.47"), std::string::npos) << text;
        EXPECT_NE(text.find("ETA = 0.96 %\r\nLp(2.83V/1m) = 93.18 dB\r\n\r\n"), std::string::npos) << text;
        EXPECT_TRUE(EndsWith(text, m == TspMethod::ClosedBox
                                       ? "Closed Box Method:\r\nBox volume = 20.00 liters\r\nDiameter= 15.00 cm\r\n"
                                       : "Added Mass Method:\r\nAdded mass = 10.00 grams\r\nDiameter= 15.00 cm\r\n"))
            << text;
        EXPECT_TRUE(EndsWith(model.CsvText(e, '.'), "ETA,  0.96, %\r\nLp(2.83V/1m), 93.18, dB\r\n"));
    }
}

TEST(TspModelMechanical, ClosedBoxGivesVasCmsMmsAndTheRest) {
    const Driver box = InBox(0.020);
    EXPECT_NEAR(box.fs, 86.6025, 1e-4);
    EXPECT_NEAR(box.qes, 0.866025, 1e-6);
    EXPECT_NEAR(box.qms, 6.9282, 1e-4);
    ExpectMechanical(TspMethod::ClosedBox, ModelCurve(Driver{}), ModelCurve(box, 60, 415), 20);
}

TEST(TspModelMechanical, AddedMassGivesMmsAndTheRest) {
    const Driver mass = WithMass(0.010);
    EXPECT_NEAR(mass.fs, 36.2728, 1e-4);
    EXPECT_NEAR(mass.qes, 0.689222, 1e-6);
    ExpectMechanical(TspMethod::AddedMass, ModelCurve(Driver{}), ModelCurve(mass, 100, 415), 10);
}

TEST(TspModelMechanical, AddedMassWithTheSecondQesLowerUsesTheSquaredFrequencyRatio) {
    Driver mass = WithMass(0.010);
    mass.qes = 0.4;  // Qes_B / Qes = 0.8
    mass.qms = 3.2;
    const TumoCurve second = ModelCurve(mass, 100);
    TspModel model(TspMethod::AddedMass, ModelCurve(Driver{}), &second);
    model.SummaryText();
    const TspEstimate e = model.Calculate({6, 15, 10});
    ASSERT_TRUE(e.state & kTspMechanical);
    const double ratio = 50 / mass.fs;
    EXPECT_NEAR(e.r.Mms, 0.010 / (ratio * ratio - 1), 1e-4 * kMms);
    EXPECT_NEAR(e.r.Mms * 1000, 11.1098, 11.1098e-4);
}

// The least squares of Y = Le w + wc X / w by Householder QR (long double),
// an algorithm of its own beside the estimator's normal equations.
void LeastSquares2(const std::vector<long double>& a, const std::vector<long double>& b,
                   std::vector<long double> y, long double& x0, long double& x1) {
    std::vector<std::vector<long double>> cols{a, b};
    const std::size_t n = a.size();
    for (std::size_t j = 0; j < 2; ++j) {
        long double norm = 0;
        for (std::size_t i = j; i < n; ++i) norm += cols[j][i] * cols[j][i];
        norm = std::sqrt(norm);
        const long double alpha = cols[j][j] > 0 ? -norm : norm;
        std::vector<long double> v(n, 0);
        for (std::size_t i = j; i < n; ++i) v[i] = cols[j][i];
        v[j] -= alpha;
        long double vv = 0;
        for (std::size_t i = j; i < n; ++i) vv += v[i] * v[i];
        auto reflect = [&](std::vector<long double>& x) {
            long double d = 0;
            for (std::size_t i = j; i < n; ++i) d += v[i] * x[i];
            for (std::size_t i = j; i < n; ++i) x[i] -= 2 * d / vv * v[i];
        };
        for (std::size_t k = j; k < 2; ++k) reflect(cols[k]);
        reflect(y);
    }
    x1 = y[1] / cols[1][1];
    x0 = (y[0] - cols[1][0] * x1) / cols[0][0];
}

TEST(TspVoiceCoilFit, RecoversLeR2AndL2WithTheExactMotionalPart) {
    Driver d;
    d.le = 0.3e-3;
    d.r2 = 3;
    d.l2 = 0.5e-3;
    // The motional part without the voice coil, so the residual is the voice coil alone.
    const TspResults r = Motional(6);
    for (TspMethod m : {TspMethod::ClosedBox, TspMethod::AddedMass}) {
        TspResults fit = r;
        ASSERT_TRUE(TspVoiceCoilFit(ModelCurve(d), m, fit));
        EXPECT_NEAR(fit.Le, 0.3e-3, 0.3e-6);
        EXPECT_NEAR(fit.R2, 3, 3e-3);
        EXPECT_NEAR(fit.L2, 0.5e-3, 0.5e-6);
    }
}

TEST(TspVoiceCoilFit, APureInductanceKeepsItsLeWhateverTheSignOfR2) {
    // An inductance alone, with an Re set exactly and set 0.05 ohm above the
    // curve's (the residual's real part then negative throughout): Le is the
    // coil's, and R2 and L2 are stored with the sign the fit gives them.
    Driver d;
    d.le = 0.3e-3;
    for (float re : {6.0f, 6.05f}) {
        SCOPED_TRACE(re);
        TspResults r = Motional(re);
        ASSERT_TRUE(TspVoiceCoilFit(ModelCurve(d), TspMethod::ClosedBox, r));
        EXPECT_NEAR(r.Le, 0.3e-3, 0.3e-6);
        EXPECT_NEAR(r.R2, 0.0, 0.06);
        if (re > 6.0f) EXPECT_LT(r.R2, 0.0f);
        EXPECT_EQ(r.R2 < 0, r.L2 < 0);
    }
}

TEST(TspVoiceCoilFit, ThroughCalculateItEqualsAnIndependentLeastSquaresSolve) {
    Driver d;
    d.le = 0.3e-3;
    d.r2 = 3;
    d.l2 = 0.5e-3;
    const TumoCurve c = ModelCurve(d);
    TspModel model(TspMethod::ClosedBox, c, nullptr);
    model.SummaryText();
    const TspEstimate e = model.Calculate({6, 15, 20});
    ASSERT_EQ(e.state, kTspElectrical | kTspVoiceCoil);
    // The same points: from halfway between the impedance minimum above the
    // peak and the last point but one, every tenth of them.
    const int n = c.count - 1, p = TspFindPeak(c).index;
    int q = p;
    for (int i = p; i < n; ++i)
        if (c.magnitude[i] < c.magnitude[q]) q = i;
    const int s = q + (n - q) / 2, m = n - s, step = std::max(m / 10, 1);
    std::vector<long double> a, b, y, xs, ws;
    for (int k = 0; k < m; k += step) {
        const int j = s + k;
        const long double w = 2 * kPi * c.frequency[j];
        const cd zm = ModelZ({e.r.Re, e.r.Fs, e.r.Qms, e.r.Qes}, c.frequency[j]);
        const long double ph = c.phase[j] * kPi / 180;
        const long double x = c.magnitude[j] * std::cos(ph) - zm.real();
        a.push_back(w);
        b.push_back(x / w);
        y.push_back(c.magnitude[j] * std::sin(ph) - zm.imag());
        xs.push_back(x);
        ws.push_back(w);
    }
    long double le = 0, wc = 0;
    LeastSquares2(a, b, y, le, wc);
    long double xg = 0, gg = 0;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const long double dd = ws[i] / wc, g = dd * dd / (dd * dd + 1);
        xg += xs[i] * g;
        gg += g * g;
    }
    const long double r2 = xg / gg;
    EXPECT_NEAR(e.r.Le, double(le), 1e-4 * double(le));
    EXPECT_NEAR(e.r.R2, double(r2), 1e-4 * double(r2));
    EXPECT_NEAR(e.r.L2, double(r2 / wc), 1e-4 * double(r2 / wc));
    // And near the voice coil the curve was made with.
    EXPECT_NEAR(e.r.Le, 0.3e-3, 0.03e-3);
    EXPECT_NEAR(e.r.R2, 3, 0.3);
    EXPECT_NEAR(e.r.L2, 0.5e-3, 0.05e-3);
    const std::string text = model.ResultText(e, {6, 15, 20});
    EXPECT_NE(text.find("Re  = 6.00 ohms[dc]\r\nLe  = "), std::string::npos) << text;
    EXPECT_NE(model.CsvText(e, '.').find("\r\nLe, "), std::string::npos);
}

TEST(TspModelSummary, FrequencyShiftAndItsRefusal) {
    struct Case {
        double fs2;
        const char* shift;
        bool bad;
    };
    for (const Case& c : {Case{60, "Frequency shift = 33.3 %", false}, Case{41, "Frequency shift = 2.4 %", true}}) {
        Driver a, b;
        a.fs = 40;
        b.fs = c.fs2;
        const TumoCurve ca = ModelCurve(a), cb = ModelCurve(b);
        TspModel model(TspMethod::ClosedBox, ca, &cb);
        const std::string t = model.SummaryText();
        EXPECT_EQ(t.rfind("Impedance data:\r\nZ1max =  54.00 ohm\r\nFso1 = 40.0 Hz\r\nZ1min = ", 0), 0u) << t;
        EXPECT_NE(t.find("\r\n\r\nOverly data:\r\nZ2max =  54.00 ohm\r\nFso2 = " + std::string(c.fs2 == 60 ? "60.0" : "41.0")),
                  std::string::npos) << t;
        EXPECT_NE(t.find(std::string("\r\n") + c.shift + "\r\n( optimal shift is 20% to 50%)\r\n"), std::string::npos) << t;
        EXPECT_EQ(EndsWith(t, "\r\nCan't reliable estimate parameters!\r\nPlease, repeat measurements!"), c.bad) << t;
        EXPECT_EQ(model.BadData(), c.bad);
        const TspEstimate e = model.Calculate({6, 15, 20});
        EXPECT_EQ(e.message, c.bad ? kTspBadData : "");
        EXPECT_EQ(e.state == 0, c.bad);
    }
    // Equal peaks are bad data too.
    const TumoCurve same = ModelCurve(Driver{});
    TspModel model(TspMethod::AddedMass, same, &same);
    EXPECT_TRUE(EndsWith(model.SummaryText(), "\r\nBad measurement data!\r\n"));
    EXPECT_TRUE(model.BadData());
}

TEST(TspModelRefusals, NothingNonFiniteReachesTheResults) {
    const TumoCurve freeAir = ModelCurve(Driver{});
    {  // Re above the impedance minimum: nothing computed
        TspModel model(TspMethod::ClosedBox, freeAir, nullptr);
        model.SummaryText();
        const TspEstimate e = model.Calculate({6.5f, 15, 20});
        EXPECT_EQ(e.message, kTspReTooHigh);
        EXPECT_EQ(e.state, 0);
        EXPECT_EQ(model.ResultText(e, {6.5f, 15, 20}), "");
    }
    {  // the first point above Re sqrt(r0) is the peak: Q_u would divide by zero
        TumoCurve c;
        c.count = 8;
        const float m[] = {6.1f, 6.2f, 6.3f, 54, 10, 7, 6.5f, 6.6f};
        for (int i = 0; i < 8; ++i) {
            c.frequency[i] = 30.0f + 10.0f * float(i);
            c.magnitude[i] = m[i];
            c.phase[i] = 0;
        }
        TspModel model(TspMethod::AddedMass, c, nullptr);
        model.SummaryText();
        const TspEstimate e = model.Calculate({6, 15, 10});
        EXPECT_EQ(e.message, kTspBadData);
        EXPECT_EQ(e.state, 0);
    }
    {  // the peak at point 0, the point before it not read
        TumoCurve c;
        c.count = 30;
        for (int i = 0; i < 30; ++i) {
            c.frequency[i] = 50.0f + float(i);
            c.magnitude[i] = 54.0f - float(i);
            c.phase[i] = -5;
        }
        c.magnitude[kTumoCurvePoints - 1] = 100;  // what lies before phase[0]
        TspModel model(TspMethod::ClosedBox, c, nullptr);
        model.SummaryText();
        EXPECT_EQ(model.MeasuredPeak().index, 0);
        const TspEstimate e = model.Calculate({6, 15, 20});
        EXPECT_EQ(e.message, kTspBadData);
        EXPECT_EQ(e.state, 0);
    }
    {  // a box curve whose Fs Qes product is below the free air's: Vas < 0, the electrical part stays
        Driver box = InBox(0.020);
        box.qes = 0.2;
        box.qms = 1.6;
        const TumoCurve cb = ModelCurve(box, 60);
        TspModel model(TspMethod::ClosedBox, freeAir, &cb);
        model.SummaryText();
        const TspEstimate e = model.Calculate({6, 15, 20});
        EXPECT_EQ(e.message, kTspBadData);
        EXPECT_EQ(e.state & (kTspElectrical | kTspMechanical), kTspElectrical);
        EXPECT_TRUE(AllFinite(e.r));
        const std::string text = model.ResultText(e, {6, 15, 20});
        EXPECT_TRUE(EndsWith(text, "Qms = 4.00\r\n")) << text;
        EXPECT_EQ(text.find("nan"), std::string::npos);
        EXPECT_EQ(text.find("inf"), std::string::npos);
    }
    {  // no resonance at all
        TumoCurve c;
        c.count = 10;
        for (int i = 0; i < 10; ++i) {
            c.frequency[i] = 20.0f * float(i + 1);
            c.magnitude[i] = 6;
            c.phase[i] = 0;
        }
        TspModel model(TspMethod::ClosedBox, c, nullptr);
        model.SummaryText();
        EXPECT_TRUE(model.BadData());
        EXPECT_EQ(model.Calculate({6, 15, 20}).message, kTspBadData);
    }
}

TEST(TspModelCsv, CommaSeparatorAndScaledUnits) {
    TspModel model(TspMethod::AddedMass, ModelCurve(Driver{}), nullptr);
    TspEstimate e;
    e.state = kTspElectrical;
    e.r.Fs = 52.31f;
    e.r.Re = 6;
    e.r.Qt = 0.44f;
    e.r.Qes = 0.5f;
    e.r.Qms = 4;
    const std::string csv = model.CsvText(e, ',');
    EXPECT_EQ(csv, "Parameter; Value; Dim\r\nFs; 52,31; Hz\r\nRe; 6,00; ohms[dc]\r\nQt; 0,44; -\r\nQes; 0,50; -\r\n"
                   "Qms; 4,00; -\r\n");
    EXPECT_EQ(model.CsvText(TspEstimate{}, '.'), "");
}

}  // namespace
