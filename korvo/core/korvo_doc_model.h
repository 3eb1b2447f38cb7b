// What Korvo's document holds, without a window: the current measured curve,
// the overlays drawn with it, the undo copies of the current curve (newest
// first, no limit), the work record of an overlay file and the user's note;
// New, Open, the overlay commands and the edits with undo.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "korvo/core/korvo_data.h"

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
