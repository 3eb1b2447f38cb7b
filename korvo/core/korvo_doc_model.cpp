/*
 * Keeps the measured curve, its overlays and the undo copies consistent while commands change
 * them. Files are read through HswDecode, which leaves its targets alone when it refuses, so Open
 * and LoadOverlay can simply return the error. The curve edits go through EditWithUndo, and Undo
 * takes back what that stored. Overlays are copies of a curve, each with its own colour index.
 */
#include "korvo/core/korvo_doc_model.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "korvo/core/korvo_hsw.h"

void KorvoDocModel::New() {
    current.Reset();
    note.clear();
    undoList.clear();
}

std::string KorvoDocModel::Open(const std::string& bytes, const std::string& fileName, bool* newer) {
    const HswRead r = HswDecode(bytes, current, &note);
    // Set before the error test, so the caller also learns that a refused file came from a newer
    // version.
    if (newer) *newer = r.newer;
    if (!r.error.empty()) return r.error;
    current.SetFileName(fileName);
    // Undo after Open would bring back a curve of another file.
    undoList.clear();
    return {};
}

bool KorvoDocModel::SetAsOverlay() {
    if (current.IsEmpty()) return false;
    overlays.push_back(current);
    // The size already includes the new overlay: the first gets colour 0, the fifteenth 14, and
    // the sixteenth 0 again.
    overlays.back().colorIndex = static_cast<int>((overlays.size() - 1) % kKorvoOverlayColorCount);
    return true;
}

bool KorvoDocModel::ReplaceOverlay(int i) {
    if (current.IsEmpty() || i < 0 || std::size_t(i) >= overlays.size()) return false;
    // Saved first because the assignment overwrites the whole record, colour included.
    const int color = overlays[std::size_t(i)].colorIndex;
    overlays[std::size_t(i)] = current;
    overlays[std::size_t(i)].colorIndex = color;
    return true;
}

void KorvoDocModel::DeleteAllOverlays() { overlays.clear(); }

void KorvoDocModel::DeleteLastOverlay() {
    if (!overlays.empty()) overlays.pop_back();
}

void KorvoDocModel::DeleteOverlays(const std::vector<int>& rows) {
    // The adapter holds a reference to overlays, so the deletion acts on the document's own list.
    KorvoOverlayList list(overlays);
    OverlayManagerModel(list).DeleteSelection(rows);
}

void KorvoDocModel::CheckAllOverlays() {
    KorvoOverlayList list(overlays);
    OverlayManagerModel(list).CheckAll();
}

int KorvoDocModel::CountShownOverlays() const {
    return static_cast<int>(std::count_if(overlays.begin(), overlays.end(), [](const KorvoData& o) { return o.IsShown(); }));
}

int KorvoDocModel::FirstShownOverlay() const {
    for (std::size_t i = 0; i < overlays.size(); ++i)
        if (overlays[i].IsShown()) return static_cast<int>(i);
    return -1;
}

std::string KorvoDocModel::LoadOverlay(const std::string& bytes, const std::string& fileName, bool* newer) {
    const HswRead r = HswDecode(bytes, overlayWork, nullptr);
    if (newer) *newer = r.newer;
    if (!r.error.empty()) return r.error;
    overlayWork.SetFileName(fileName);
    // The file holds no shown flag and the decoder keeps what it does not read, so the flag is set
    // here rather than left from the previous load.
    overlayWork.SetShown(1);
    overlays.push_back(overlayWork);
    overlays.back().colorIndex = static_cast<int>((overlays.size() - 1) % kKorvoOverlayColorCount);
    return {};
}

template <class Edit>
bool KorvoDocModel::EditWithUndo(Edit edit) {
    // The copy must come before the edit, which changes current in place. An edit that returns
    // false drops the copy, so it must have left the curve unchanged.
    auto before = std::make_unique<KorvoData>(current);
    if (!edit(current)) return false;
    undoList.push_front(std::move(*before));
    return true;
}

bool KorvoDocModel::Smooth(int n) {
    if (current.Smoothing() != 0) return false;
    return EditWithUndo([n](KorvoData& c) { return c.SmoothOctave(n); });
}

bool KorvoDocModel::CutBelowCursor() {
    return EditWithUndo([](KorvoData& c) { return c.CutBelowCursor(); });
}

bool KorvoDocModel::CutAboveCursor() {
    return EditWithUndo([](KorvoData& c) { return c.CutAboveCursor(); });
}

bool KorvoDocModel::ScaleLevel(float db, bool alsoDistortion) {
    // Written as a negated comparison so that NaN is refused too; exactly 100 and -100 pass.
    if (!(std::fabs(db) <= kKorvoScaleLevelLimitDb)) return false;
    return EditWithUndo([db, alsoDistortion](KorvoData& c) { return c.ScaleLevel(db, alsoDistortion); });
}

bool KorvoDocModel::BoxDiffraction(float sizeMetres, int boxForm) {
    return EditWithUndo([sizeMetres, boxForm](KorvoData& c) {
        // The clamp keeps the comparison below inside the arrays whatever count holds.
        const int n = std::clamp(c.count, 0, KorvoData::kCapacity);
        auto before = std::make_unique<KorvoData>(c);
        c.ApplyBoxDiffraction(sizeMetres, boxForm);
        // Whether anything changed is found by comparing magnitudes and phases with the copy, so a
        // correction without effect adds no undo step.
        return !std::equal(c.magnDb, c.magnDb + n, before->magnDb) ||
               !std::equal(c.phaseDeg, c.phaseDeg + n, before->phaseDeg);
    });
}

bool KorvoDocModel::Undo() {
    if (undoList.empty()) return false;
    // The replaced curve is not kept, so there is no redo.
    current = std::move(undoList.front());
    undoList.pop_front();
    return true;
}

OverlayManagerTexts KorvoOverlayManagerTexts() {
    OverlayManagerTexts t;
    t.singleColor = "Color change not allowed in single color mode!";
    t.colorNoSelection = "To change the color, first make selection of one item!";
    t.colorMany = "Please select only one item!";
    t.replaceNoSelection = "Please, first make selection of one item!";
    t.replaceMany = "Please, select only one item!";
    return t;
}
