// What the audio device setup dialog edits, and the window-free parts of its
// logic, shared by the programs that build the dialog.
#pragma once

#include <cstdint>

#include "audio/cal_file.h"

struct DeviceSetupValues {
    int inDevice = 0;   // -1: nothing selected, the system default device
    int outDevice = 0;
    int pcmFormat = 2;  // 2 16-bit, 3 24-bit, 4 32-bit integer, 5 32-bit float
    int extensible = 0;
    CalRecord chain;    // the values a .cal file holds
    float lineIn2FullScaleMv = 1000.0f;  // the right input's full scale, made on OK
    bool operator==(const DeviceSetupValues&) const = default;
};

// Ranges of the dialog's numeric fields (single precision, bounds included).
struct DeviceSetupRange {
    float lo, hi;
    bool Contains(double v) const { return v >= lo && v <= hi; }
};
inline constexpr DeviceSetupRange kLineInRange{1.0f, 100000.0f};
inline constexpr DeviceSetupRange kGainRange{1e-7f, 1e7f};  // external preamplifiers
inline constexpr DeviceSetupRange kLineOutRange{0.1f, 100000.0f};
inline constexpr DeviceSetupRange kLrDiffRange{-50.0f, 50.0f};
inline constexpr DeviceSetupRange kPowerAmpRange{0.0001f, 10000.0f};
inline constexpr DeviceSetupRange kMicSensRange{0.0001f, 10000.0f};

// The entry a device combo selects: the stored number when it names a
// device (or is -1, nothing selected), else the first entry; -1 when the list
// is empty.
int DeviceListSelection(int stored, int count);

// The right input's full scale: left / 10^(LRdiffdB / 20), in single precision.
float DeviceSetupRightFullScale(float leftMv, float lrDiffDb);

// Hands the devices and the extensible flag to the wave device layer.
void DeviceSetupToLayer(const DeviceSetupValues& v);
