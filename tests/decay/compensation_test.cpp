// The compensation seam: nothing is subtracted until the program installs it,
// and then only while its switch is on and the analysis asks for it.
#include "decay/compensation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "decay/burst_decay.h"
#include "decay/csd_slices.h"
#include "shell/core/sorv_records.h"

namespace {

// A curve of f/1000 dB, applied as the program's curve applies it: only to
// values strictly between −200 and 200 dB.
struct FakeCurve {
    bool on = true;
    int subtracted = 0;
    DecayCompensation Seam() {
        DecayCompensation s;
        s.active = [this] { return on; };
        s.dbAt = [](float f) { return f / 1000.0f; };
        s.subtractFromCurve = [this](const float* freqs, float* values, int count) {
            ++subtracted;
            for (int i = 0; i < count; ++i)
                if (values[i] > -200.0f && values[i] < 200.0f) values[i] -= freqs[i] / 1000.0f;
        };
        return s;
    }
};

class Compensation : public ::testing::Test {
protected:
    void TearDown() override { DecaySetCompensation({}); }
};

CsdSlices Csd(const std::vector<float>& x, int useFrComp) {
    CsdParams p;
    p.sampleRate = 48000;
    p.firstSample = x.data();
    p.gatedLength = static_cast<int>(x.size());
    p.logFrAxis = 0;
    p.maxSlices = 5;
    p.useFrComp = useFrComp;
    CsdSlices csd(p);
    csd.Compute();
    return csd;
}

// An impulse at N/2 of a gate of N/2 samples: flat slices, except the first
// point of block 0 (below the lowest valid frequency, −200 dB).
std::vector<float> HalfGateImpulse() {
    std::vector<float> x(128, 0.0f);
    x[127] = 1.0f;
    return x;
}

TEST_F(Compensation, CsdSubtractsTheCurveAtEachAxisFrequency) {
    const std::vector<float> x = HalfGateImpulse();
    FakeCurve curve;
    DecaySetCompensation(curve.Seam());
    const CsdSlices csd = Csd(x, 1);
    EXPECT_EQ(curve.subtracted, csd.BlockCount());
    const float* s = csd.Slice(0);
    // Flat before compensation: the slice now falls with the curve.
    for (int i = 2; i < csd.PointCount(); ++i)
        ASSERT_NEAR(s[i] - s[1], -(csd.Frequencies()[i] - csd.Frequencies()[1]) / 1000.0f, 1e-3) << i;
    // The point below the valid range keeps its −200 dB.
    EXPECT_EQ(s[0] + csd.PeakLevel(), -200.0f);
}

TEST_F(Compensation, NothingIsSubtractedUnlessAskedSwitchedOnAndInstalled) {
    const std::vector<float> x = HalfGateImpulse();
    FakeCurve curve;
    auto flat = [](const CsdSlices& csd) {
        for (int i = 2; i < csd.PointCount(); ++i)
            if (std::fabs(csd.Slice(0)[i] - csd.Slice(0)[1]) > 1e-3f) return false;
        return true;
    };
    EXPECT_TRUE(flat(Csd(x, 1)));  // no seam installed
    DecaySetCompensation(curve.Seam());
    EXPECT_TRUE(flat(Csd(x, 0)));  // the analysis does not ask
    curve.on = false;
    EXPECT_TRUE(flat(Csd(x, 1)));  // the switch is off
    EXPECT_EQ(curve.subtracted, 0);
    EXPECT_FALSE(DecayCompensationActive(1));
    EXPECT_EQ(DecayCompensationDb(1, 1000), 0.0f);
    curve.on = true;
    EXPECT_FALSE(flat(Csd(x, 1)));
}

TEST_F(Compensation, BurstDecaySubtractsTheCurveAtEachFrequency) {
    std::vector<float> x(4096, 0.0f);
    x[0] = 1.0f;
    auto compute = [&](int useFrComp) {
        BurstDecayData d;
        BurstDecayCompute(d, x.data(), 4096, 48000, 500, 4000, 20, 2, 3, 6, useFrComp, nullptr);
        return d;
    };
    const BurstDecayData plain = compute(1);  // no seam yet
    FakeCurve curve;
    DecaySetCompensation(curve.Seam());
    EXPECT_EQ(compute(0).levels, plain.levels);
    const BurstDecayData comp = compute(1);
    ASSERT_EQ(comp.levels.size(), plain.levels.size());
    const int count = comp.frequencyCount;
    for (int r = 0; r < comp.rows; ++r)
        for (int k = 0; k < count; ++k)
            ASSERT_FLOAT_EQ(comp.levels[r * count + k], plain.levels[r * count + k] - comp.frequencies[k] / 1000.0f);
}

}  // namespace
