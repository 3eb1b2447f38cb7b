// Wave device layer: the one output and one input device of the program, each
// with a ring of eight buffers of 4096 frames circulating between the driver
// and the layer's user. The user supplies a fill callback (output) and a
// consume callback (input); they run on the side's worker thread.
#pragma once

#include <cstdint>
#include <string>

namespace audio {

// (buffer, byte count, channels, sample format code) -> nonzero to go on, 0 to stop.
using WaveFillProc = int (*)(void* buffer, std::uint32_t bytes, int channels, int sampleCode);
using WaveConsumeProc = int (*)(void* buffer, std::uint32_t bytes, int channels, int sampleCode);

inline constexpr int kWaveFramesPerBuffer = 4096;
inline constexpr int kWaveBuffers = 8;
inline constexpr std::size_t kWaveErrorTextSize = 336;

inline constexpr std::uint16_t kWaveFormatPcm = 1;
inline constexpr std::uint16_t kWaveFormatFloat = 3;
inline constexpr std::uint16_t kWaveFormatExtensible = 0xFFFE;

enum class WaveSubFormat : std::uint8_t { None, Pcm, Float, Other };

// A wave format block, plain or extensible.
struct WaveFormat {
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSec = 0;
    std::uint32_t avgBytesPerSec = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t cbSize = 0;
    // Extensible part (cbSize >= 22).
    std::uint16_t validBitsPerSample = 0;
    std::uint32_t channelMask = 0;
    WaveSubFormat subFormat = WaveSubFormat::None;
};

void WaveSetCallbackMode(int modeBits);
int WaveGetCallbackMode();
void WaveSetOutDevice(int number);
void WaveSetInDevice(int number);
int WaveGetOutDevice();
int WaveGetInDevice();
void WaveSetExtensible(int on);
int WaveGetExtensible();
int WaveIsOutputOpen();
int WaveIsInputOpen();
int WaveInFramesPerBuffer();
// Input overflows / output underflows the sound card reported on the open
// input / output stream (a running count; 0 when the side is closed).
std::uint32_t WaveInOverflowCount();
std::uint32_t WaveOutUnderflowCount();
const char* WaveErrorText();

// A started side whose stream stops delivering — no buffer back for
// max(1 s, 8 buffer lengths) while the driver holds some, or the sound
// system's own notice that the device or its server went away — stops: its
// callback is not called again, the error text becomes "The sound device
// stopped: <device name>" and the stopped procedure is called once, on the
// side's worker thread (output: true for the output side). Closing the side
// then returns at once. A stream its caller clocks (the manual loopback) is
// never taken for stopped.
using WaveStoppedProc = void (*)(bool output);
// Installs the procedure (nullptr: none); the starts of a run install theirs.
void WaveSetStoppedProc(WaveStoppedProc proc);
// The text of the last stop, "" before any.
std::string WaveStoppedText();
// Whether the device of an open side stopped: reported already, or its host
// says now that the device or its server went away (then reported as the
// watch reports it). A window that meets an input overrun asks: the overrun
// of a device that went away is its stop.
bool WaveDeviceStopped();
// The engine message a run posts to its window when its device stopped;
// the window ends the run as its Stop would and shows WaveStoppedText().
inline constexpr unsigned UM_DEVICE_STOPPED = 0x717;

// Device lists: numbers 0..count-1 in a stable order.
int WaveOutGetNumDevs();
int WaveInGetNumDevs();
std::string WaveOutDeviceName(int number);
std::string WaveInDeviceName(int number);

WaveFormat WaveMakeFormat(int rate, int channels, int sampleCode, std::uint32_t channelMask);
int WaveCheckFormat(const WaveFormat& format);

int WaveOutQuery(int channels, int sampleCode, int rate, std::uint32_t channelMask);
int WaveInQuery(int channels, int sampleCode, int rate, std::uint32_t channelMask);

int WaveOutOpen(int channels, int sampleCode, int rate, WaveFillProc fill, std::uint32_t channelMask);
int WaveInOpen(int channels, int sampleCode, int rate, WaveConsumeProc consume,
               std::uint32_t channelMask);
int WaveOutStart();
int WaveInStart();
int WaveOutClose();
int WaveInClose();

}  // namespace audio
