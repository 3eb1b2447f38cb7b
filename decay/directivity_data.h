// The directivity data set: one smoothed magnitude response per measured
// angle on a fixed logarithmic frequency table (entries of the R80 series of
// preferred numbers), and per third-octave band the polar curve, the
// directivity factor Q, the level at 0° and the full angle between the −6 dB
// points. Built from a series of .pir files, saved and read as a .dpf file,
// exported as text and CSV tables. Window-free; messages go through
// plat::MessageBox. GUI thread only.
//
// The .dpf file (little-endian, no padding): "DPF\0", version 256, frequency
// count F, third-octave band count B3, octave band count B1, response count R,
// smoothing N, note length L, a reserved word; R float angles, F float
// frequencies, B3 and B1 int32 band indices, R × F float levels, L note bytes.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

struct PirParams;

class CDirectivityData {
public:
    static constexpr int kMaxResponses = 360, kMaxThirdOctaves = 50, kMaxOctaves = 16;
    // Entries of the master frequency table: 80 per decade from 1 Hz to 97,500 Hz.
    static constexpr int kMasterCount = 400;
    static constexpr int kMaxFrequencies = kMasterCount;
    static constexpr int kFileVersion = 256;

    int fftSize = 1024, smoothing = 3;
    int frequencyCount = 0, thirdOctaveCount = 0, octaveCount = 0, responseCount = 0;
    std::vector<float> frequencies;  // Hz, ascending
    std::array<int, kMaxThirdOctaves> thirdOctaveIndex{};
    std::array<int, kMaxOctaves> octaveIndex{};
    std::array<float, kMaxResponses> angles{};
    std::vector<std::vector<float>> responses;  // responseCount arrays of frequencyCount dB
    std::array<float, kMaxThirdOctaves> bandLevelAtZero{}, bandFrequency{}, bandQ{}, bandMinus6Angle{};
    std::vector<std::vector<float>> bandPolar;  // per band, responseCount dB; empty: no band results
    int qValid = 0;
    std::string note;
    std::filesystem::path filePath = "Untitled.dpf";

    // The master table (400 values) and the nominal band centres it is matched against.
    static const std::array<float, kMasterCount>& MasterTable();
    static const std::array<float, 50>& NominalThirdOctaves();
    static const std::array<float, 17>& NominalOctaves();

    // Frequency table storage of n entries (contents undefined when the count changes).
    void SetFrequencyCount(int n);
    // Drops every response and the band results; the count becomes 0.
    void FreeResponses();
    // The table entries from low to high and both band index tables.
    void BuildFrequencyTable(float low, float high);
    // Reads a .pir file and appends its response (the angle slot keeps its
    // value; the caller sets it). 1 added; 0 refused, its message shown, the
    // set unchanged (a full set refuses too). The band results are cleared.
    int LoadResponse(const std::filesystem::path& pir);
    // The response of `samples` (block.sampleCount values at block.sampleRate)
    // into slot responseCount, which must be below kMaxResponses; the count is
    // not changed.
    void ComputeResponse(const float* samples, const PirParams& block);
    // A power spectrum of fftSize/2 bins at rate fs onto the frequency table.
    void ResampleSpectrum(const float* power, float* dest, float fs, bool dbInterpolation);
    // 1/N-octave smoothing of a power array on the frequency table, in place.
    void SmoothSpectrum(float* values);
    // With no negative angle, a copy of each response at the negated angle
    // (0° excepted). A set that would exceed 360 responses is left as it is,
    // with a message.
    void MirrorAngles();
    void SortByAngle();
    void NormalizeToMaximum();
    void NormalizeToZeroDegree();
    // Band curves, levels at 0°, Q, −6 dB angles and the Q valid flag; the
    // previous results are cleared first. normalise ≠ 0: each curve relative
    // to its maximum.
    void ComputeBands(int normalise);
    // The third-octave band nearest to f; -1 when there is no band.
    int FindNearestBand(float f) const;
    // 1 when written / read; 0 after the message (an empty set writes nothing
    // and says nothing). A refused file leaves the set as it was.
    int WriteFile(const std::filesystem::path& path);
    int ReadFile(const std::filesystem::path& path);
    // Text and CSV tables; 1 when written.
    int ExportPolar3Text(const std::filesystem::path& path) const;
    int ExportPolar3Csv(const std::filesystem::path& path) const;
    int ExportPolar1Text(const std::filesystem::path& path) const;
    int ExportPolar1Csv(const std::filesystem::path& path) const;
    int ExportDiText(const std::filesystem::path& path) const;
    int ExportDiCsv(const std::filesystem::path& path) const;
    std::filesystem::path GetFilePath() const { return filePath; }

    // The file image WriteFile writes (empty for an empty set).
    std::string EncodeFile() const;
    // Decodes a whole file image into a fresh set (band results not yet
    // computed); "" on success, else the message.
    static std::string DecodeFile(const std::string& bytes, CDirectivityData& out);

private:
    void ClearBands();
};

// The program's one data set.
CDirectivityData* SorvDirectivityDataGet();
