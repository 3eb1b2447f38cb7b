/*
 * Settles which device entry to show, derives the right input's full scale and passes the device
 * choice on to the wave layer.
 */
#include "audio/device_setup.h"

#include <cmath>

#include "audio/wave_device.h"

int DeviceListSelection(int stored, int count) {
    if (count <= 0) return -1;
    if (stored == -1) return -1;
    if (stored < 0 || stored >= count) return 0;
    return stored;
}

// 1000 mV with a difference of 20 dB gives 100 mV.
float DeviceSetupRightFullScale(float leftMv, float lrDiffDb) {
    return leftMv / std::pow(10.0f, lrDiffDb / 20.0f);
}

void DeviceSetupToLayer(const DeviceSetupValues& v) {
    audio::WaveSetInDevice(v.inDevice);
    audio::WaveSetOutDevice(v.outDevice);
    audio::WaveSetExtensible(v.extensible);
}
