/*
 * Presents the devices of several drivers as one numbered list per direction, and holds what
 * drivers have in common: texts for result codes, sample sizes and the prepared flag of a stream's
 * headers. Every list query first takes its own copy of the driver list under the mutex, then
 * questions the drivers with the lock released. Resolve turns a public number into a driver and
 * that driver's own index, and Name is built on it.
 */
#include "audio/wave_driver.h"

#include <mutex>

#include "audio/driver_loopback.h"
#include "audio/driver_portaudio.h"

namespace audio {

std::string WaveResultText(int code) {
    switch (code) {
    case kWaveOk: return "The operation completed successfully.";
    case kWaveErrError: return "An unspecified error occurred in the audio driver.";
    case kWaveErrBadDevice: return "The device number is out of range: no such audio device is present.";
    case kWaveErrAllocated: return "The audio device is already in use.";
    case kWaveErrInvalHandle: return "The audio device is not open.";
    case kWaveErrNoDriver: return "The audio system is not available.";
    case kWaveErrNoMem: return "Not enough memory for the audio device.";
    case kWaveErrInvalParam: return "An invalid parameter was passed to the audio driver.";
    case kWaveErrBadFormat: return "The audio device does not support this sample format, rate or channel count.";
    case kWaveErrStillPlaying: return "The audio device is still playing.";
    case kWaveErrUnprepared: return "The audio buffer is not prepared.";
    case kWaveErrHost: return "The sound system reported a failure of the audio device.";
    case kWaveErrSettings: return "The settings of the audio device cannot be read.";
    case kWaveErrGone: return "The audio device or its sound server is no longer there.";
    default: return "Unknown audio driver error " + std::to_string(code) + ".";
    }
}

int WaveBytesPerSample(int sampleCode) {
    switch (sampleCode) {
    case 2: return 2;
    case 3: return 3;
    case 4: return 4;
    case 5: return 4;
    default: return 0;
    }
}

// Touches the prepared bit alone, by an atomic OR, so other flags survive and preparing twice does
// no harm.
int WaveStream::Prepare(WaveHeader* h) {
    if (!h || !h->data || h->bufferLength == 0) return kWaveErrInvalParam;
    h->flags.fetch_or(kWhdrPrepared);
    return kWaveOk;
}

int WaveStream::Unprepare(WaveHeader* h) {
    if (!h) return kWaveErrInvalParam;
    // A queued header still belongs to the driver, which keeps a pointer to it until it is marked
    // done, so it cannot be released yet.
    if (h->flags.load() & kWhdrInQueue) return kWaveErrStillPlaying;
    h->flags.fetch_and(~kWhdrPrepared);
    return kWaveOk;
}

namespace {

std::mutex gListMutex;
std::vector<WaveDriver*> gDrivers;
bool gDefaults = true;

// The default drivers are put in at first use, and again after SetDrivers was given an empty list.
// Returning a copy lets callers walk the list while another thread replaces it.
std::vector<WaveDriver*> Drivers() {
    std::lock_guard lock(gListMutex);
    if (gDefaults && gDrivers.empty())
        gDrivers = {&PortAudioDriver::Instance(), &LoopbackDriver::Instance()};
    return gDrivers;
}

}  // namespace

void WaveDeviceList::SetDrivers(std::vector<WaveDriver*> drivers) {
    std::lock_guard lock(gListMutex);
    gDefaults = drivers.empty();
    gDrivers = std::move(drivers);
}

int WaveDeviceList::Count(WaveDir dir) {
    int n = 0;
    for (WaveDriver* d : Drivers()) n += d->DeviceCount(dir);
    return n;
}

std::string WaveDeviceList::Name(WaveDir dir, int number) {
    WaveDriver* d = nullptr;
    int index = 0;
    if (!Resolve(dir, number, d, index)) return {};
    return d->DeviceName(dir, index);
}

// Numbers run on from driver to driver. With drivers of 3 and 2 devices, number 4 fails 4 < 3, the
// base becomes 3, then 4 < 5 gives the second driver and index 1. When the result is false, driver
// and index are left untouched.
bool WaveDeviceList::Resolve(WaveDir dir, int number, WaveDriver*& driver, int& index) {
    const std::vector<WaveDriver*> drivers = Drivers();
    if (number == -1) {
        // The first driver with a default device of this direction.
        for (WaveDriver* d : drivers) {
            const int def = d->DefaultDevice(dir);
            if (def >= 0) {
                driver = d;
                index = def;
                return true;
            }
        }
        return false;
    }
    if (number < 0) return false;
    int base = 0;
    for (WaveDriver* d : drivers) {
        const int n = d->DeviceCount(dir);
        if (number < base + n) {
            driver = d;
            index = number - base;
            return true;
        }
        base += n;
    }
    return false;
}

}  // namespace audio
