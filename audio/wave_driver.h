// Sound-card driver interface under the wave device layer.
//
// A driver lists devices per direction, answers format queries and opens
// streams. A stream takes buffer headers in queue order (output: plays them;
// input: fills them) and hands each one back, marked done, through the done
// callback given at open. The done callback runs in the driver's own context
// (a driver thread or whoever pumps a manual clock): it must do little and
// never call back into the stream.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace audio {

enum class WaveDir { Out, In };

// Header flags.
inline constexpr std::uint32_t kWhdrDone = 0x01;
inline constexpr std::uint32_t kWhdrPrepared = 0x02;
inline constexpr std::uint32_t kWhdrInQueue = 0x10;

// One buffer travelling between the layer and a driver. The layer owns the
// memory; a driver holds a pointer from Queue() until it marks it done.
struct WaveHeader {
    std::uint8_t* data = nullptr;
    std::uint32_t bufferLength = 0;            // bytes
    std::atomic<std::uint32_t> bytesRecorded{0};  // input: bytes filled
    std::uintptr_t user = 0;                   // the layer's buffer index
    std::atomic<std::uint32_t> flags{0};
};

// Result codes of every driver operation; 0 is success.
enum WaveResult : int {
    kWaveOk = 0,
    kWaveErrError = 1,          // unspecified failure
    kWaveErrBadDevice = 2,      // device number out of range
    kWaveErrAllocated = 4,      // device busy
    kWaveErrInvalHandle = 5,    // stream not open
    kWaveErrNoDriver = 6,       // audio system not available
    kWaveErrNoMem = 7,
    kWaveErrInvalParam = 11,
    kWaveErrBadFormat = 32,     // format refused
    kWaveErrStillPlaying = 33,
    kWaveErrUnprepared = 34,    // header not prepared
    kWaveErrHost = 40,          // the sound system reported a failure
    kWaveErrSettings = 41,      // the device's own settings cannot be read (the driver's ErrorDetail says which)
    kWaveErrGone = 42,          // the device or its sound server has gone away
};

// Text of a result code, at most 256 characters.
std::string WaveResultText(int code);

// Sample codes: 2 = 16-bit, 3 = 24-bit packed little-endian, 4 = 32-bit int,
// 5 = 32-bit float. Bytes per sample: the code, 4 for code 5; 0 for others.
int WaveBytesPerSample(int sampleCode);

// Called in driver context for every header handed back.
using WaveDoneProc = void (*)(void* context, WaveHeader* header);

class WaveStream {
public:
    virtual ~WaveStream() = default;
    // Prepare / unprepare only set or clear kWhdrPrepared.
    virtual int Prepare(WaveHeader* h);
    virtual int Unprepare(WaveHeader* h);
    // Appends a prepared header (kWaveErrUnprepared otherwise). Output plays
    // queued headers at once unless paused.
    virtual int Queue(WaveHeader* h) = 0;
    // Output: hold the queued headers (silence plays meanwhile) / go on.
    virtual int Pause() = 0;
    virtual int Restart() = 0;
    // Input: begin filling queued headers / stop, handing back a partly filled
    // head header with its recorded byte count.
    virtual int Start() = 0;
    virtual int Stop() = 0;
    // Stops at once and hands back every queued header marked done (a partly
    // filled input header with its byte count). When Reset returns the driver
    // holds no header any more.
    virtual int Reset() = 0;
    // Resets, then releases the device. No callback follows Close.
    virtual int Close() = 0;
    // A running count of the sound card's input overflows (input stream) or
    // output underflows (output stream): samples lost or silence inserted
    // behind the program's back. Any thread.
    virtual std::uint32_t StatusCount() const { return 0; }
    // True when the stream runs on a clock of its own (a sound card, a paced
    // clock); false when its caller advances it (a manual clock), so a pause
    // in delivery is the caller's and never a stall.
    virtual bool SelfClocked() const { return true; }
    // The host's own notice that the device or its sound server went away.
    // Called on the layer's worker thread; must not block.
    virtual bool Lost() { return false; }
    // The layer found the stream stopped delivering: from now on Stop, Reset
    // and Close hand back the headers without waiting on the device (which
    // may never answer again). Any thread; must not block.
    virtual void MarkStalled() {}
};

class WaveDriver {
public:
    virtual ~WaveDriver() = default;
    virtual int DeviceCount(WaveDir dir) = 0;
    virtual std::string DeviceName(WaveDir dir, int index) = 0;
    // Index of the system default device of the direction, -1 when none.
    virtual int DefaultDevice(WaveDir dir) = 0;
    // Accepts (0) or refuses without opening.
    virtual int QueryFormat(WaveDir dir, int index, int channels, int rate, int sampleCode) = 0;
    virtual int Open(WaveDir dir, int index, int channels, int rate, int sampleCode,
                     WaveDoneProc done, void* context, std::unique_ptr<WaveStream>& out) = 0;
    // What the last failed open found, beyond its result code's text; empty when nothing.
    virtual std::string ErrorDetail() const { return {}; }
};

// The device list the layer sees: the devices of each installed driver, one
// driver after the other, numbered 0..N-1 per direction; -1 names the default.
// By default: the PortAudio driver, then the virtual loopback.
class WaveDeviceList {
public:
    // Replaces the drivers (not owned); tests install the loopback alone.
    // An empty list restores the default drivers.
    static void SetDrivers(std::vector<WaveDriver*> drivers);
    static int Count(WaveDir dir);
    static std::string Name(WaveDir dir, int number);
    // Maps a device number to its driver and that driver's own index;
    // false when the number names no device.
    static bool Resolve(WaveDir dir, int number, WaveDriver*& driver, int& index);
};

}  // namespace audio
