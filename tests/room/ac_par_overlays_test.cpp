// The parameter graph's overlay store: colours, replace, delete and the
// curves of overlays with other band tables.
#include "room/ac_par_overlays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "room/ac_par_graph_model.h"
#include "shell/core/sorv_records.h"

namespace {

// Only T30 is filled in, rising by 0.1 s per entry from 1.0 s at entry 0, so these sets are meant
// for T30 curves alone.
CRevEstData NamedSet(const std::string& name, int type, int visible) {
    CRevEstData s;
    s.SetBands(type, 1);
    s.name = name;
    s.visible = visible;
    for (int b = 0; b < s.bandCount; ++b) {
        s.computed[b] = 1;
        s.t30[b] = 1.0 + 0.1 * b;
    }
    return s;
}

// The overlay store is shared by every model in the process, so it is emptied on both sides of
// each test; otherwise colours and counts would depend on which test ran before.
class AcParOverlayStore : public ::testing::Test {
protected:
    void SetUp() override { AcParOverlays().clear(); }
    void TearDown() override { AcParOverlays().clear(); }

    std::vector<int> Colors() const {
        std::vector<int> c;
        for (const auto& r : AcParOverlays()) c.push_back(r->colorIndex);
        return c;
    }
};

TEST_F(AcParOverlayStore, AddReplaceDeleteAsTheCommandsRunThem) {
    // The two sets differ in name, band type and visibility, so a replacement shows in each:
    // putting hidden B over visible A lowers the visible count by one.
    CRevEstData a = NamedSet("hall A", 3, 1), b = NamedSet("hall B", 1, 0);
    AcParGraphModel m;
    EXPECT_EQ(m.AddOverlay(), 0);  // no set
    EXPECT_EQ(m.DeleteLastOverlay(), 0);
    m.SetData(&a, kAcT30);

    struct Step {
        const char* op;
        int arg, result;
        std::vector<int> colors;
        int visible;
    };
    // There are 15 colours, 0 to 14, so the sixteenth overlay starts again at 0.
    const std::vector<int> sixteen = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0};
    std::vector<int> fifteen(sixteen.begin(), sixteen.end() - 1);
    // The steps share one store, so their order matters. Two deletions leave 14 overlays and the
    // next add takes colour 14. Replacing position 3 keeps all colours but drops the visible count
    // from 15 to 14; position 15 is past the last of 15 overlays, so it returns 0 and changes
    // nothing.
    const std::vector<Step> steps = {
        {"add16", 0, 1, sixteen, 16},
        {"deleteLast", 0, 1, fifteen, 15},
        {"deleteLast", 0, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, 14},
        {"add", 0, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 15},
        {"replace", 3, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 14},
        {"replace", 15, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 14},
        {"deleteAll", 0, 0, {}, 0},
        {"deleteLast", 0, 0, {}, 0},
        {"add", 0, 1, {0}, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.op);
        int r = 0;
        const std::string op = s.op;
        if (op == "add16") {
            for (int i = 0; i < 16; ++i) r = m.AddOverlay();
        } else if (op == "add") {
            // A replace step leaves B as the model's set, so A is put back before adding.
            m.SetData(&a, kAcT30);
            r = m.AddOverlay();
        } else if (op == "deleteLast") {
            r = m.DeleteLastOverlay();
        } else if (op == "replace") {
            m.SetData(&b, kAcT30);
            r = m.ReplaceOverlay(s.arg);
        } else {
            m.DeleteAllOverlays();
        }
        EXPECT_EQ(r, s.result);
        EXPECT_EQ(Colors(), s.colors);
        EXPECT_EQ(m.CountVisibleOverlays(), s.visible);
    }
    // Replace kept the position and colour and took the set's name, bands and visible flag.
    m.SetData(&a, kAcT30);
    // The last step left one overlay, so five more make six, with colours 0 to 5, and position 2
    // exists.
    for (int i = 0; i < 5; ++i) m.AddOverlay();
    m.SetData(&b, kAcT30);
    ASSERT_EQ(m.ReplaceOverlay(2), 1);
    // This refers to the stored overlay itself, so the check after B is renamed reads the store
    // and not a local copy.
    const CRevEstData& r = *AcParOverlays()[2];
    EXPECT_EQ(r.name, "hall B");
    EXPECT_EQ(r.colorIndex, 2);
    EXPECT_EQ(r.visible, 0);
    EXPECT_EQ(r.bandCount, 9);
    EXPECT_EQ(AcParOverlays()[1]->name, "hall A");
    // The overlay is a copy: changing the set later leaves it.
    b.name = "changed";
    EXPECT_EQ(r.name, "hall B");
}

// An octave overlay on a third-octave graph is drawn with its own band edges.
TEST_F(AcParOverlayStore, OverlaysKeepTheirOwnBandSteps) {
    CRevEstData octave = NamedSet("oct", 1, 1), third = NamedSet("third", 3, 1);
    AcParGraphModel m;
    m.SetData(&octave, kAcT30);
    m.AddOverlay();
    m.SetData(&third, kAcT30);
    const auto parts = AcParGraphModel::Curve(*AcParOverlays()[0], kAcT30, true);
    ASSERT_EQ(parts.size(), 1u);
    ASSERT_EQ(parts[0].size(), 16u);  // 8 bands, two points each
    // The first octave runs from 63/√2 = 44.5 Hz to 63·√2 = 89.1 Hz, although the model now holds
    // a third-octave set.
    EXPECT_NEAR(parts[0][0].frequency, 63 * std::pow(2.0, -0.5), 1e-9);
    EXPECT_NEAR(parts[0][1].frequency, 63 * std::sqrt(2.0), 1e-9);
    const auto own = AcParGraphModel::Curve(*m.set, kAcT30, true);
    // The third-octave set has 22 bands besides the wideband entry, two points each. Its first
    // band ends at 63·2^(1/6) = 70.7 Hz, well short of the octave's 89.1 Hz.
    EXPECT_EQ(own[0].size(), 44u);
    EXPECT_NEAR(own[0][1].frequency, 63 * std::pow(2.0, 1.0 / 6), 1e-9);
}

}  // namespace
