// One result of the two-channel level meter: 30 third-octave band levels of
// the left and right input in dBV, the two wideband levels, the weighting and
// the integration time; its .VL3 file and its text and CSV exports.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

class CThirdOct2ChData {
public:
    static constexpr int kMaxBands = 30;

    std::int32_t bandCount = kMaxBands;
    double bandFreqs[kMaxBands] = {20,   25,   31.5, 40,   50,   63,   80,   100,  125,   160,
                                   200,  250,  315,  400,  500,  630,  800,  1000, 1250,  1600,
                                   2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000};
    double leftLevels[kMaxBands] = {};   // dBV
    double rightLevels[kMaxBands] = {};  // dBV
    double leftLevel = 0;                // wideband, dBV
    double rightLevel = 0;
    double integrationTime = 1;          // 1.0 Slow, 0.125 Fast, 0.035 Impulse, else the user time in s
    std::int32_t weighting = 'A';
    std::int32_t colorIndex = 0;
    std::int32_t visible = 0;
    std::filesystem::path filePath = "Untitled.VL3";
    std::string name;
    std::string note;

    void CopyFrom(const CThirdOct2ChData& other);
    // The .VL3 file: 1, or 0 after the message.
    int WriteFile(const std::filesystem::path& path);
    // 1 when the whole file was good (path and visible flag then set); 0 after
    // one message, the record unchanged.
    int ReadFile(const std::filesystem::path& path);
    std::string FileBytes() const;
    // "volt-level.txt" and "volt-level.csv": 1, or 0 after "Can't create the file".
    int ExportText(const std::filesystem::path& path) const;
    int ExportCsv(const std::filesystem::path& path) const;
};
