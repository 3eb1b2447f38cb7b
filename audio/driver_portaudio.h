// PortAudio driver: the system's sound cards (ALSA, JACK; PipeWire serves
// both). Every PortAudio device with inputs is an input device, every one with
// outputs an output device, named "<host API>: <device name>".
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "audio/wave_driver.h"

namespace audio {

// The sound libraries under PortAudio (ALSA, JACK) print their device probing
// on stderr: dozens of lines at every start without a sound card. This routes
// their messages to handlers that drop them, unless the environment variable
// SORV_AUDIO_DEBUG is set (to anything but "" or "0"), which lets them through.
// Failures the programs report (a device that cannot be opened) keep their own
// messages. Done once per process, before PortAudio is first initialised;
// true when the messages are dropped.
bool QuietSoundLibraries();

class PortAudioDriver : public WaveDriver {
public:
    // The process-wide driver; PortAudio is initialised at first use and not
    // terminated at exit (see the destructor).
    static PortAudioDriver& Instance();
    ~PortAudioDriver() override;

    int DeviceCount(WaveDir dir) override;
    std::string DeviceName(WaveDir dir, int index) override;
    int DefaultDevice(WaveDir dir) override;
    int QueryFormat(WaveDir dir, int index, int channels, int rate, int sampleCode) override;
    int Open(WaveDir dir, int index, int channels, int rate, int sampleCode, WaveDoneProc done,
             void* context, std::unique_ptr<WaveStream>& out) override;

    // False when PortAudio could not be initialised (then it lists no device).
    bool Available();

private:
    PortAudioDriver() = default;
    struct Device {
        int paIndex;
        std::string name;
        bool floatHost;  // the host API works in floats: convert in the callback
        bool jack;       // PortAudio's JACK host
    };
    static int HostError(const Device& d, int paError);
    void InitLocked();
    const Device* Find(WaveDir dir, int index);

    std::mutex mutex_;
    bool tried_ = false;
    bool ok_ = false;
    std::vector<Device> outs_, ins_;
    int defaultOut_ = -1, defaultIn_ = -1;
};

}  // namespace audio
