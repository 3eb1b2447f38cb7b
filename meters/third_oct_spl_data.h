// One third-octave result with loudness: 30 band levels 20 Hz … 16 kHz, the
// wideband level, the weightings, loudness and specific loudness, and the
// texts that name it; its .oc3 file and the average with the overlays.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "meters/meter_overlays.h"

class CThirdOctSplData {
public:
    static constexpr int kMaxBands = 30;
    static constexpr int kSpecificCount = 240;

    std::int32_t bandCount = kMaxBands;
    double bandFreqs[kMaxBands] = {20,   25,   31.5, 40,   50,   63,   80,   100,  125,   160,
                                   200,  250,  315,  400,  500,  630,  800,  1000, 1250,  1600,
                                   2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000};
    double bandLevels[kMaxBands] = {};  // dB, -200 for a band with no signal
    double spl = 0;                     // wideband level with the weighting below, dB
    double timeConstant = 1;            // 1.0 Slow, 0.125 Fast, 0.035 Impulse, else the user time in s
    std::int32_t weighting = 'A';
    std::int32_t diffuseField = 0;      // 1 diffuse, 0 free field
    double loudness = 0;                // N, sone
    double specificLoudness[kSpecificCount] = {};  // N' at 0.1, 0.2, … 24.0 Bark
    std::int32_t colorIndex = 0;
    std::int32_t visible = 0;
    std::filesystem::path filePath = "Untitled.oc3";
    std::string name;
    std::string note;

    // Every field, the strings included.
    void CopyFrom(const CThirdOctSplData& other);
    // Loudness of the 28 bands 25 Hz … 12.5 kHz for the field, and its 240
    // specific values.
    void ComputeLoudness(int fieldFlag);
    std::filesystem::path GetFilePath() const { return filePath; }
    // The .oc3 file: 1, or 0 after the message.
    int WriteFile(const std::filesystem::path& path);
    // 1 when the whole file was good (path and visible flag then set); 0 after
    // one message, the record unchanged.
    int ReadFile(const std::filesystem::path& path);
    std::string FileBytes() const;
    // Energy mean of the bands and the SPL with the visible overlays, then the
    // loudness for the field; 0 (nothing changed) when no overlay is visible.
    int PowerAverageOverlays(const MeterOverlays<CThirdOctSplData>& overlays, int fieldFlag);
};
