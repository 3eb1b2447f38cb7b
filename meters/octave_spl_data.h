// One octave-band SPL result: ten band levels 31.5 Hz … 16 kHz, the broadband
// level, the weightings, the noise ratings and the user's note.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "meters/meter_overlays.h"

class COctaveSplData {
public:
    static constexpr int kMaxBands = 10;

    COctaveSplData();
    // Band levels, ratings and flags 0, weighting 'A', level 0, time constant 1.0.
    void Reset();

    // The ratings of L0 … L8 (the 16 kHz band is never rated; NC rates L1 … L8).
    void ComputeNR();
    void ComputeNC();
    void ComputePNC();
    void ComputeRC();
    void ComputeNCB();
    // NR, NC, PNC, RC and NCB in this order.
    void ComputeRatings();

    // Every field, the strings included.
    void CopyFrom(const COctaveSplData& other);
    // The .oc1 file: 1, or 0 after the message ("Can't create the file").
    int WriteFile(const std::filesystem::path& path);
    // 1 when the whole file was good: the fields, the ratings, the path and
    // the visible flag are then set. 0 after one message, the record unchanged.
    int ReadFile(const std::filesystem::path& path);
    // The file's bytes as WriteFile writes them.
    std::string FileBytes() const;
    // Energy mean of every band and the level with the visible overlays, then
    // the ratings; 0 (nothing changed) when no overlay is visible.
    int AverageWithOverlays(const MeterOverlays<COctaveSplData>& overlays);

    std::int32_t bandCount = kMaxBands;
    double bandFreqs[kMaxBands] = {31.5, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
    double bandLevels[kMaxBands] = {};
    double level = 0;         // broadband level of the chosen time weighting, dB
    double timeConstant = 1;  // 1.0 Slow, 0.125 Fast, 0.035 Impulse, else the user time in s
    std::int32_t weighting = 'A';
    double nr = 0;
    double nc = 0;
    double pnc = 0;
    double ncb = 0;
    std::int32_t ncbFlags = 0;
    double rc = 0;
    std::int32_t rcFlags = 0;
    std::int32_t colorIndex = 0;
    std::int32_t visible = 0;
    std::filesystem::path filePath = "Untitled.oc1";
    std::string name;
    std::string note;
};
