// What Korvo's document holds, without a window: the current measured curve,
// the overlays drawn with it, the undo copies of the current curve (newest
// first, no limit), the work record of an overlay file and the user's note;
// New, Open, the overlay commands and the edits with undo.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "korvo/core/korvo_data.h"
#include "shell/ui/overlay_manager.h"

inline constexpr int kKorvoOverlayColorCount = 15;
inline constexpr float kKorvoScaleLevelLimitDb = 100.0f;

class KorvoDocModel {
public:
    KorvoData current, overlayWork;
    std::vector<KorvoData> overlays;
    std::deque<KorvoData> undoList;  // newest first
    std::string note;

    // current reset, note and undo emptied; the overlays stay.
    void New();
    // "" when read (current named fileName, the file's note, undo emptied),
    // else the refusal and nothing changed; *newer set for a newer file.
    std::string Open(const std::string& bytes, const std::string& fileName, bool* newer);

    // A copy of current appended as overlay n with colour (n - 1) mod 15;
    // false for an empty curve.
    bool SetAsOverlay();
    // Overlay i becomes a copy of current with i's colour kept; false for an
    // empty curve or no overlay i.
    bool ReplaceOverlay(int i);
    void DeleteAllOverlays();
    void DeleteLastOverlay();
    // The overlay manager's deletions: exactly these rows (indices into
    // overlays), from the last up; rows outside the array are ignored.
    void DeleteOverlays(const std::vector<int>& rows);
    // Every overlay shown.
    void CheckAllOverlays();
    int CountShownOverlays() const;
    int FirstShownOverlay() const;  // -1 when none is shown
    // The file read into overlayWork (no note), named fileName and shown, and
    // appended as an overlay; "" or the refusal (overlayWork and the overlays
    // unchanged).
    std::string LoadOverlay(const std::string& bytes, const std::string& fileName, bool* newer);

    // Edits of current: each pushes the earlier copy and returns true only
    // when the curve changed.
    bool Smooth(int n);  // 1/n octave (n 1..3); refused on a smoothed curve
    bool CutBelowCursor();
    bool CutAboveCursor();
    bool ScaleLevel(float db, bool alsoDistortion);  // nothing outside -100..100
    bool BoxDiffraction(float sizeMetres, int boxForm);
    // The newest copy back into current; false when there is none.
    bool Undo();

private:
    template <class Edit>
    bool EditWithUndo(Edit edit);
};

// The overlay managers' view of a list of curves: shown flag, colour index and
// name of each KorvoData.
class KorvoOverlayList final : public OverlayList {
public:
    explicit KorvoOverlayList(std::vector<KorvoData>& curves) : curves_(curves) {}
    int Count() const override { return static_cast<int>(curves_.size()); }
    std::string Name(int i) const override { return At(i).GetFileName(); }
    void SetName(int i, const std::string& name) override { At(i).SetFileName(name); }
    bool Visible(int i) const override { return At(i).IsShown(); }
    void SetVisible(int i, bool on) override { At(i).SetShown(on ? 1 : 0); }
    int ColorIndex(int i) const override { return At(i).colorIndex; }
    void SetColorIndex(int i, int index) override { At(i).colorIndex = index; }
    void Erase(int i) override { curves_.erase(curves_.begin() + i); }
    void Clear() override { curves_.clear(); }

private:
    KorvoData& At(int i) const { return curves_.at(static_cast<std::size_t>(i)); }
    std::vector<KorvoData>& curves_;
};

// The messages of Korvo's overlay manager.
OverlayManagerTexts KorvoOverlayManagerTexts();
