/*
 * Reads and writes WAV files and packs float samples into raw sample bytes. WavFile works in one
 * mode at a time: a writer puts out headers with zero sizes, appends samples and has Close fill in
 * the sizes, while a reader finds the chunks, checks the format and then hands out one sample per
 * call as a float. WavMmioWriter follows the same write, then complete, scheme for a wider set of
 * formats and takes bytes that are already encoded. In both writers a failed write is remembered
 * until Close, whose result tells whether the file is whole.
 */
#include "audio/wavfile.h"

#include "audio/sample_convert.h"
#include "platform/files.h"
#include "platform/message_box.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <system_error>

namespace {

// Chunk and RIFF sizes are 32-bit fields, so both writers measure their growth against this value.
constexpr std::uint32_t kMaxChunk = 0xFFFFFFFFu;

constexpr std::array<std::uint8_t, 16> kSubFormatPcm = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                                        0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr std::array<std::uint8_t, 16> kSubFormatFloat = {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                                          0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

bool PutWord(std::FILE* f, std::uint32_t v)
{
    std::uint8_t b[4];
    sample::Put32(b, v);
    return std::fwrite(b, 1, 4, f) == 4;
}

// Builds the two bytes by hand, low byte first, so the file comes out the same whatever the host's
// byte order.
bool PutHalf(std::FILE* f, std::uint16_t v)
{
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
    return std::fwrite(b, 1, 2, f) == 2;
}

// Puts the position back where it was. WavFile::Close relies on this, as it appends its pad byte
// straight after asking for the length. The result is -1 when the length cannot be found.
std::int64_t FileLength(std::FILE* f)
{
    const long here = std::ftell(f);
    if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
    const long end = std::ftell(f);
    std::fseek(f, here, SEEK_SET);
    return end;
}

}  // namespace

// Ids shorter than four characters are filled up with spaces, so "fmt" and "fmt " give the same
// value, and a null id gives four spaces.
std::uint32_t WavFourCC(const char* id)
{
    std::uint8_t c[4] = {' ', ' ', ' ', ' '};
    for (int k = 0; k < 4 && id && id[k]; ++k) c[k] = static_cast<std::uint8_t>(id[k]);
    return sample::Get32(c);
}

// ---------------------------------------------------------------- format chunk

void WavFormatChunk::SetPcm(int rate, int bits, int ch)
{
    // The format tag is not set here, unlike in SetFloat, so it must already be the PCM one.
    sampleRate = static_cast<std::uint32_t>(rate);
    bitsPerSample = static_cast<std::uint16_t>(bits);
    channels = static_cast<std::uint16_t>(ch);
    blockAlign = static_cast<std::uint16_t>(ch * bits / 8);
    // The product is taken in 64 bits and divided last. For 44100 Hz, 16 bits and 2 channels the
    // block is 4 bytes and the rate 176400 bytes per second.
    avgBytesPerSec = static_cast<std::uint32_t>(static_cast<std::int64_t>(ch) * bits * rate / 8);
}

void WavFormatChunk::SetFloat(int rate, int ch)
{
    formatTag = 3;
    sampleRate = static_cast<std::uint32_t>(rate);
    bitsPerSample = 32;
    channels = static_cast<std::uint16_t>(ch);
    blockAlign = static_cast<std::uint16_t>(4 * ch);
    avgBytesPerSec = static_cast<std::uint32_t>(4 * static_cast<std::int64_t>(ch) * rate);
}

// Judges the format a reader met. A wrong id fails with an empty message, which Refuse takes as a
// reason to show no box; the other refusals carry a text for the user.
bool WavFormatChunk::Validate(std::string& message)
{
    message.clear();
    if (id != WavFourCC("fmt ")) return false;
    if (formatTag != 1) {
        message = "Only PCM .wav format supported!";
        return false;
    }
    if (channels != 1 && channels != 2) {
        message = "Only mono, and stereo .wav format supported!";
        return false;
    }
    if (bitsPerSample != 8 && bitsPerSample != 16 && bitsPerSample != 24) {
        message = "Only 8, 16 and 24-bit PCM .wav format supported!";
        return false;
    }
    // The derived fields are corrected, not refused, since the channel and bit counts already fix
    // them: 24-bit stereo gives 2 * 3 = 6. After this blockAlign cannot be zero, and OpenRead
    // divides by it.
    const std::uint16_t align = static_cast<std::uint16_t>(channels * (bitsPerSample / 8));
    if (blockAlign != align) blockAlign = align;
    const std::uint64_t bytesPerSec = static_cast<std::uint64_t>(align) * sampleRate;
    if (avgBytesPerSec != bytesPerSec) avgBytesPerSec = static_cast<std::uint32_t>(bytesPerSec);
    return true;
}

// ---------------------------------------------------------------- WavFile

WavFile::~WavFile()
{
    // The result of Close is lost here, so a writer that wants to know of a failure must call
    // Close itself.
    Close();
}

// Mode 1 writes and mode 2 reads. A file that is still open is closed first, even when the new
// arguments are then refused.
int WavFile::Open(const std::filesystem::path& name, int mode)
{
    Close();
    if (name.empty() || (mode != 1 && mode != 2)) return kWavBadArgument;
    // Reading asks for a regular file first, because on some systems fopen succeeds on a directory
    // and only the later reads fail.
    file_ = mode == 1 || plat::IsRegularFile(name) ? std::fopen(name.c_str(), mode == 1 ? "wb" : "rb") : nullptr;
    if (!file_) return kWavIoError;
    name_ = name;
    mode_ = mode;
    writeFailed_ = false;
    riffSize_ = 0;
    dataSize_ = 0;
    dataHeaderPos_ = 0;
    factPos_ = 0;
    frames_ = 0;
    samplesLeft_ = 0;
    // The zero is a placeholder that Close overwrites. These 8 bytes are not counted in riffSize_,
    // just as the RIFF size field leaves them out.
    if (mode == 1) {
        if (!PutWord(file_, WavFourCC("RIFF")) || !PutWord(file_, 0)) {
            std::fclose(file_);
            file_ = nullptr;
            mode_ = 0;
            std::error_code ec;
            std::filesystem::remove(name, ec);
            return kWavIoError;
        }
    }
    return kWavOk;
}

int WavFile::CreatePcm(const std::filesystem::path& name, int rate, int bits, int channels)
{
    // The bit depths are those WriteSampleInt can write. 24-bit files can be read by this class
    // but not created.
    if (name.empty() || (bits != 8 && bits != 16) || (channels != 1 && channels != 2) || rate <= 0)
        return kWavBadArgument;
    WavFormatChunk format;
    format.SetPcm(rate, bits, channels);
    return CreateWith(name, format);
}

int WavFile::CreateFloat(const std::filesystem::path& name, int rate, int channels)
{
    if (name.empty() || (channels != 1 && channels != 2) || rate <= 0) return kWavBadArgument;
    WavFormatChunk format;
    format.SetFloat(rate, channels);
    return CreateWith(name, format);
}

// Opens the file and writes everything up to the first sample. WriteBytes gets false for these
// bytes so that they count towards the RIFF size but not the data size.
int WavFile::CreateWith(const std::filesystem::path& name, const WavFormatChunk& format)
{
    if (int rc = Open(name, 1); rc != kWavOk) return rc;
    format_ = format;
    // A float file's format chunk carries its (empty) extension size and a
    // "fact" chunk with the frame count follows, as readers of float files expect.
    const bool extended = format_.formatTag != 1;
    // 16 bytes of format fields plus the 2-byte extension size.
    if (extended) format_.size = 18;
    std::uint8_t b[36];
    sample::Put32(b, WavFourCC("WAVE"));
    sample::Put32(b + 4, format_.id);
    sample::Put32(b + 8, format_.size);
    sample::Put16(b + 12, static_cast<std::int16_t>(format_.formatTag));
    sample::Put16(b + 14, static_cast<std::int16_t>(format_.channels));
    sample::Put32(b + 16, format_.sampleRate);
    sample::Put32(b + 20, format_.avgBytesPerSec);
    sample::Put16(b + 24, static_cast<std::int16_t>(format_.blockAlign));
    sample::Put16(b + 26, static_cast<std::int16_t>(format_.bitsPerSample));
    // 28 bytes: 4 for "WAVE", 8 for the chunk's id and size, 16 for its fields. The buffer is then
    // reused for the chunks that follow.
    int rc = WriteBytes(b, 28, false);
    factPos_ = 0;
    if (extended && rc == kWavOk) {
        sample::Put16(b, 0);
        sample::Put32(b + 2, WavFourCC("fact"));
        sample::Put32(b + 6, 4);
        sample::Put32(b + 10, 0);
        rc = WriteBytes(b, 14, false);
        // Position of the frame count, the last 4 bytes just written. It stays 0 for PCM, which
        // tells Close that there is no such chunk.
        factPos_ = std::ftell(file_) - 4;
    }
    // Taken before the id is written, so it marks the start of the chunk header and the samples
    // begin 8 bytes later. In a PCM file that is 8 + 28 = 36, with samples from byte 44.
    dataHeaderPos_ = std::ftell(file_);
    sample::Put32(b, WavFourCC("data"));
    sample::Put32(b + 4, 0);
    if (rc == kWavOk) rc = WriteBytes(b, 8, false);
    if (rc != kWavOk) {
        // A file without its headers is no WAV file: remove it.
        std::fclose(file_);
        file_ = nullptr;
        mode_ = 0;
        std::error_code ec;
        std::filesystem::remove(name, ec);
    }
    return rc;
}

// All bytes after the first 8 pass through here, which keeps riffSize_ in step with the file. The
// test keeps 13 bytes in reserve, room enough for the pad byte Close may add. Counters move only
// after a full write, and writeFailed_ stays set even if later writes succeed.
int WavFile::WriteBytes(const void* data, std::size_t n, bool isSample)
{
    if (mode_ != 1 || !file_) return kWavBadArgument;
    // The RIFF size field must hold the whole file less 8 bytes. A refused or
    // short write leaves the file without what the caller gave: Close reports it.
    if (static_cast<std::uint64_t>(riffSize_) + n + 8 + 4 + 1 > kMaxChunk ||
        std::fwrite(data, 1, n, file_) != n) {
        writeFailed_ = true;
        return kWavIoError;
    }
    riffSize_ += static_cast<std::uint32_t>(n);
    if (isSample) dataSize_ += static_cast<std::uint32_t>(n);
    return kWavOk;
}

// Takes one channel's sample, so a stereo caller alternates left and right. The value is on the
// file's own scale and is clamped, not scaled: 8-bit samples are unsigned, so 300 is stored as 255
// and -5 as 0.
int WavFile::WriteSampleInt(int value)
{
    if (mode_ != 1 || format_.formatTag != 1) return kWavBadArgument;
    if (format_.bitsPerSample == 8) {
        const auto b = static_cast<std::uint8_t>(sample::ClampInt(value, 0, 255));
        return WriteBytes(&b, 1, true);
    }
    std::uint8_t b[2];
    sample::Put16(b, static_cast<std::int16_t>(sample::ClampInt(value, -32768, 32767)));
    return WriteBytes(b, 2, true);
}

int WavFile::WriteSampleFloat(float value)
{
    if (mode_ != 1 || format_.formatTag != 3) return kWavBadArgument;
    std::uint32_t u;
    // The bit pattern is stored as it is, without clamping, so values beyond 1.0 are kept.
    std::memcpy(&u, &value, 4);
    std::uint8_t b[4];
    sample::Put32(b, u);
    return WriteBytes(b, 4, true);
}

// The common way out for a file that OpenRead will not accept. The file is closed before the box
// appears, so it is not held open while the user reads.
int WavFile::Refuse(int code, const std::string& message)
{
    message_ = message;
    Close();
    if (!message.empty()) plat::MessageBox(message);
    return code;
}

// Walks the chunks from byte 12 up to the first data chunk. The first format chunk counts and
// later ones are skipped like unknown chunks. The format must come before the data, otherwise the
// result is kNoFormat.
WavFind WavFindChunks(std::FILE* f, WavChunks& out)
{
    out = WavChunks{};
    const std::int64_t length = FileLength(f);
    std::uint8_t h[12];
    if (length < 12 || std::fseek(f, 0, SEEK_SET) != 0 || std::fread(h, 1, 12, f) != 12)
        return WavFind::kNotWave;
    if (sample::Get32(h) != WavFourCC("RIFF") || sample::Get32(h + 8) != WavFourCC("WAVE"))
        return WavFind::kNotWave;
    bool haveFormat = false;
    std::int64_t pos = 12;
    while (pos + 8 <= length) {
        if (std::fseek(f, static_cast<long>(pos), SEEK_SET) != 0 || std::fread(h, 1, 8, f) != 8)
            return WavFind::kNotWave;
        const std::uint32_t id = sample::Get32(h);
        const std::uint32_t size = sample::Get32(h + 4);
        const std::int64_t body = pos + 8;
        if (id == WavFourCC("fmt ") && !haveFormat) {
            std::uint8_t b[40] = {};
            if (size < 16 || body + 16 > length) return WavFind::kTruncated;
            // The 40-byte form is read only if both the declared size and the file have room for
            // it. Otherwise the 16 basic bytes are taken and extensible stays false, so a file
            // with the extensible tag keeps that tag and is refused by Validate.
            const std::size_t want = size >= 40 && body + 40 <= length ? 40 : 16;
            if (std::fread(b, 1, want, f) != want) return WavFind::kTruncated;
            WavFormatChunk& c = out.format;
            c.id = id;
            c.size = size;
            c.formatTag = sample::Get16(b);
            c.channels = sample::Get16(b + 2);
            c.sampleRate = sample::Get32(b + 4);
            c.avgBytesPerSec = sample::Get32(b + 8);
            c.blockAlign = sample::Get16(b + 12);
            c.bitsPerSample = sample::Get16(b + 14);
            if (c.formatTag == kWavTagExtensible && want == 40) {
                out.extensible = true;
                std::memcpy(out.subFormat.data(), b + 24, 16);
            }
            haveFormat = true;
        } else if (id == WavFourCC("data")) {
            if (!haveFormat) return WavFind::kNoFormat;
            out.dataOffset = body;
            // The declared size is cut to what the file holds: with 1000 bytes declared and 600
            // left, dataBytes is 600 and dataTruncated is set.
            out.dataBytes = std::max<std::int64_t>(0, std::min<std::int64_t>(size, length - body));
            out.dataTruncated = out.dataBytes < std::int64_t(size);
            return WavFind::kOk;
        }
        // Chunks start on even offsets, so an odd size is followed by a pad byte: a size of 5
        // moves on by 8 + 5 + 1 = 14. The sum is 64-bit, so a huge size ends the loop instead of
        // wrapping back into the file.
        pos = body + static_cast<std::int64_t>(size) + (size & 1);
    }
    return haveFormat ? WavFind::kNoData : WavFind::kNoFormat;
}

// Leaves the file at its first sample with the counters set, or closed again. The text of a
// refusal is kept in message_.
int WavFile::OpenRead(const std::filesystem::path& name)
{
    message_.clear();
    if (int rc = Open(name, 2); rc != kWavOk) return rc == kWavBadArgument ? rc : kWavIoError;
    WavChunks chunks;
    const WavFind found = WavFindChunks(file_, chunks);
    // These cases are refused without a box. Missing data is left for later, so that an
    // unsupported format is reported first.
    if (found == WavFind::kNotWave || found == WavFind::kTruncated || found == WavFind::kNoFormat)
        return Refuse(kWavIoError, "");
    WavFormatChunk chunk = chunks.format;
    // The extensible header with the PCM sub-format is plain PCM.
    if (chunks.extensible && chunks.subFormat == kSubFormatPcm) chunk.formatTag = kWavTagPcm;
    std::string message;
    if (!chunk.Validate(message)) return Refuse(kWavIoError, message);
    format_ = chunk;
    if (found == WavFind::kNoData) return Refuse(kWavNoData, "Error 5 Can't find the data tag!");
    truncated_ = chunks.dataTruncated;
    // Only whole frames count. With 602 bytes of 16-bit stereo, 602 / 4 gives 150 frames, so 300
    // samples may be read and dataSize_ becomes 600.
    frames_ = chunks.dataBytes / format_.blockAlign;
    samplesLeft_ = frames_ * format_.channels;
    dataSize_ = static_cast<std::uint32_t>(frames_ * format_.blockAlign);
    if (std::fseek(file_, static_cast<long>(chunks.dataOffset), SEEK_SET) != 0) return Refuse(kWavIoError, "");
    return kWavOk;
}

// Reads the n bytes of one sample; samplesLeft_ counts samples, not bytes. The count keeps chunks
// behind the data from being read as sound. Its end and a short read give the same code,
// kWavIoError.
int WavFile::ReadRaw(std::uint8_t* p, int n)
{
    if (mode_ != 2 || !file_) return kWavBadArgument;
    if (samplesLeft_ <= 0) return kWavIoError;
    if (std::fread(p, 1, static_cast<std::size_t>(n), file_) != static_cast<std::size_t>(n)) return kWavIoError;
    --samplesLeft_;
    return kWavOk;
}

int WavFile::ReadSample(float& x)
{
    std::uint8_t b[3];
    switch (format_.bitsPerSample) {
    case 8:
        if (int rc = ReadRaw(b, 1); rc != kWavOk) return rc;
        x = sample::FromU8(b[0]);
        return kWavOk;
    case 16:
        if (int rc = ReadRaw(b, 2); rc != kWavOk) return rc;
        // The cast brings back the sign: bytes FF FF become -1, not 65535. The range is -1.0 up to
        // 32767 / 32768, just under 1.0.
        x = static_cast<float>(static_cast<std::int16_t>(sample::Get16(b)) / 32768.0);
        return kWavOk;
    case 24:
        if (int rc = ReadRaw(b, 3); rc != kWavOk) return rc;
        x = static_cast<float>(sample::Get24(b) / 2147483392.0);
        return kWavOk;
    default:
        return kWavBadArgument;
    }
}

// Takes the next two samples, whatever the channel count, so on a mono file it would return two
// successive frames. If the second read fails, left has already been changed.
int WavFile::ReadStereoSample(float& left, float& right)
{
    if (int rc = ReadSample(left); rc != kWavOk) return rc;
    return ReadSample(right);
}

// Completes a written file. The order matters: flush, measure, cut the data size to the real
// length, pad, then write the sizes. For 100 samples of 16-bit mono the file is 44 + 200 = 244
// bytes, the data size 200 and the RIFF size 236. A file that fails here stays on disk, unlike one
// whose headers could not be written.
int WavFile::Close()
{
    if (!file_) {
        mode_ = 0;
        return kWavOk;
    }
    // A write that failed earlier makes the result an error even if every step below succeeds.
    int rc = writeFailed_ && mode_ == 1 ? kWavIoError : kWavOk;
    if (mode_ == 1) {
        // Every byte reaches the file (or the failure shows) before the sizes
        // are taken from it.
        if (std::fflush(file_) != 0) rc = kWavIoError;
        // A data chunk claims no byte the file does not hold.
        const bool dataHeader = dataHeaderPos_ > 0;
        std::int64_t length = FileLength(file_);
        if (dataHeader && length >= dataHeaderPos_ + 8)
            dataSize_ = static_cast<std::uint32_t>(std::min<std::int64_t>(dataSize_, length - dataHeaderPos_ - 8));
        // The pad is added only when the samples end exactly at the end of the file. dataSize_
        // keeps its odd value, because the pad belongs to the RIFF size but not to the data size;
        // hence the new length below.
        if (dataHeader && (dataSize_ & 1) && length == dataHeaderPos_ + 8 + dataSize_) {
            const std::uint8_t pad = 0;
            if (std::fwrite(&pad, 1, 1, file_) != 1 || std::fflush(file_) != 0) rc = kWavIoError;
            length = FileLength(file_);
        }
        // A file opened without a format (plain Open) has no data header to complete.
        if (length < 8 ||
            (dataHeader && (std::fseek(file_, dataHeaderPos_, SEEK_SET) != 0 ||
                            !PutWord(file_, WavFourCC("data")) || !PutWord(file_, dataSize_))) ||
            (dataHeader && factPos_ > 0 &&
             (std::fseek(file_, factPos_, SEEK_SET) != 0 ||
              !PutWord(file_, format_.blockAlign ? dataSize_ / format_.blockAlign : 0))) ||
            std::fseek(file_, 0, SEEK_SET) != 0 || !PutWord(file_, WavFourCC("RIFF")) ||
            !PutWord(file_, static_cast<std::uint32_t>(length - 8)) || std::fflush(file_) != 0)
            rc = kWavIoError;
    }
    // fclose runs whatever happened above, and can itself report a failed write. That matters only
    // for a written file.
    if (std::fclose(file_) != 0 && mode_ == 1) rc = kWavIoError;
    file_ = nullptr;
    mode_ = 0;
    return rc;
}

// ---------------------------------------------------------------- format structures

namespace {

// Derives the dependent fields so that they agree as WavFormatIsWritable demands. For 2 channels,
// 48000 Hz and 3 bytes, the block is 6, the byte rate 288000 and the sample 24 bits.
WavFormatEx MakeFormat(std::uint16_t tag, int channels, int rate, int bytesPerSample)
{
    WavFormatEx f;
    f.formatTag = tag;
    f.channels = static_cast<std::uint16_t>(channels);
    f.samplesPerSec = static_cast<std::uint32_t>(rate);
    f.blockAlign = static_cast<std::uint16_t>(channels * bytesPerSample);
    f.avgBytesPerSec = static_cast<std::uint32_t>(static_cast<std::int64_t>(rate) * f.blockAlign);
    f.bitsPerSample = static_cast<std::uint16_t>(8 * bytesPerSample);
    return f;
}

WavFormatEx MakeExtensible(int channels, int rate, int bytesPerSample, std::uint32_t mask,
                           const std::array<std::uint8_t, 16>& sub)
{
    WavFormatEx f = MakeFormat(kWavTagExtensible, channels, rate, bytesPerSample);
    // The size of the three fields set below: 2 bytes of valid bits, 4 of channel mask and 16 of
    // sub-format.
    f.cbSize = 22;
    f.validBitsPerSample = f.bitsPerSample;
    f.channelMask = mask;
    f.subFormat = sub;
    return f;
}

}  // namespace

// Accepts a format only if its layout is one the writer can put out and its derived fields agree
// with the basic ones. In the extensible layout fewer valid bits than the container holds are
// fine, such as 20 in 24, but none or more than that are refused.
bool WavFormatIsWritable(const WavFormatEx& f)
{
    const bool intBits = f.bitsPerSample == 8 || f.bitsPerSample == 16 || f.bitsPerSample == 24 ||
                         f.bitsPerSample == 32;
    const bool floatBits = f.bitsPerSample == 32 || f.bitsPerSample == 64;
    bool layout = false;
    switch (f.formatTag) {
    case kWavTagPcm: layout = intBits && f.cbSize == 0; break;
    case kWavTagFloat: layout = floatBits && f.cbSize == 0; break;
    case kWavTagExtensible:
        layout = f.cbSize == 22 && f.validBitsPerSample > 0 && f.validBitsPerSample <= f.bitsPerSample &&
                 ((f.subFormat == kSubFormatPcm && intBits) || (f.subFormat == kSubFormatFloat && floatBits));
        break;
    default: break;
    }
    const std::uint32_t align = static_cast<std::uint32_t>(f.channels) * (f.bitsPerSample / 8u);
    // Compared in 64 bits, so a rate and block size whose product overflows 32 bits cannot match
    // by wrapping.
    return layout && f.channels > 0 && f.samplesPerSec > 0 && f.blockAlign == align &&
           static_cast<std::uint64_t>(f.avgBytesPerSec) == static_cast<std::uint64_t>(f.samplesPerSec) * align;
}

WavFormatEx WavMakePcmFormat(int channels, int rate, int bytesPerSample)
{
    return MakeFormat(kWavTagPcm, channels, rate, bytesPerSample);
}

WavFormatEx WavMakeFloatFormat(int channels, int rate)
{
    return MakeFormat(kWavTagFloat, channels, rate, 4);
}

WavFormatEx WavMakeExtensiblePcmFormat(int channels, int rate, int bytesPerSample, std::uint32_t channelMask)
{
    return MakeExtensible(channels, rate, bytesPerSample, channelMask, kSubFormatPcm);
}

WavFormatEx WavMakeExtensibleFloatFormat(int channels, int rate, std::uint32_t channelMask)
{
    return MakeExtensible(channels, rate, 4, channelMask, kSubFormatFloat);
}

// ---------------------------------------------------------------- WavMmioWriter

WavMmioWriter::~WavMmioWriter()
{
    Close();
}

// Writes all headers with zero sizes and notes where the frame count and data size lie, so that
// Close can return to them. A "fact" chunk is written for every format here, PCM included.
int WavMmioWriter::Open(const std::filesystem::path& name, const WavFormatEx& format)
{
    Close();
    if (name.empty() || !WavFormatIsWritable(format)) return kBadArgument;
    file_ = std::fopen(name.c_str(), "wb");
    if (!file_) return kIoFailure;
    format_ = format;
    dataBytes_ = 0;
    failed_ = false;
    // Gives 16 for PCM, 18 for plain float and 18 + 22 = 40 for the extensible form, matching the
    // fields written below.
    const std::uint32_t fmtSize = format.formatTag == kWavTagPcm ? 16u : 18u + format.cbSize;
    bool ok = PutWord(file_, WavFourCC("RIFF")) && PutWord(file_, 0) && PutWord(file_, WavFourCC("WAVE")) &&
              PutWord(file_, WavFourCC("fmt ")) && PutWord(file_, fmtSize) && PutHalf(file_, format.formatTag) &&
              PutHalf(file_, format.channels) && PutWord(file_, format.samplesPerSec) &&
              PutWord(file_, format.avgBytesPerSec) && PutHalf(file_, format.blockAlign) &&
              PutHalf(file_, format.bitsPerSample);
    if (ok && format.formatTag != kWavTagPcm) ok = PutHalf(file_, format.cbSize);
    if (ok && format.cbSize == 22) {
        ok = PutHalf(file_, format.validBitsPerSample) && PutWord(file_, format.channelMask) &&
             std::fwrite(format.subFormat.data(), 1, 16, file_) == 16;
    }
    if (ok) {
        ok = PutWord(file_, WavFourCC("fact")) && PutWord(file_, 4);
        // Each position is taken just before its placeholder, so it points at the value itself and
        // not at the chunk's id.
        factPos_ = std::ftell(file_);
        ok = ok && PutWord(file_, 0) && PutWord(file_, WavFourCC("data"));
        dataPos_ = std::ftell(file_);
        ok = ok && PutWord(file_, 0);
    }
    if (!ok) {  // a file without its headers is no WAV file: remove it
        std::fclose(file_);
        file_ = nullptr;
        std::error_code ec;
        std::filesystem::remove(name, ec);
        return kIoFailure;
    }
    return kOk;
}

// Appends encoded bytes unchanged; a call need not end on a frame boundary.
int WavMmioWriter::Write(const void* bytes, std::size_t count)
{
    if (!file_) return kNoFile;
    if (!bytes && count) return kBadArgument;
    // dataPos_ + 4 is where the samples start, so the sum is the file length after this write.
    // Keeping it within 32 bits also keeps the data and RIFF sizes in their fields.
    if (dataBytes_ + count + static_cast<std::uint64_t>(dataPos_) + 4 > kMaxChunk) {
        failed_ = true;
        return kIoFailure;
    }
    if (std::fwrite(bytes, 1, count, file_) != count) {
        failed_ = true;
        return kIoFailure;
    }
    dataBytes_ += count;
    return kOk;
}

// Returns kNoFile when nothing is open, so a second call does not repeat the first one's result,
// and WavFile::Close differs in giving success there.
int WavMmioWriter::Close()
{
    if (!file_) return kNoFile;
    bool ok = !failed_;
    // The call stands before "&& ok" so that it runs even after an earlier failure; the flush and
    // fclose below are written the same way. The pad is not added to dataBytes_.
    if (dataBytes_ & 1) ok = std::fputc(0, file_) != EOF && ok;
    ok = std::fflush(file_) == 0 && ok;
    const std::int64_t length = FileLength(file_);
    // An incomplete last frame is not counted. Open accepts only formats with a nonzero block, so
    // the division holds.
    const auto frames = static_cast<std::uint32_t>(dataBytes_ / format_.blockAlign);
    ok = ok && length >= 8 && std::fseek(file_, dataPos_, SEEK_SET) == 0 &&
         PutWord(file_, static_cast<std::uint32_t>(dataBytes_)) && std::fseek(file_, factPos_, SEEK_SET) == 0 &&
         PutWord(file_, frames) && std::fseek(file_, 4, SEEK_SET) == 0 &&
         PutWord(file_, static_cast<std::uint32_t>(length - 8)) && std::fflush(file_) == 0;
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    return ok ? kOk : kIoFailure;
}

// ---------------------------------------------------------------- WavSampleBlock

bool WavSampleBlock::Setup(int channels, int rate, int sampleCode)
{
    // Indexed by sample code. The entry for 0 is never used, as the next line refuses codes below
    // 1; codes 4 and 5 both take four bytes.
    static constexpr int kBytes[] = {0, 1, 2, 3, 4, 4};
    if (channels < 1 || channels > 8 || sampleCode < 1 || sampleCode > 5) return false;
    channels_ = channels;
    rate_ = rate;
    code_ = sampleCode;
    bytesPerSample_ = kBytes[sampleCode];
    blockAlign_ = channels * bytesPerSample_;
    // Makes room for kFrames whole frames and clears what an earlier setup left. A refused setup
    // returns before this and keeps the former layout and contents.
    bytes_.assign(static_cast<std::size_t>(blockAlign_) * kFrames, 0);
    return true;
}

// Encodes one sample into its interleaved place in the block. A frame or channel outside the block
// is ignored without notice.
void WavSampleBlock::Store(int frame, int channel, float x)
{
    if (frame < 0 || frame >= kFrames || channel < 0 || channel >= channels_) return;
    // In 24-bit stereo, frame 10 of channel 1 lies at 10 * 6 + 1 * 3 = 63.
    std::uint8_t* p = bytes_.data() + static_cast<std::size_t>(frame) * blockAlign_ + channel * bytesPerSample_;
    switch (code_) {
    case 1: *p = sample::ToU8(x); break;
    case 2: sample::Put16(p, sample::ToS16(x)); break;
    case 3: sample::Put24(p, sample::ToS32Trunc(x)); break;
    case 4: sample::Put32(p, static_cast<std::uint32_t>(sample::ToS32Trunc(x))); break;
    case 5: {
        // Float samples keep their exact bits and are not limited to the range of the integer
        // codes.
        std::uint32_t u;
        std::memcpy(&u, &x, 4);
        sample::Put32(p, u);
        break;
    }
    default: break;
    }
}
