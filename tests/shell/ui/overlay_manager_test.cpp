// The overlay managers' rules over an overlay array, without a list control.
#include <gtest/gtest.h>

#include "shell/ui/overlay_manager.h"

namespace {

// Carries only the fields the checks below read back; visible is an int used as a flag, 1 for
// shown and 0 for hidden.
struct Rec {
    int visible = 1;
    int colorIndex = 0;
    std::string name;
};

struct Managed : ::testing::Test {
    void SetUp() override {
        for (int i = 0; i < 5; ++i) records.push_back(std::make_unique<Rec>(Rec{1, i, "r" + std::to_string(i)}));
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> v;
        for (const auto& r : records) v.push_back(r->name);
        return v;
    }
    std::vector<std::unique_ptr<Rec>> records;
    // Declaration order matters: list binds to records and model binds to list, so each must come
    // after the one it refers to. Both are built while records is still empty, and SetUp fills it
    // later.
    OverlayVector<Rec> list{records};
    OverlayManagerModel model{list};
};

TEST_F(Managed, DeleteSelectionRemovesOnlyTheSelectedRows) {
    model.DeleteSelection({1, 3});
    EXPECT_EQ(Names(), (std::vector<std::string>{"r0", "r2", "r4"}));
    // Three rows are left here, r0, r2 and r4. Indexes 2 and 0 go, though given in falling order,
    // while 7 and -1 match no row and are passed over, so r2 stays.
    model.DeleteSelection({2, 0, 7, -1});
    EXPECT_EQ(Names(), (std::vector<std::string>{"r2"}));
    model.DeleteSelection({});
    EXPECT_EQ(records.size(), 1u);
    model.DeleteAll();
    EXPECT_TRUE(records.empty());
}

TEST_F(Managed, CheckBoxesAndCheckAll) {
    EXPECT_TRUE(model.ToggleVisible(2));
    EXPECT_EQ(records[2]->visible, 0);
    EXPECT_FALSE(model.ToggleVisible(5)) << "a row beyond the list";
    EXPECT_FALSE(model.ToggleVisible(-1));
    records[0]->visible = 0;
    model.CheckAll();
    for (const auto& r : records) EXPECT_EQ(r->visible, 1);
}

TEST_F(Managed, RenamesOnlyOnOkAfterAnEdit) {
    const std::vector<std::string> texts = {"r0", "woofer", "r2", "r3", "r4"};
    model.Ok(texts);
    EXPECT_EQ(records[1]->name, "r1") << "no edit was committed";
    model.NameEdited();
    model.Ok(texts);
    EXPECT_EQ(records[1]->name, "woofer");
    EXPECT_EQ(records[0]->name, "r0");
}

TEST_F(Managed, ColourRefusals) {
    // The colour mode is tested before the count: one selected item would be accepted in the other
    // mode.
    EXPECT_EQ(model.ColorRefusal(false, 1), "Color change not allowed in sigle color mode!");
    EXPECT_EQ(model.ColorRefusal(true, 0), "Please, first make selection of one item!");
    EXPECT_EQ(model.ColorRefusal(true, 2), "Please, select only one item!");
    EXPECT_EQ(model.ColorRefusal(true, 1), "");
}

}  // namespace
