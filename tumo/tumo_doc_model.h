// What Tumo's document holds, without a window: the measured curve, the
// overlay, the two channel arrays of the latest FFT-mode frame, a copy of the
// acquisition record and the note; opening, saving and the overlay commands.
#pragma once

#include <string>
#include <vector>

#include "tumo/tumo_curve.h"
#include "tumo/tumo_records.h"

inline constexpr int kTumoChannelLength = 131072;

class TumoDocModel {
public:
    TumoCurve curve, overlay;        // overlay.count 0: none
    std::vector<float> left, right;  // 131,072 floats each
    int sampleCount = 32768;
    bool newData = false;
    TumoAcqInfo acq{};
    std::string note;

    // Both curves reset, no overlay, empty note, the acquisition record copied in.
    TumoDocModel();
    // A new document: arrays zeroed, the curve on the grid (48000, 32768, 5,
    // 20000) with zero values and the cursor at 0, the note cleared. The
    // overlay stays.
    void New();
    // "" when read (newData cleared), else the message and nothing changed.
    std::string Open(const std::string& bytes);
    std::string Save() const;
    // The overlay from a .tum file (no note); a refusal keeps the overlay.
    std::string LoadOverlay(const std::string& bytes);
    void SetAsOverlay();
    void DeleteOverlay();
};
