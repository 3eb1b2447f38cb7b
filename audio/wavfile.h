// RIFF WAVE files: a simple reader/writer for mono and stereo files
// (WavFile), a writer for any PCM or float layout with the extensible header
// (WavMmioWriter, fed through WavSampleBlock).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// Packs up to four characters of a chunk id, padding with spaces ("fmt" -> "fmt ").
std::uint32_t WavFourCC(const char* id);

// WavFile result codes.
enum WavCode : int {
    kWavOk = 0,
    kWavNoData = 1,       // data chunk not found
    kWavIoError = 3,      // input/output failure or not a valid file
    kWavBadArgument = 4,  // bad argument or wrong mode
};

// The 24-byte format chunk of a file written by WavFile.
struct WavFormatChunk {
    std::uint32_t id = WavFourCC("fmt ");
    std::uint32_t size = 16;
    std::uint16_t formatTag = 1;
    std::uint16_t channels = 2;
    std::uint32_t sampleRate = 44100;
    std::uint32_t avgBytesPerSec = 176400;
    std::uint16_t blockAlign = 4;
    std::uint16_t bitsPerSample = 16;

    // Rate, bits and channels with block align and byte rate; the tag stays.
    void SetPcm(int rate, int bits, int channels);
    // IEEE float, 32 bits.
    void SetFloat(int rate, int channels);
    // Checks a chunk read from a file (PCM of 8, 16 or 24 bits, one or two
    // channels) and corrects an inconsistent block align or byte rate. On
    // refusal sets message (empty when the chunk is simply not a format chunk)
    // and returns false.
    bool Validate(std::string& message);
};

// Where a RIFF WAVE file keeps its format and its samples, found by walking
// the chunks by their sizes (with the pad byte of odd sizes). `format` is the
// first "fmt " chunk as stored; an extensible header's 16-byte sub-format is
// in `subFormat`. The data is the first "data" chunk after it, its size
// clamped to what the file holds; `dataTruncated` says that the chunk
// announces more bytes than that. Every reader then reads what the file holds
// and says so with kWavTruncatedText.
struct WavChunks {
    WavFormatChunk format;
    bool extensible = false;
    std::array<std::uint8_t, 16> subFormat{};
    std::int64_t dataOffset = 0;
    std::int64_t dataBytes = 0;
    bool dataTruncated = false;
};

inline constexpr const char* kWavTruncatedText =
    "The wav file is truncated: only the samples it holds are read";

enum class WavFind {
    kOk,
    kNotWave,    // too short, unreadable, or not RIFF/WAVE
    kTruncated,  // a format chunk that the file does not hold whole
    kNoFormat,   // no "fmt " chunk before "data"
    kNoData,     // a format chunk but no "data" chunk
};

// Reads the chunk layout of an open file (any position); `out.format` is
// filled whenever a format chunk was found.
WavFind WavFindChunks(std::FILE* f, WavChunks& out);

class WavFile {
public:
    WavFile() = default;
    ~WavFile();
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;

    // Mode 1 writes ("wb", with an 8-byte RIFF header of size 0), 2 reads ("rb").
    int Open(const std::filesystem::path& name, int mode);
    // New file for bits 8 or 16 and 1 or 2 channels.
    int CreatePcm(const std::filesystem::path& name, int rate, int bits, int channels);
    // New 32-bit float file, 1 or 2 channels.
    int CreateFloat(const std::filesystem::path& name, int rate, int channels);
    // One sample of a PCM file: 1 byte for 8 bits (0 ... 255), 2 bytes for
    // 16 bits; values outside the width saturate.
    int WriteSampleInt(int sample);
    // One sample of a float file.
    int WriteSampleFloat(float sample);

    // Opens a PCM file of 8, 16 or 24 bits, one or two channels. Refusals of
    // the format show their message in a message box.
    int OpenRead(const std::filesystem::path& name);
    // One sample: 8-bit (v - 128) / 128, 16-bit v / 32768, 24-bit v * 256 / 2,147,483,392.
    int ReadSample(float& x);
    int ReadStereoSample(float& left, float& right);

    int GetSampleRate() const { return static_cast<int>(format_.sampleRate); }
    int GetBitsPerSample() const { return format_.bitsPerSample; }
    int GetChannels() const { return format_.channels; }
    // Frames of the data chunk that the file really holds.
    std::int64_t GetFrames() const { return frames_; }
    // The data chunk announces more than the file holds (GetFrames counts
    // what it holds); the caller says so with kWavTruncatedText.
    bool IsTruncated() const { return truncated_; }
    // The text of the last refusal of OpenRead (also shown in the message box).
    const std::string& LastMessage() const { return message_; }

    // Writing: completes the data and RIFF sizes, then closes; kWavIoError when
    // any write or the size patch failed (the sizes then claim only what the
    // file holds). Reading: closes.
    int Close();

private:
    int CreateWith(const std::filesystem::path& name, const WavFormatChunk& format);
    int WriteBytes(const void* data, std::size_t n, bool sample);
    int ReadRaw(std::uint8_t* p, int n);
    int Refuse(int code, const std::string& message);

    std::uint32_t riffSize_ = 0;
    int mode_ = 0;  // 0 closed, 1 writing, 2 reading
    bool writeFailed_ = false;
    std::FILE* file_ = nullptr;
    WavFormatChunk format_;
    std::uint32_t dataSize_ = 0;
    long dataHeaderPos_ = 0;
    long factPos_ = 0;  // the frame count of a float file's "fact" chunk
    std::int64_t frames_ = 0;
    bool truncated_ = false;
    std::int64_t samplesLeft_ = 0;  // reading: samples of the data chunk not read yet
    std::filesystem::path name_;
    std::string message_;
};

// Format structure of WavMmioWriter: the plain part, and the extension of
// WAVE_FORMAT_EXTENSIBLE (tag 0xFFFE, cbSize 22).
struct WavFormatEx {
    std::uint16_t formatTag = 1;
    std::uint16_t channels = 2;
    std::uint32_t samplesPerSec = 44100;
    std::uint32_t avgBytesPerSec = 176400;
    std::uint16_t blockAlign = 4;
    std::uint16_t bitsPerSample = 16;
    std::uint16_t cbSize = 0;
    std::uint16_t validBitsPerSample = 0;
    std::uint32_t channelMask = 0;
    std::array<std::uint8_t, 16> subFormat{};
};

constexpr std::uint16_t kWavTagPcm = 1;
constexpr std::uint16_t kWavTagFloat = 3;
constexpr std::uint16_t kWavTagExtensible = 0xFFFE;

WavFormatEx WavMakePcmFormat(int channels, int rate, int bytesPerSample);
WavFormatEx WavMakeFloatFormat(int channels, int rate);
WavFormatEx WavMakeExtensiblePcmFormat(int channels, int rate, int bytesPerSample, std::uint32_t channelMask);
WavFormatEx WavMakeExtensibleFloatFormat(int channels, int rate, std::uint32_t channelMask);

// A format block WavMmioWriter writes: PCM of 8, 16, 24 or 32 bits or float of
// 32 or 64 bits, plain (cbSize 0) or extensible (cbSize 22, the PCM or float
// sub-format, valid bits within the width), with the block align and byte rate
// its channels, width and rate give.
bool WavFormatIsWritable(const WavFormatEx& format);

// Writes a RIFF WAVE file: "fmt " (16 bytes for PCM, else 18 or 40), "fact"
// and "data"; the chunk sizes and the frame count in "fact" are filled in at Close.
class WavMmioWriter {
public:
    enum Result : int { kOk = 0, kNoFile = 1, kBadArgument = 2, kIoFailure = 3 };

    WavMmioWriter() = default;
    ~WavMmioWriter();
    WavMmioWriter(const WavMmioWriter&) = delete;
    WavMmioWriter& operator=(const WavMmioWriter&) = delete;

    // kBadArgument for a format WavFormatIsWritable refuses (no file is made).
    int Open(const std::filesystem::path& name, const WavFormatEx& format);
    int Write(const void* bytes, std::size_t count);
    int Close();
    bool IsOpen() const { return file_ != nullptr; }

private:
    std::FILE* file_ = nullptr;
    WavFormatEx format_;
    long factPos_ = 0;
    long dataPos_ = 0;
    std::uint64_t dataBytes_ = 0;
    bool failed_ = false;
};

// One block of interleaved samples for WavMmioWriter: 2048 frames in the
// layout of a sample code (1 = 8-bit, 2 = 16-bit, 3 = 24-bit, 4 = 32-bit
// integer, 5 = float). Integer stores saturate at the format's extremes.
class WavSampleBlock {
public:
    static constexpr int kFrames = 2048;

    // False for a channel count outside 1 ... 8 or a code outside 1 ... 5.
    bool Setup(int channels, int rate, int sampleCode);
    void Store(int frame, int channel, float x);
    const std::uint8_t* Bytes() const { return bytes_.data(); }
    std::size_t ByteCount() const { return bytes_.size(); }
    int BlockAlign() const { return blockAlign_; }
    int Channels() const { return channels_; }
    int Rate() const { return rate_; }
    int SampleCode() const { return code_; }

private:
    std::vector<std::uint8_t> bytes_;
    int channels_ = 0;
    int rate_ = 0;
    int code_ = 0;
    int bytesPerSample_ = 0;
    int blockAlign_ = 0;
};
