// Korvo's document without a window: overlays and their colours, the edits
// with undo (a copy only when the curve changed), Open and New.
#include "korvo/core/korvo_doc_model.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "korvo/core/korvo_hsw.h"

namespace {

// The magnitude repeats level, level+1, level+2 while d2Db stays flat at level - 40. With level
// 80, point 0 therefore holds 80 dB and a second harmonic of 40 dB, the two values the undo checks
// come back to.
void Fill(KorvoData& c, int n, float level) {
    c.Reset();
    // The product is taken before the remainder, so the phase climbs in steps of 10 degrees and
    // starts again at 0 on the tenth point.
    for (int i = 0; i < n; ++i) c.PushPoint(100.0f * float(i + 1), level + float(i % 3), float(10 * i % 90));
    c.distCount = n;
    for (int i = 0; i < n; ++i) c.d2Db[i] = level - 40.0f;
}

// By default the curve has 20 points from 100 Hz to 2000 Hz and the document has no overlays,
// note, file name or undo entries.
std::unique_ptr<KorvoDocModel> Doc(int n = 20) {
    auto d = std::make_unique<KorvoDocModel>();
    Fill(d->current, n, 80.0f);
    return d;
}

TEST(KorvoDocModel, OverlayColoursWrapAtFifteenAndReplaceKeepsTheColour) {
    auto d = Doc();
    // Sixteen copies are one more than there are colours, which makes the last one wrap.
    for (int k = 0; k < 16; ++k) ASSERT_TRUE(d->SetAsOverlay());
    EXPECT_EQ(d->overlays[14].colorIndex, 14);  // the 15th
    EXPECT_EQ(d->overlays[15].colorIndex, 0);   // the 16th
    // Position 3 got colour 3 when it was added, so a 9 that survives the replacement proves the
    // old colour was carried over and not worked out again.
    d->overlays[3].colorIndex = 9;
    d->current.magnDb[0] = 1.0f;
    EXPECT_TRUE(d->ReplaceOverlay(3));
    EXPECT_EQ(d->overlays[3].colorIndex, 9);
    EXPECT_EQ(d->overlays[3].magnDb[0], 1.0f);
    // Valid rows here are 0 to 15. The size itself and a negative row are both refused by the
    // return value.
    EXPECT_FALSE(d->ReplaceOverlay(16));
    EXPECT_FALSE(d->ReplaceOverlay(-1));

    d->overlays[0].SetShown(0);
    d->overlays[1].SetShown(0);
    // Hiding rows 0 and 1 leaves 14 of 16 shown, and the first shown row moves to index 2.
    EXPECT_EQ(d->CountShownOverlays(), 14);
    EXPECT_EQ(d->FirstShownOverlay(), 2);
    d->DeleteLastOverlay();
    EXPECT_EQ(d->overlays.size(), 15u);
    d->DeleteAllOverlays();
    // -1 stands for no shown overlay, which an empty list also gives.
    EXPECT_EQ(d->FirstShownOverlay(), -1);
    d->DeleteLastOverlay();  // none left: nothing happens

    // An empty curve is no overlay.
    d->New();
    EXPECT_FALSE(d->SetAsOverlay());
    EXPECT_TRUE(d->overlays.empty());
}

TEST(KorvoDocModel, EditsPushUndoOnlyWhenTheCurveChanged) {
    auto d = Doc();
    d->current.cursor = 0;
    // The rows run in order on one document and each starts from the curve the row before it left.
    // "smooth again" is refused because the curve already carries the 1/3 octave smoothing, so
    // reordering the rows changes the expected results.
    struct Case {
        const char* what;
        // The lambdas capture nothing, which is what lets them convert to this plain function
        // pointer.
        bool (*edit)(KorvoDocModel&);
        bool changes;
    } cases[] = {
        {"scale 0 dB", [](KorvoDocModel& m) { return m.ScaleLevel(0.0f, false); }, false},
        {"scale 150 dB", [](KorvoDocModel& m) { return m.ScaleLevel(150.0f, true); }, false},
        {"scale -101 dB", [](KorvoDocModel& m) { return m.ScaleLevel(-101.0f, true); }, false},
        {"cut below the first point", [](KorvoDocModel& m) { return m.CutBelowCursor(); }, false},
        {"box of no size", [](KorvoDocModel& m) { return m.BoxDiffraction(0.0f, 0); }, false},
        {"scale 100 dB", [](KorvoDocModel& m) { return m.ScaleLevel(100.0f, true); }, true},
        {"smooth 1/3", [](KorvoDocModel& m) { return m.Smooth(3); }, true},
        {"smooth again", [](KorvoDocModel& m) { return m.Smooth(1); }, false},
        {"cut above the cursor", [](KorvoDocModel& m) { return m.CutAboveCursor(); }, true},
    };
    d->current.cursor = 0;
    std::size_t depth = 0;
    for (const Case& k : cases) {
        // The cursor stays at 0 until here, where a cut below it has nothing to remove. It moves
        // before the snapshot is taken, so the move itself does not count as a difference.
        if (std::string(k.what) == "cut above the cursor") d->current.cursor = 10;
        // The encoded bytes serve as a comparison of the whole curve. The empty note keeps the
        // document's note out of it.
        const std::string before = HswEncode(d->current, "");
        EXPECT_EQ(k.edit(*d), k.changes) << k.what;
        if (k.changes) ++depth;
        EXPECT_EQ(d->undoList.size(), depth) << k.what;
        // After a real edit the newest undo entry, at the front of the list, must be the curve
        // from before the edit. After a refused one the current curve itself must be untouched.
        const std::string compared = k.changes ? HswEncode(d->undoList.front(), "") : HswEncode(d->current, "");
        EXPECT_EQ(compared, before) << k.what;
    }
    // Cutting above cursor 10 keeps points 0 to 10, the cursor's own point included.
    EXPECT_EQ(d->current.count, 11);
    // Undo walks back, newest first, to the curve before the first edit.
    ASSERT_TRUE(d->Undo());
    EXPECT_EQ(d->current.count, 20);
    // The first undo takes back only the cut: all 20 points return, still smoothed.
    EXPECT_EQ(d->current.Smoothing(), 3);
    ASSERT_TRUE(d->Undo());
    // The second undo takes back the smoothing, while the 100 dB of the scaling is still in the
    // levels.
    EXPECT_EQ(d->current.Smoothing(), 0);
    ASSERT_TRUE(d->Undo());
    EXPECT_EQ(d->current.magnDb[0], 80.0f);
    // The scaling was made with its second argument true, so the harmonic had moved as well and
    // must come back with the magnitude.
    EXPECT_EQ(d->current.d2Db[0], 40.0f);
    EXPECT_FALSE(d->Undo());
}

TEST(KorvoDocModel, BoxDiffractionIsAnEditWithUndo) {
    auto d = Doc();
    const float before = d->current.magnDb[0];
    ASSERT_TRUE(d->BoxDiffraction(0.3f, 0));
    EXPECT_LT(d->current.magnDb[0], before);  // the low-frequency step lowers the level
    ASSERT_EQ(d->undoList.size(), 1u);
    ASSERT_TRUE(d->Undo());
    // Exact equality holds because undo puts back a stored copy and does not compute the inverse
    // of the edit.
    EXPECT_EQ(d->current.magnDb[0], before);
}

TEST(KorvoDocModel, OpenEmptiesUndoAndAnOldFilesNoteAndARefusalLeavesEverything) {
    auto d = Doc();
    d->note = "previous document's note";
    // Leaves one undo entry, so the empty list after Open is a real change.
    ASSERT_TRUE(d->ScaleLevel(3.0f, false));

    // A version-257 file: no note in it, so the note is empty after Open.
    auto file = std::make_unique<KorvoData>();
    Fill(*file, 5, 60.0f);
    std::string v257 = HswEncode(*file, "");
    // 257 is 0x0101. Only the low byte is written, as the high byte is already 1.
    v257[4] = char(1);  // version 257: the same header without d4..d6, no note
    // Removes three counts of four bytes each, d4 to d6, from offset 20.
    v257.erase(20, 12);
    // An empty note takes up the last four bytes, and erase with one argument drops everything
    // from there to the end.
    v257.erase(v257.size() - 4);
    // Starts as true so that Open has to write false itself.
    bool newer = true;
    ASSERT_EQ(d->Open(v257, "old.hsw", &newer), "");
    EXPECT_FALSE(newer);
    EXPECT_EQ(d->current.count, 5);
    EXPECT_EQ(d->current.GetFileName(), "old.hsw");
    EXPECT_EQ(d->note, "");
    EXPECT_TRUE(d->undoList.empty());
    EXPECT_FALSE(d->Undo());

    // A refused file: curve, name, note, undo and overlays stay.
    ASSERT_TRUE(d->SetAsOverlay());
    // One overlay and one undo entry are in place, so a refused file that cleared either list
    // would show.
    ASSERT_TRUE(d->ScaleLevel(1.0f, false));
    d->note = "kept";
    const std::string before = HswEncode(d->current, d->note);
    EXPECT_EQ(d->Open("RIFF....WAVE", "song.wav", &newer), kHswNotValid);
    EXPECT_EQ(HswEncode(d->current, d->note), before);
    EXPECT_EQ(d->current.GetFileName(), "old.hsw");
    EXPECT_EQ(d->undoList.size(), 1u);
    EXPECT_EQ(d->overlays.size(), 1u);

    // New: empty curve, note and undo; the overlays stay.
    d->New();
    EXPECT_TRUE(d->current.IsEmpty());
    EXPECT_EQ(d->note, "");
    EXPECT_TRUE(d->undoList.empty());
    EXPECT_EQ(d->overlays.size(), 1u);
}

TEST(KorvoDocModel, LoadOverlayAppendsANamedShownCopyAndARefusalKeepsTheWorkRecord) {
    auto d = Doc();
    auto file = std::make_unique<KorvoData>();
    Fill(*file, 7, 70.0f);
    // Hidden before encoding: the loaded overlay has to be shown whatever the source's flag was.
    file->SetShown(0);
    ASSERT_TRUE(d->SetAsOverlay());
    bool newer = false;
    ASSERT_EQ(d->LoadOverlay(HswEncode(*file, "their note"), "tweeter.hsw", &newer), "");
    ASSERT_EQ(d->overlays.size(), 2u);
    EXPECT_EQ(d->overlays[1].count, 7);
    EXPECT_EQ(d->overlays[1].GetFileName(), "tweeter.hsw");
    EXPECT_TRUE(d->overlays[1].IsShown());
    EXPECT_EQ(d->overlays[1].colorIndex, 1);
    EXPECT_EQ(d->note, "");  // an overlay brings no note
    // overlayWork still holds the last overlay loaded. Its bytes are kept to show that a refused
    // file does not write into it.
    const std::string work = HswEncode(d->overlayWork, "");
    EXPECT_EQ(d->LoadOverlay("HSW", "bad.hsw", &newer), kHswNotValid);
    EXPECT_EQ(d->overlays.size(), 2u);
    EXPECT_EQ(HswEncode(d->overlayWork, ""), work);
    EXPECT_EQ(d->overlayWork.GetFileName(), "tweeter.hsw");
}

}  // namespace

namespace {

// The overlay manager's commands on the document's overlays.
TEST(KorvoDocModel, ManagerDeletesExactlyTheSelectedRows) {
    auto d = Doc();
    for (int k = 0; k < 5; ++k) {
        // Marks each overlay with its own row number, which identifies the survivors later.
        d->current.magnDb[0] = float(k);
        ASSERT_TRUE(d->SetAsOverlay());
    }
    // The rows count from 0 and come in falling order. Overlays 0, 2 and 4 remain, which is the 2
    // * i checked below.
    d->DeleteOverlays({3, 1});  // rows 2 and 4
    ASSERT_EQ(d->overlays.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(d->overlays[std::size_t(i)].magnDb[0], float(2 * i)) << i;
    EXPECT_EQ(d->overlays[1].colorIndex, 2) << "the survivors keep their colours";
    d->DeleteOverlays({7, -1});  // rows beyond the list
    EXPECT_EQ(d->overlays.size(), 3u);

    // An empty curve adds nothing; Replace keeps the colour and takes the name.
    d->current.SetFileName("new.hsw");
    // A colour other than the 2 this overlay has, so keeping it can be told from leaving it alone.
    d->overlays[1].colorIndex = 11;
    EXPECT_TRUE(d->ReplaceOverlay(1));
    EXPECT_EQ(d->overlays[1].GetFileName(), "new.hsw");
    EXPECT_EQ(d->overlays[1].colorIndex, 11);
    d->New();
    EXPECT_FALSE(d->SetAsOverlay());
    EXPECT_EQ(d->overlays.size(), 3u);
}

TEST(KorvoDocModel, CheckAllShowsEveryOverlayAndOnlyOkTakesNames) {
    auto d = Doc();
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(d->SetAsOverlay());
    d->overlays[0].SetShown(0);
    d->overlays[2].SetShown(0);
    // Check All acts at once; a Cancel afterwards takes nothing back.
    d->CheckAllOverlays();
    EXPECT_EQ(d->CountShownOverlays(), 3);

    // The list works on the document's own overlays, so what the manager model does through it
    // shows up in d. Both d and list must outlive m.
    KorvoOverlayList list(d->overlays);
    OverlayManagerModel m(list);
    m.Ok({"a", "b", "c"});
    EXPECT_EQ(d->overlays[0].GetFileName(), "") << "no edit: the names stay";
    m.NameEdited();
    m.Ok({"a", "b", "c"});
    EXPECT_EQ(d->overlays[2].GetFileName(), "c");
    // The returned true is not the new visibility: overlay 1 was shown before the call and is
    // hidden after it.
    EXPECT_TRUE(m.ToggleVisible(1));
    EXPECT_FALSE(d->overlays[1].IsShown());
}

TEST(KorvoDocModel, ManagerColourRefusalsInKorvosWords) {
    auto d = Doc();
    KorvoOverlayList list(d->overlays);
    const OverlayManagerModel m(list);
    const OverlayManagerTexts t = KorvoOverlayManagerTexts();
    // The arguments are whether several colours are in use, the number of selected rows and the
    // texts. An empty answer means the change is allowed.
    EXPECT_EQ(m.ColorRefusal(false, 1, t), "Color change not allowed in single color mode!");
    EXPECT_EQ(m.ColorRefusal(true, 0, t), "To change the color, first make selection of one item!");
    EXPECT_EQ(m.ColorRefusal(true, 2, t), "Please select only one item!");
    EXPECT_EQ(m.ColorRefusal(true, 1, t), "");
    // This text has a comma after "Please" that the colour refusal lacks, so the two are not
    // interchangeable.
    EXPECT_EQ(t.replaceMany, "Please, select only one item!");
}

}  // namespace
