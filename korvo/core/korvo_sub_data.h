// Results of Korvo's three voltage-stepped measurements and their files:
// distortion and cone displacement against voltage (.vdx), distortion against
// amplitude (.vsd) and linearity (.vsl). Each record holds at most 201 points;
// the fields are public for the windows, graphs and overlay lists that read
// them. Files are int32 / float32 little-endian without padding, version 256.
// Save, Load and the exports take the full path chosen by the caller, tell a
// failure in a message box and return false; a file is written whole or not
// at all, and a refused file leaves the record as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "shell/ui/path.h"

inline constexpr int kKorvoSubPoints = 201;  // points a record holds
inline constexpr std::int32_t kKorvoSubFileVersion = 256;

// One voltage sweep with THD, D2, D3, intermodulation and cone displacement.
class DisplaceKorvoData {
public:
    CPath path{"untitled.vdx"};
    float reserved = 0.0f;                // stored, not used
    float freq1 = 0.0f;                   // Hz: THD sine, and F1 of the IMD test
    float freq2 = 0.0f;                   // Hz: F2 of the IMD test
    std::int32_t displacementMeasured = 1;
    std::int32_t imdMeasured = 1;
    std::int32_t count = 0;
    std::int32_t d2Count = 0;
    std::int32_t d3Count = 0;
    std::int32_t cursor = 0;
    float voltage[kKorvoSubPoints] = {};         // V
    float displacementMm[kKorvoSubPoints] = {};  // peak, mm
    float thdPct[kKorvoSubPoints] = {};
    float d2Pct[kKorvoSubPoints] = {};
    float d3Pct[kKorvoSubPoints] = {};
    float md2Pct[kKorvoSubPoints] = {};
    float md3Pct[kKorvoSubPoints] = {};

    // Appends a step (false when 201 are held); D2 and D3 have their own counts.
    bool PushVoltage(float volts);
    bool PushD2(float pct);
    bool PushD3(float pct);
    // Values of the last pushed step; false before the first.
    bool SetLastThd(float pct);
    bool SetLastMd2(float pct);
    bool SetLastMd3(float pct);
    bool SetLastDisplacement(float mm);
    // Counts and cursor 0, path "untitled.vdx".
    void Reset();
    void CursorToLast();
    // Cursor search over `voltage`: -1 when empty or above every value.
    int FindCursor(float volts);

    bool Save(const std::filesystem::path& file);
    bool Load(const std::filesystem::path& file);
    std::string InfoText() const;
    void Info() const;  // InfoText in a message box
    bool ExportText(const std::filesystem::path& file) const;
    bool ExportCsv(const std::filesystem::path& file) const;
};

// One distortion-against-amplitude curve.
class DistortionKorvoData {
public:
    std::int32_t mode = 0;  // 0 THD, 1 DIN IMD, 2 SMPTE IMD, 3 CCIF 13+14 kHz, 4 CCIF 19+20 kHz
    CPath path{"untitled.vsd"};
    std::string name;       // in the overlay list
    std::int32_t shown = 1;
    std::int32_t colorIndex = 0;
    float f0 = 0.0f;        // Hz, THD sine
    float f1 = 0.0f;        // Hz, IMD tones
    float f2 = 0.0f;
    float reserved = 0.0f;  // stored, not used
    std::int32_t count = 0;
    std::int32_t cursor = 0;
    float excitationV[kKorvoSubPoints] = {};
    float responseV[kKorvoSubPoints] = {};
    float distortionPct[kKorvoSubPoints] = {};

    bool PushPoint(float excitation, float response, float distortion);
    // Count and cursor 0, path "untitled.vsd".
    void Reset();
    void CursorToLast();
    // Cursor search over `excitationV`.
    int FindCursor(float volts);

    bool Save(const std::filesystem::path& file);
    bool Load(const std::filesystem::path& file);
    // What was measured: "THD for f0=1000.0Hz", … (empty for an unknown
    // mode). The CSV heading closes modes 3 and 4 with ')'.
    std::string ModeText(bool csv = false) const;
    std::string InfoText() const;
    void Info() const;
    // x is the response voltage when xIsResponse, else the excitation.
    bool ExportText(const std::filesystem::path& file, bool xIsResponse) const;
    bool ExportCsv(const std::filesystem::path& file, bool xIsResponse) const;
};

// One linearity curve: response voltage against excitation voltage.
class LinearityKorvoData {
public:
    CPath path{"untitled.vsl"};
    std::string name;
    std::int32_t shown = 1;
    std::int32_t colorIndex = 0;
    float frequency = 0.0f;  // Hz
    std::int32_t count = 0;
    std::int32_t cursor = 0;
    float responseV[kKorvoSubPoints] = {};
    float excitationV[kKorvoSubPoints] = {};

    bool PushPoint(float excitation, float response);
    // Count and cursor 0, path "untitled.vsl".
    void Reset();
    void CursorToLast();
    int FindCursor(float volts);

    bool Save(const std::filesystem::path& file);
    bool Load(const std::filesystem::path& file);
    std::string InfoText() const;
    void Info() const;
    bool ExportText(const std::filesystem::path& file) const;
    bool ExportCsv(const std::filesystem::path& file) const;
};

// The cursor search of the records over the points' values v (ascending):
// before the first value 0; between the first two the nearer (a tie gives the
// second); further on the first at or above x; -1 above every value or
// without points. A result >= 0 becomes `cursor`.
int KorvoFindStepCursor(const float* v, std::int32_t count, float x, std::int32_t& cursor);

// The process-wide records of the three measuring windows, alive until exit,
// and the overlay curves of the distortion and linearity windows (the lists
// own them).
DisplaceKorvoData& KorvoDisplaceData();
DistortionKorvoData& KorvoDistortionData();
LinearityKorvoData& KorvoLinearityData();
std::vector<std::unique_ptr<DistortionKorvoData>>& KorvoDistortionCurves();
std::vector<std::unique_ptr<LinearityKorvoData>>& KorvoLinearityCurves();

// Messages of the files.
inline constexpr const char* kKorvoCantCreateTheFile = "Can't create the file";
inline constexpr const char* kKorvoBadSignature = "Bad file signature";
inline constexpr const char* kKorvoVersionTooNew = "File version newer than current program accept!";
inline constexpr const char* kKorvoWrongVersion = "Wrong file version";
inline constexpr const char* kKorvoBadCounts = "Bad file: a point count is out of range";
inline constexpr const char* kKorvoFileTruncated = "Bad file: it is shorter than its contents";
inline constexpr const char* kKorvoNotFinite = "Bad file: it holds a value that is not a number";
inline constexpr const char* kKorvoCantCreateFile = "Cant create file";
inline constexpr const char* kKorvoCantCreateFileBang = "Can't create file!";
