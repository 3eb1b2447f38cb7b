// The reference curve of a real-time view: a stored power spectrum with the
// sample rate, FFT size and level references in force when it was stored, so
// that it can be redrawn in any unit and axis later, and its .ovs and .ovf files. One
// global instance per view class. GUI thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

struct SpectrumOverlayFileFormat;

class CSpectrumOverlay {
public:
    // pointCount = 0 and the buffer freed.
    void Clear();
    // An overlay exists while it has points and a buffer.
    bool Exists() const { return pointCount != 0 && buffer != nullptr; }

    // Replaces the overlay with the n/2 powers of `power` scaled by gain²
    // (the window's correction factor), divided by the compensation table
    // while the compensation switch is on (bins 1 … n/2 − 1). Callers set
    // micUsed, micSensitivity and levelFactor. An n that is not a power of two
    // from 2 to 262,144, or a failed allocation, leaves the overlay empty.
    void SetFromPower(const float* power, int n, float rate, float gain);
    // The same from a packed n-point real FFT: its power spectrum.
    void SetFromFft(const float* spectrum, int n, float rate);

    // The .ovs file. Save: false with "Cant create file" when the file cannot
    // be written (nothing is left behind), "Overlay curve is not defined!"
    // without an overlay. Load: the overlay changes only on success; a file
    // that is not a whole, sane overlay is refused with its message.
    bool SaveOvs(const std::filesystem::path& path, std::string& message) const;
    bool LoadOvs(const std::filesystem::path& path, std::string& message);
    // The frequency-response views' .ovf file, the same layout with its own
    // signature: version 257 written with extraBinWidth (set to the bin
    // width) before the powers; every version up to 257 read, those before
    // 257 without that word (it then takes the bin width). Messages as
    // above, with "Can't create the file" and "Memory allocation failed !"
    // (or the view's own noMemory text).
    bool SaveOvf(const std::filesystem::path& path, std::string& message);
    bool LoadOvf(const std::filesystem::path& path, std::string& message, const char* noMemory = nullptr);

    std::unique_ptr<float[]> buffer;  // pointCount floats: the curve in dB, then the powers
    float* power = nullptr;           // buffer + pointCount/2: powers of bins 0 … pointCount/2 − 1
    std::int32_t pointCount = 0;      // FFT size; 0: no overlay
    float sampleRate = 0;
    float binWidth = 0;
    std::int32_t micUsed = 0;
    float micSensitivity = 0;         // V/Pa
    float levelFactor = 0;            // full-scale volts (spectrum views) or calibration factor
    float extraBinWidth = 0;          // carried by the frequency-response overlay file only
    std::int32_t kind = 0;            // 0 unless loaded from a file

private:
    bool Save(const SpectrumOverlayFileFormat& format, const std::filesystem::path& path, std::string& message) const;
    bool Load(const SpectrumOverlayFileFormat& format, const std::filesystem::path& path, std::string& message);
    // Fresh buffer of n floats (power set up); false when it cannot be had.
    bool Allocate(int n);
    void Compensate();
};

inline constexpr int kOverlayMaxPoints = 262144;

extern CSpectrumOverlay theVamViewOverlay;
extern CSpectrumOverlay theTranSpectrumOverlay;
extern CSpectrumOverlay theCorrViewOverlay;
extern CSpectrumOverlay theCtfViewOverlay;
