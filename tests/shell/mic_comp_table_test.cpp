// Sorv's use of the compensation curve: the saved curve loaded through the
// settings service, the decay analyses' seam and the per-bin table of a run.
#include "shell/core/mic_comp_table.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>

#include <gtest/gtest.h>

#include "audio/fr_comp.h"
#include "decay/compensation.h"
#include "shell/core/sorv_records.h"
#include "shell/vam_app.h"

namespace {

namespace fs = std::filesystem;

class MicFile : public testing::Test {
protected:
    fs::path Write(const std::string& text) {
        const fs::path p = fs::path(testing::TempDir()) / ("mic_table_" + std::to_string(::getpid()) + ".mic");
        std::ofstream(p, std::ios::binary) << text;
        path_ = p;
        return p;
    }
    ~MicFile() override { fs::remove(path_); }
    fs::path path_;
};

// The program loads the saved curve quietly through its settings service,
// and the decay analyses see it through their seam while the switch is on.
TEST_F(MicFile, TheProgramCurveReachesTheDecayAnalyses) {
    const fs::path p = Write("20 2\n100 2\n1000 2\n10000 2\n20000 2\n");
    const SettingsServices services = SorvDefaultServices();
    ASSERT_TRUE(services.loadMicComp);
    EXPECT_FALSE(services.loadMicComp("/nowhere.mic"));
    ASSERT_TRUE(services.loadMicComp(p.string()));
    EXPECT_EQ(theFrComp.fileName, p.string());
    SorvInstallCompensation();
    theFrComp.useComp = 0;
    EXPECT_FALSE(DecayCompensationActive(1));
    theFrComp.useComp = 1;
    EXPECT_TRUE(DecayCompensationActive(1));
    EXPECT_FLOAT_EQ(DecayCompensationDb(1, 500), 2.0f);
    float values[] = {10, 300};
    const float freqs[] = {1000, 1000};
    DecaySubtractCompensation(1, freqs, values, 2);
    EXPECT_FLOAT_EQ(values[0], 8.0f);
    EXPECT_EQ(values[1], 300.0f);
    theFrComp.Clear();
    theFrComp.useComp = 0;
    DecaySetCompensation({});
}


TEST(FrCompCurveOps, MicCompTableFollowsTheCurve) {
    ASSERT_EQ(SorvBuffersAlloc(), 1);
    float* table = SorvMicCompTableGet();
    theFrComp.Clear();
    for (float f : {20.0f, 100.0f, 1000.0f, 10000.0f, 20000.0f}) {
        theFrComp.x.push_back(f);
        theFrComp.y.push_back(3.0f);
    }
    FrCompFillMicCompTable(1024, 48000);
    EXPECT_EQ(table[0], 0.0f);
    EXPECT_FLOAT_EQ(table[100], 3.0f);
    EXPECT_EQ(table[511], 0.0f);
    // Without a curve the table is cleared, not left from the last one.
    theFrComp.Clear();
    FrCompFillMicCompTable(1024, 48000);
    for (int i = 0; i < 512; ++i) ASSERT_EQ(table[i], 0.0f) << i;
    // A size beyond the table does nothing.
    table[0] = 7.0f;
    FrCompFillMicCompTable(1 << 20, 48000);
    EXPECT_EQ(table[0], 7.0f);
    table[0] = 0.0f;
}

}  // namespace
