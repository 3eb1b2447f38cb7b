/*
 * Checks the WAV reader, the sample-by-sample writer and the block writer against sox as an
 * independent judge, and against headers built byte by byte. The fixture gives each test a folder
 * of its own and records message boxes as text, so a test can demand one exact message or none.
 * Files go one way or the other: sox writes and WavFile reads, or the writers write and both sox
 * and the raw header bytes are examined. The byte helpers build and pick apart little-endian
 * fields, which lets a test claim sizes that the file does not hold. The sox and soxi commands
 * must be on the path, and the shell used is POSIX.
 */
#include "audio/wavfile.h"

#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

// The folder name joins the process id and the test name, so test processes running side by side
// do not overwrite each other's files, and tests may reuse names such as "u8.wav".
class Wav : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() /
               ("wav_test_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        // The hook keeps a pointer to this fixture, so TearDown has to take it out again before
        // the object goes. Answering 0 at once also keeps a test from waiting on a real box.
        plat::SetMessageBoxHook([this](const std::string& text, const std::string&, long) {
            messages_.push_back(text);
            return 0;
        });
    }
    void TearDown() override
    {
        plat::SetMessageBoxHook({});
        // The overload with an error code does not throw for a file system error, so a folder that
        // cannot be removed does not fail the test.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path Path(const std::string& name) const { return dir_ / name; }

    // A file that cannot be opened gives an empty vector, not an error, which is why tests check a
    // size or an exit status before they index into the result.
    static std::vector<std::uint8_t> Bytes(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void Put(const fs::path& p, const std::vector<std::uint8_t>& b)
    {
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    // Collects only what the command sends to stdout and drops its exit status. Callers that need
    // the status append "; echo $?" and compare the whole text with "0"; with "2>&1" in front, a
    // warning printed by sox fails the comparison too. Trailing newlines and spaces are cut so
    // that answers compare as plain words.
    static std::string Run(const std::string& cmd)
    {
        std::string out;
        if (FILE* p = ::popen(cmd.c_str(), "r")) {
            char buf[256];
            while (std::fgets(buf, sizeof buf, p)) out += buf;
            ::pclose(p);
        }
        while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
        return out;
    }
    static std::string Soxi(const std::string& opt, const fs::path& p)
    {
        // sox warns about the extensible float header (which it then reads
        // correctly) on stderr; only the answer counts.
        return Run("soxi " + opt + " '" + p.string() + "' 2>/dev/null");
    }

    fs::path dir_;
    std::vector<std::string> messages_;
};

// Reads four bytes at `at`, lowest first; the caller makes sure that they exist. The top byte is
// widened to unsigned before the shift, because as an int a value of 0x80 or more would run into
// the sign bit.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// Appends the low n bytes of v, lowest first: Le(b, 13, 4) adds 0D 00 00 00. Negative samples work
// through their two's complement, so -1 with n = 3 adds FF FF FF. n may be 4 at most, since a
// shift by 32 is undefined.
void Le(std::vector<std::uint8_t>& b, std::uint32_t v, int n)
{
    for (int k = 0; k < n; ++k) b.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

// Copies exactly four characters, so a shorter id must be filled up with spaces, as in "fmt ".
void Tag(std::vector<std::uint8_t>& b, const char* id)
{
    b.insert(b.end(), id, id + 4);
}

// A LIST chunk of odd size (with its pad byte) inserted before "data".
std::vector<std::uint8_t> InsertListChunk(std::vector<std::uint8_t> file)
{
    // The chunks start after "RIFF", the size and "WAVE", 12 bytes in all.
    std::size_t pos = 12;
    // Steps over the 8-byte chunk header, the content and the pad byte that follows an odd size. A
    // 16-byte "fmt " chunk at 12 leads to 12 + 8 + 16 = 36. The file must have a "data" chunk, as
    // the insertion point is where the walk stops.
    while (pos + 8 <= file.size() && std::memcmp(&file[pos], "data", 4) != 0)
        pos += 8 + U32(file, pos + 4) + (U32(file, pos + 4) & 1);
    std::vector<std::uint8_t> list;
    Tag(list, "LIST");
    // The stated size leaves out the pad byte: 22 bytes are inserted, 8 of header, 13 of content
    // and 1 of padding. A reader that forgets the padding lands one byte early on the next chunk,
    // and one that searches for the text "data" stops inside this chunk.
    Le(list, 13, 4);
    Tag(list, "INFO");
    Tag(list, "ICMT");  // a chunk id inside LIST that is not "data"; the text says "data" too
    list.insert(list.end(), {'d', 'a', 't', 'a', 0, 0});  // 13 bytes and the pad byte
    file.insert(file.begin() + static_cast<long>(pos), list.begin(), list.end());
    // The file grew, so the RIFF size at byte 4 is written anew as everything after the first 8
    // bytes.
    const std::uint32_t riff = static_cast<std::uint32_t>(file.size() - 8);
    for (int k = 0; k < 4; ++k) file[4 + k] = static_cast<std::uint8_t>(riff >> (8 * k));
    return file;
}

// Files written by sox (the default writer uses the extensible header for
// 24 bits and adds a "fact" chunk; "wavpcm" writes the plain header) read back
// to the exact values of the raw integers they were made from.
TEST_F(Wav, ReadsSoxFilesExactly)
{
    struct Case {
        int bits;
        int channels;
        const char* type;
    };
    const Case cases[] = {{16, 1, "wav"}, {16, 2, "wav"}, {24, 1, "wav"}, {24, 2, "wav"}, {24, 2, "wavpcm"}};
    // An odd count makes the 24-bit mono data 1001 * 3 = 3003 bytes long, an odd chunk, so the
    // check for an extra sample at the end also meets a data size that is not even.
    const int frames = 1001;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, " + std::to_string(c.channels) + " ch, " + c.type);
        std::vector<std::int32_t> values;
        std::vector<std::uint8_t> raw;
        // A xorshift generator with a fixed start: every run tests the same values. The start must
        // not be zero, because zero would only ever produce zero.
        std::uint32_t x = 2463534242u;
        const int bytes = c.bits / 8;
        for (int k = 0; k < frames * c.channels; ++k) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            // The arithmetic shift keeps the top bits and the sign, so 16 bits give -32768 to
            // 32767. The first two values are then replaced by the two extremes of the width,
            // which random values would hardly hit.
            std::int32_t v = static_cast<std::int32_t>(x) >> (32 - c.bits);
            if (k == 0) v = -(1 << (c.bits - 1));
            if (k == 1) v = (1 << (c.bits - 1)) - 1;
            values.push_back(v);
            Le(raw, static_cast<std::uint32_t>(v), bytes);
        }
        Put(Path("in.raw"), raw);
        const fs::path wav = Path("sox.wav");
        ASSERT_EQ(Run("sox -t raw -r 44100 -e signed -b " + std::to_string(c.bits) + " -c " +
                      std::to_string(c.channels) + " '" + Path("in.raw").string() + "' -t " + c.type + " '" +
                      wav.string() + "' 2>&1; echo $?"),
                  "0");
        // The sox file is replaced by the same file with the extra chunk, so the reader has to
        // step over it to reach the samples.
        Put(wav, InsertListChunk(Bytes(wav)));

        WavFile f;
        ASSERT_EQ(f.OpenRead(wav), kWavOk);
        EXPECT_EQ(f.GetChannels(), c.channels);
        EXPECT_EQ(f.GetBitsPerSample(), c.bits);
        EXPECT_EQ(f.GetSampleRate(), 44100);
        ASSERT_EQ(f.GetFrames(), frames);
        for (std::size_t k = 0; k < values.size(); k += c.channels) {
            float a = 0, b = 0;
            if (c.channels == 2) {
                ASSERT_EQ(f.ReadStereoSample(a, b), kWavOk);
            } else {
                ASSERT_EQ(f.ReadSample(a), kWavOk);
            }
            // The two widths use different scales. For 16 bits the divisor is 32768, so 32767
            // reads as just under 1. For 24 bits it is 2147483392 = 8388607 * 256, so 8388607
            // reads as exactly 1.0 and -8388608 as slightly below -1. The sum is done in double
            // and rounded to float once, as the comparison is exact.
            const auto expect = [&](std::int32_t v) {
                return c.bits == 16 ? static_cast<float>(v / 32768.0)
                                    : static_cast<float>(v * 256.0 / 2147483392.0);
            };
            ASSERT_EQ(a, expect(values[k])) << k;
            if (c.channels == 2) {
                ASSERT_EQ(b, expect(values[k + 1])) << k;
            }
        }
        float extra;
        EXPECT_NE(f.ReadSample(extra), kWavOk);  // nothing beyond the data chunk
        EXPECT_EQ(f.Close(), kWavOk);
    }
    EXPECT_TRUE(messages_.empty());
}

// Layout of a file from WavFile, and what sox makes of our files.
TEST_F(Wav, WrittenFilesHaveTheLayoutAndPassSox)
{
    const fs::path mono = Path("mono16.wav");
    WavFile f;
    ASSERT_EQ(f.CreatePcm(mono, 48000, 16, 1), kWavOk);
    std::vector<std::int16_t> written;
    for (int k = 0; k < 1000; ++k) {
        // 7919 is odd and so shares no factor with 65536, which makes all 1000 values distinct and
        // spreads them over the 16-bit range: k = 0 gives -32768, k = 9 gives 71271 - 65536 -
        // 32768 = -27033.
        const int v = (k * 7919) % 65536 - 32768;
        written.push_back(static_cast<std::int16_t>(v));
        ASSERT_EQ(f.WriteSampleInt(v), kWavOk);
    }
    ASSERT_EQ(f.Close(), kWavOk);
    const auto b = Bytes(mono);
    // A 44-byte header and 1000 samples of 2 bytes make 2044. The RIFF size leaves out the first 8
    // bytes, giving 2036, and the data size at byte 40 counts the samples alone.
    ASSERT_EQ(b.size(), 2044u);
    EXPECT_EQ(U32(b, 4), 2036u);
    EXPECT_EQ(U32(b, 40), 2000u);

    EXPECT_EQ(Soxi("-r", mono), "48000");
    EXPECT_EQ(Soxi("-c", mono), "1");
    EXPECT_EQ(Soxi("-b", mono), "16");
    EXPECT_EQ(Soxi("-s", mono), "1000");
    EXPECT_EQ(Soxi("-e", mono), "Signed Integer PCM");
    EXPECT_EQ(Run("sox --i -D '" + mono.string() + "'"), "0.020833");
    // sox decodes the same integers (bit-exact round trip).
    ASSERT_EQ(Run("sox '" + mono.string() + "' -t raw '" + Path("out.raw").string() + "' 2>&1; echo $?"), "0");
    const auto raw = Bytes(Path("out.raw"));
    ASSERT_EQ(raw.size(), 2000u);
    // Compares the file's bytes with the integers as they lie in memory, which holds on a
    // little-endian machine.
    EXPECT_EQ(std::memcmp(raw.data(), written.data(), 2000), 0);
    // And our reader gives them back.
    ASSERT_EQ(f.OpenRead(mono), kWavOk);
    for (std::int16_t v : written) {
        float x;
        ASSERT_EQ(f.ReadSample(x), kWavOk);
        ASSERT_EQ(x, v / 32768.0f);
    }

    // 8-bit stereo with an odd sample count is padded to an even chunk.
    const fs::path u8 = Path("u8.wav");
    ASSERT_EQ(f.CreatePcm(u8, 8000, 8, 2), kWavOk);
    // Six samples from 0 to 250 and the one after them make seven: 7 bytes of data and one pad
    // byte give the 8 beyond the header. Seven samples in two channels are three whole frames, and
    // the lone seventh is not counted.
    for (int k = 0; k < 6; ++k) ASSERT_EQ(f.WriteSampleInt(k * 50), kWavOk);
    ASSERT_EQ(f.WriteSampleInt(300), kWavOk);  // saturates at 255
    ASSERT_EQ(f.Close(), kWavOk);
    EXPECT_EQ(Bytes(u8).size(), 44u + 8u);
    EXPECT_EQ(Soxi("-b", u8), "8");
    EXPECT_EQ(Soxi("-c", u8), "2");
    EXPECT_EQ(Soxi("-s", u8), "3");  // three whole frames
    ASSERT_EQ(f.OpenRead(u8), kWavOk);
    EXPECT_EQ(f.GetFrames(), 3);

    // Float files: sox reads them; our reader refuses them with the PCM message.
    const fs::path fl = Path("float.wav");
    ASSERT_EQ(f.CreateFloat(fl, 44100, 2), kWavOk);
    for (int k = 0; k < 200; ++k) ASSERT_EQ(f.WriteSampleFloat(k / 200.0f), kWavOk);
    // An integer write on a float file is turned down without spoiling it: the file still closes
    // well, and sox finds 200 / 2 = 100 frames.
    EXPECT_EQ(f.WriteSampleInt(1), kWavBadArgument);
    ASSERT_EQ(f.Close(), kWavOk);
    EXPECT_EQ(Soxi("-e", fl), "Floating Point PCM");
    EXPECT_EQ(Soxi("-s", fl), "100");
    // The float layout: an 18-byte format chunk (extension size 0) and a
    // "fact" chunk with the frame count, so sox reads it without a warning;
    // sox gives back the same floats.
    {
        const auto fb = Bytes(fl);
        // The parts are the RIFF header, "fmt " (8 + 18), "fact" (8 + 4), the "data" header and
        // 200 floats of 4 bytes. The offsets below follow from them: the format content starts at
        // 20, its extension size is at 36, "fact" at 38 and "data" at 50.
        ASSERT_EQ(fb.size(), 12u + 26u + 12u + 8u + 800u);
        EXPECT_EQ(U32(fb, 16), 18u);
        EXPECT_EQ(fb[36] | (fb[37] << 8), 0);
        EXPECT_EQ(std::string(fb.begin() + 38, fb.begin() + 42), "fact");
        EXPECT_EQ(U32(fb, 42), 4u);
        EXPECT_EQ(U32(fb, 46), 100u);
        EXPECT_EQ(std::string(fb.begin() + 50, fb.begin() + 54), "data");
        EXPECT_EQ(U32(fb, 54), 800u);
        EXPECT_EQ(U32(fb, 4), fb.size() - 8);
    }
    // The order of the redirections matters: stderr is sent to the pipe first and only then is
    // stdout thrown away, so the text compared is the warnings alone.
    EXPECT_EQ(Run("soxi '" + fl.string() + "' 2>&1 >/dev/null"), "");
    ASSERT_EQ(Run("sox '" + fl.string() + "' -t f32 '" + Path("float.raw").string() + "' 2>&1; echo $?"), "0");
    {
        const auto raw = Bytes(Path("float.raw"));
        ASSERT_EQ(raw.size(), 800u);
        for (int k = 0; k < 200; ++k) {
            float x;
            std::memcpy(&x, raw.data() + 4 * k, 4);
            ASSERT_NEAR(x, k / 200.0f, 1e-7f) << k;  // sox works in 32-bit integers
        }
    }
    EXPECT_EQ(f.OpenRead(fl), kWavIoError);
    // Exactly one message since the test began also shows that none of the earlier writes and
    // reads raised a box.
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "Only PCM .wav format supported!");

    // Bad arguments.
    EXPECT_EQ(f.CreatePcm(Path("x.wav"), 48000, 24, 1), kWavBadArgument);
    EXPECT_EQ(f.CreatePcm(Path("x.wav"), 48000, 16, 3), kWavBadArgument);
    EXPECT_EQ(f.CreatePcm("", 48000, 16, 1), kWavBadArgument);
    EXPECT_EQ(f.WriteSampleInt(0), kWavBadArgument);  // nothing open
    EXPECT_EQ(f.CreatePcm(Path("no/such/dir.wav"), 48000, 16, 1), kWavIoError);
}

// 8-bit samples read at the same level as every other width: (v - 128) / 128.
TEST_F(Wav, EightBitLevelMatchesSixteenBit)
{
    WavFile f;
    const fs::path p = Path("u8.wav");
    ASSERT_EQ(f.CreatePcm(p, 8000, 8, 1), kWavOk);
    for (int v : {0, 128, 255, 192}) ASSERT_EQ(f.WriteSampleInt(v), kWavOk);
    ASSERT_EQ(f.Close(), kWavOk);
    ASSERT_EQ(f.OpenRead(p), kWavOk);
    float x;
    // The four bytes as levels: (0 - 128) / 128 = -1, then 0, 127 / 128 = 0.9921875 and 64 / 128 =
    // 0.5. Each is exact in a float, so they compare for equality.
    for (float expect : {-1.0f, 0.0f, 0.9921875f, 0.5f}) {
        ASSERT_EQ(f.ReadSample(x), kWavOk);
        EXPECT_EQ(x, expect);
    }
    // sox's own 16 -> 8 bit conversion keeps the level our reader sees.
    f.Close();
    const fs::path s16 = Path("s16.wav"), s8 = Path("s8.wav");
    ASSERT_EQ(f.CreatePcm(s16, 8000, 16, 1), kWavOk);
    // All five values are multiples of 256, so the step to 8 bits loses nothing: 32512 / 256 + 128
    // = 255. The option -D turns off sox's dither, which would add noise to the result.
    for (int v : {-32768, -16384, 0, 16384, 32512}) ASSERT_EQ(f.WriteSampleInt(v), kWavOk);
    ASSERT_EQ(f.Close(), kWavOk);
    ASSERT_EQ(Run("sox -D '" + s16.string() + "' -b 8 '" + s8.string() + "' 2>&1; echo $?"), "0");
    WavFile a, b;
    ASSERT_EQ(a.OpenRead(s16), kWavOk);
    ASSERT_EQ(b.OpenRead(s8), kWavOk);
    for (int k = 0; k < 5; ++k) {
        float x16, x8;
        ASSERT_EQ(a.ReadSample(x16), kWavOk);
        ASSERT_EQ(b.ReadSample(x8), kWavOk);
        EXPECT_NEAR(x8, x16, 1.0 / 128) << k;
    }
}

// Hostile files: an error code, no crash, no read beyond what the file holds.
TEST_F(Wav, HostileFilesAreRefused)
{
    // Builds the first 36 bytes of a file: 12 of RIFF header and a "fmt " chunk with 16 bytes of
    // content. fmtSize changes only the size that the chunk claims, not what is written. The RIFF
    // size stays 0, which the reader has to put up with, since files made this way open further
    // down.
    const auto header = [](std::uint16_t tag, std::uint16_t ch, std::uint16_t bits, std::uint32_t fmtSize = 16) {
        std::vector<std::uint8_t> b;
        Tag(b, "RIFF");
        Le(b, 0, 4);
        Tag(b, "WAVE");
        Tag(b, "fmt ");
        Le(b, fmtSize, 4);
        Le(b, tag, 2);
        Le(b, ch, 2);
        Le(b, 8000, 4);
        Le(b, 8000u * ch * bits / 8, 4);
        Le(b, ch * bits / 8, 2);
        Le(b, bits, 2);
        return b;
    };
    // The claimed size and the number of bytes really appended are separate, so a case can promise
    // more than it delivers.
    const auto withData = [](std::vector<std::uint8_t> b, std::uint32_t size, int held) {
        Tag(b, "data");
        Le(b, size, 4);
        for (int k = 0; k < held; ++k) b.push_back(static_cast<std::uint8_t>(k));
        return b;
    };
    // An empty message means that the file must be refused without a box.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int code;
        const char* message;
    };
    // The reader's next position would be 36 + 8 + 4294967280, which in 32 bits wraps round to 28,
    // back inside the file. The search has to end with "no data" instead of going round.
    std::vector<std::uint8_t> noData = header(1, 1, 16);
    Tag(noData, "LIST");
    Le(noData, 0xFFFFFFF0u, 4);  // a chunk that claims far more than the file holds
    std::vector<std::uint8_t> dataFirst;
    Tag(dataFirst, "RIFF");
    Le(dataFirst, 0, 4);
    Tag(dataFirst, "WAVE");
    dataFirst = withData(dataFirst, 4, 4);
    const auto valid = withData(header(1, 1, 16), 4, 4);
    const Case cases[] = {
        {"empty", {}, kWavIoError, ""},
        {"truncated RIFF", {valid.begin(), valid.begin() + 6}, kWavIoError, ""},
        {"truncated WAVE", {valid.begin(), valid.begin() + 10}, kWavIoError, ""},
        {"truncated fmt", {valid.begin(), valid.begin() + 30}, kWavIoError, ""},
        {"not WAVE", [&] { auto b = valid; b[8] = 'X'; return b; }(), kWavIoError, ""},
        {"bits 0", withData(header(1, 1, 0), 4, 4), kWavIoError, "Only 8, 16 and 24-bit PCM .wav format supported!"},
        {"bits 4", withData(header(1, 1, 4), 4, 4), kWavIoError, "Only 8, 16 and 24-bit PCM .wav format supported!"},
        {"bits 32", withData(header(1, 2, 32), 8, 8), kWavIoError, "Only 8, 16 and 24-bit PCM .wav format supported!"},
        {"channels 0", withData(header(1, 0, 16), 4, 4), kWavIoError, "Only mono, and stereo .wav format supported!"},
        {"channels 6", withData(header(1, 6, 16), 12, 12), kWavIoError, "Only mono, and stereo .wav format supported!"},
        {"float", withData(header(3, 1, 32), 4, 4), kWavIoError, "Only PCM .wav format supported!"},
        {"fmt too small", withData(header(1, 1, 16, 8), 4, 4), kWavIoError, ""},
        {"no data chunk", noData, kWavNoData, "Error 5 Can't find the data tag!"},
        {"data before fmt", dataFirst, kWavIoError, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.clear();
        Put(Path("h.wav"), c.bytes);
        WavFile f;
        EXPECT_EQ(f.OpenRead(Path("h.wav")), c.code);
        if (*c.message) {
            ASSERT_EQ(messages_.size(), 1u);
            EXPECT_EQ(messages_[0], c.message);
        } else {
            EXPECT_TRUE(messages_.empty());
        }
        // After a refused open nothing may be left to read from, so a read has to fail as well.
        float x;
        EXPECT_NE(f.ReadSample(x), kWavOk);
    }

    // A data size beyond the file: only the frames the file holds are read,
    // and the file says it is truncated (the caller tells the user).
    Put(Path("long.wav"), withData(header(1, 2, 16), 0x7FFFFFF0u, 10));
    WavFile f;
    messages_.clear();
    ASSERT_EQ(f.OpenRead(Path("long.wav")), kWavOk);
    // A frame is 4 bytes and the file holds 10, so two frames can be read and the last 2 bytes are
    // no frame. The third read below must fail.
    EXPECT_EQ(f.GetFrames(), 2);
    EXPECT_TRUE(f.IsTruncated());
    EXPECT_TRUE(messages_.empty());
    float l, r;
    EXPECT_EQ(f.ReadStereoSample(l, r), kWavOk);
    EXPECT_EQ(f.ReadStereoSample(l, r), kWavOk);
    EXPECT_EQ(f.ReadStereoSample(l, r), kWavIoError);

    // An inconsistent block align is corrected from channels and bits.
    auto badAlign = withData(header(1, 1, 16), 4, 4);
    // Byte 32 is the low byte of the block align, and the high byte is 0 already, so the field
    // becomes 0, a value that cannot be divided by. Mono at 16 bits gives 2 bytes a frame, and 4
    // bytes of data are then 2 frames.
    badAlign[32] = 0;
    Put(Path("align.wav"), badAlign);
    ASSERT_EQ(f.OpenRead(Path("align.wav")), kWavOk);
    EXPECT_EQ(f.GetFrames(), 2);
    EXPECT_FALSE(f.IsTruncated());

    EXPECT_EQ(f.OpenRead(Path("missing.wav")), kWavIoError);
}

// Format structures and the writer of generator-signal files, checked by sox.
TEST_F(Wav, BlockWriterFormatsPassSox)
{
    // `code` selects the sample form that the block stores and has to match the format: 2, 3 and 4
    // are integers of that many bytes, 5 is a 32-bit float. `encoding` and `bits` are what soxi
    // must print.
    struct Case {
        const char* name;
        WavFormatEx format;
        int code;
        const char* encoding;
        int bits;
    };
    const Case cases[] = {
        {"pcm16", WavMakePcmFormat(2, 48000, 2), 2, "Signed Integer PCM", 16},
        {"ext24", WavMakeExtensiblePcmFormat(2, 48000, 3, 0), 3, "Signed Integer PCM", 24},
        {"ext32", WavMakeExtensiblePcmFormat(2, 48000, 4, 0), 4, "Signed Integer PCM", 32},
        {"float", WavMakeFloatFormat(2, 48000), 5, "Floating Point PCM", 32},
        {"float51", WavMakeExtensibleFloatFormat(6, 48000, 63), 5, "Floating Point PCM", 32},
        {"pcm51", WavMakeExtensiblePcmFormat(6, 44100, 2, 63), 2, "Signed Integer PCM", 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path p = Path(std::string(c.name) + ".wav");
        WavMmioWriter w;
        ASSERT_EQ(w.Open(p, c.format), WavMmioWriter::kOk);
        WavSampleBlock block;
        ASSERT_TRUE(block.Setup(c.format.channels, static_cast<int>(c.format.samplesPerSec), c.code));
        // The block has to be as long as 2048 frames of the format, for 16-bit stereo 4 * 2048 =
        // 8192 bytes. Three of them are the 6144 samples that soxi reports per channel.
        ASSERT_EQ(block.ByteCount(), static_cast<std::size_t>(c.format.blockAlign) * 2048);
        for (int n = 0; n < 3; ++n) {
            for (int k = 0; k < WavSampleBlock::kFrames; ++k)
                for (int ch = 0; ch < c.format.channels; ++ch)
                    block.Store(k, ch, 0.9f * std::sin(0.01f * k + ch));
            ASSERT_EQ(w.Write(block.Bytes(), block.ByteCount()), WavMmioWriter::kOk);
        }
        ASSERT_EQ(w.Close(), WavMmioWriter::kOk);
        const std::string info = Soxi("", p);
        EXPECT_NE(info.find("Channels       : " + std::to_string(c.format.channels)), std::string::npos) << info;
        EXPECT_NE(info.find("Sample Rate    : " + std::to_string(c.format.samplesPerSec)), std::string::npos);
        EXPECT_NE(info.find("= 6144 samples"), std::string::npos) << info;
        EXPECT_NE(info.find(std::to_string(c.bits) + "-bit " + c.encoding), std::string::npos) << info;
        const auto b = Bytes(p);
        const std::uint32_t fmtSize = U32(b, 16);
        // Plain PCM has 16 bytes of format. Other tags add the 2-byte extension size, making 18,
        // and an extension of 22 bytes makes 40.
        EXPECT_EQ(fmtSize, c.format.formatTag == kWavTagPcm ? 16u : c.format.cbSize ? 40u : 18u);
        EXPECT_EQ(std::string(b.begin() + 20 + fmtSize, b.begin() + 24 + fmtSize), "fact");
        EXPECT_EQ(U32(b, 28 + fmtSize), 3u * 2048);  // frames in "fact"
        EXPECT_EQ(U32(b, 4), b.size() - 8);
        // sox decodes the very bytes we wrote.
        const fs::path raw = Path("out.raw");
        ASSERT_EQ(Run("sox -D '" + p.string() + "' -t raw '" + raw.string() + "' 2>/dev/null; echo $?"), "0");
        const auto decoded = Bytes(raw);
        // Behind the format content come the 12-byte "fact" chunk and the 8-byte "data" header, so
        // the samples of a plain PCM file start at 20 + 16 + 12 + 8 = 56. The rest of the file is
        // samples, as no case here has an odd data size.
        const std::size_t dataAt = 20 + fmtSize + 12 + 8;
        ASSERT_EQ(decoded.size(), b.size() - dataAt);
        if (c.code != 5) {
            EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), b.begin() + static_cast<long>(dataAt)));
        } else {  // sox carries float through 32-bit integers: equal to its precision
            for (std::size_t k = 0; k < decoded.size(); k += 4) {
                float x, y;
                std::memcpy(&x, &decoded[k], 4);
                std::memcpy(&y, &b[dataAt + k], 4);
                ASSERT_NEAR(x, y, 1e-7) << k;
            }
        }
    }
    WavMmioWriter w;
    EXPECT_EQ(w.Write("x", 1), WavMmioWriter::kNoFile);
    EXPECT_EQ(w.Open(Path("bad.wav"), WavFormatEx{.channels = 0}), WavMmioWriter::kBadArgument);
    EXPECT_EQ(w.Open(Path("no/dir.wav"), WavMakePcmFormat(1, 8000, 2)), WavMmioWriter::kIoFailure);
}

// A block writer given a format block it cannot write whole refuses it and
// makes no file (sox could not open one).
TEST_F(Wav, BlockWriterRefusesMalformedFormats)
{
    // Takes the format by value, so each case changes its own copy, and `pcm` and `ext` stay valid
    // for the check at the end.
    const auto with = [](WavFormatEx f, auto change) {
        change(f);
        return f;
    };
    struct Case {
        const char* name;
        WavFormatEx format;
    };
    const WavFormatEx pcm = WavMakePcmFormat(2, 48000, 2);
    const WavFormatEx ext = WavMakeExtensiblePcmFormat(2, 48000, 3, 3);
    const Case cases[] = {
        {"block align", with(pcm, [](WavFormatEx& f) { f.blockAlign = 3; })},
        {"byte rate", with(pcm, [](WavFormatEx& f) { f.avgBytesPerSec = 1000; })},
        {"12 bits", with(pcm, [](WavFormatEx& f) { f.bitsPerSample = 12; })},
        {"no bits", with(pcm, [](WavFormatEx& f) { f.bitsPerSample = 0; })},
        {"pcm with an extension", with(pcm, [](WavFormatEx& f) { f.cbSize = 22; })},
        {"float of 16 bits", with(WavMakeFloatFormat(1, 8000), [](WavFormatEx& f) {
             // Block align and byte rate are changed along with the width, 8000 * 2 = 16000, so
             // the fields agree with each other and only the width is left to refuse.
             f.bitsPerSample = 16;
             f.blockAlign = 2;
             f.avgBytesPerSec = 16000;
         })},
        {"unknown tag", with(pcm, [](WavFormatEx& f) { f.formatTag = 2; })},
        {"valid bits above the width", with(ext, [](WavFormatEx& f) { f.validBitsPerSample = 32; })},
        {"no valid bits", with(ext, [](WavFormatEx& f) { f.validBitsPerSample = 0; })},
        {"unknown sub-format", with(ext, [](WavFormatEx& f) { f.subFormat[0] = 0x55; })},
        {"float sub-format of 24 bits", with(ext, [](WavFormatEx& f) {
             // Only the sub-format is borrowed; the width stays at the 24 bits of `ext`, which
             // does not go with float.
             f.subFormat = WavMakeExtensibleFloatFormat(1, 8000, 0).subFormat;
         })},
        {"no channels", with(pcm, [](WavFormatEx& f) { f.channels = 0; })},
        {"no rate", with(pcm, [](WavFormatEx& f) { f.samplesPerSec = 0; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(WavFormatIsWritable(c.format));
        WavMmioWriter w;
        EXPECT_EQ(w.Open(Path("bad.wav"), c.format), WavMmioWriter::kBadArgument);
        // The format has to be judged before the file is created, or a refused open would leave an
        // empty file behind.
        EXPECT_FALSE(fs::exists(Path("bad.wav")));
    }
    // The other side of the rule: formats from 8 to 32 bits and up to 8 channels must pass, so
    // that a stricter check does not turn down good ones.
    for (const WavFormatEx& f : {pcm, ext, WavMakeFloatFormat(1, 8000), WavMakeExtensibleFloatFormat(6, 96000, 63),
                                 WavMakePcmFormat(1, 8000, 1), WavMakePcmFormat(8, 192000, 4)})
        EXPECT_TRUE(WavFormatIsWritable(f));
}

// Writing beyond a file-size limit (as on a full disk): the failed writes are
// reported by Close, and the sizes claim no byte the file does not hold.
TEST_F(Wav, CloseAfterAFailedWriteReportsTheFailure)
{
    const fs::path p = Path("limited.wav");
    // The fast style forks at this point, so the child shares this fixture and its folder. The
    // "threadsafe" style runs the program again, and SetUp would then pick another folder from the
    // new process id.
    GTEST_FLAG_SET(death_test_style, "fast");  // the child writes into this test's folder
    // The limit and the ignored signal stay in the child. Ignoring SIGXFSZ makes a write beyond
    // the limit fail instead of ending the process. 48000 samples need 96044 bytes, far above
    // 40960. The exit status tells the step: 3 the limit was not set, 4 no file was created, 1
    // Close did not report the failure. _Exit skips TearDown, so the file is still there for the
    // parent.
    EXPECT_EXIT(
        {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 40960;
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(3);
            WavFile w;
            if (w.CreatePcm(p, 48000, 16, 1) != kWavOk) std::_Exit(4);
            int failed = 0;
            for (int i = 0; i < 48000; ++i) failed += w.WriteSampleInt(i % 1000) != kWavOk;
            const int closed = w.Close();
            std::fprintf(stderr, "failed writes %d, close %d\n", failed, closed);
            std::_Exit(closed == kWavIoError ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "close 3");
    const auto b = Bytes(p);
    ASSERT_GE(b.size(), 44u);
    EXPECT_LE(b.size(), 40960u);
    // The RIFF size must match the real length, while the data size may be smaller, because only
    // claiming too much would mislead a reader.
    EXPECT_EQ(U32(b, 4), b.size() - 8);
    EXPECT_LE(U32(b, 40), b.size() - 44) << "the data chunk claims bytes the file does not hold";
    // What the file holds reads back.
    WavFile r;
    ASSERT_EQ(r.OpenRead(p), kWavOk);
    EXPECT_EQ(r.GetFrames(), static_cast<std::int64_t>(U32(b, 40) / 2));
}

// Integer stores saturate at the format's extremes instead of wrapping.
TEST_F(Wav, SampleBlockStoresSaturate)
{
    struct Case {
        int code;
        float x;
        std::vector<std::uint8_t> bytes;
    };
    // The widths differ at -1.0: 16 bits store 0x8001 = -32767 and reach -32768 only by
    // saturating, as -3.0 does, while 24 and 32 bits store their lowest value. A NaN is stored as
    // silence. Code 5 does not clip, so 1.5 keeps its float bytes.
    const Case cases[] = {
        {1, 1.0f, {0xFF}},          {1, -1.0f, {0x00}},         {1, 0.0f, {0x80}},
        {1, 2.0f, {0xFF}},          {2, 1.0f, {0xFF, 0x7F}},    {2, -1.0f, {0x01, 0x80}},
        {2, -3.0f, {0x00, 0x80}},   {2, 0.5f, {0x00, 0x40}},    {2, std::nanf(""), {0x00, 0x00}},
        {3, 1.0f, {0xFF, 0xFF, 0x7F}}, {3, -1.0f, {0x00, 0x00, 0x80}}, {3, 0.5f, {0x00, 0x00, 0x40}},
        {4, 1.0f, {0xFF, 0xFF, 0xFF, 0x7F}}, {4, -1.0f, {0x00, 0x00, 0x00, 0x80}},
        {4, 1.5f, {0xFF, 0xFF, 0xFF, 0x7F}}, {5, 1.5f, {0x00, 0x00, 0xC0, 0x3F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.x));
        WavSampleBlock block;
        ASSERT_TRUE(block.Setup(1, 48000, c.code));
        block.Store(0, 0, c.x);
        EXPECT_EQ(std::vector<std::uint8_t>(block.Bytes(), block.Bytes() + c.bytes.size()), c.bytes);
    }
    WavSampleBlock block;
    // No channels and a code above 5 are refused.
    EXPECT_FALSE(block.Setup(0, 48000, 2));
    EXPECT_FALSE(block.Setup(2, 48000, 6));
    // An id of three letters is filled up with a space, so both spellings name the same chunk.
    EXPECT_EQ(WavFourCC("fmt"), WavFourCC("fmt "));
}

}  // namespace
