// Generator signal files, read back by sox (an independent reader).
#include "shell/gen_save.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "audio/gen_start.h"
#include "audio/noise.h"

namespace {

namespace fs = std::filesystem;

// Returns what the command wrote to stdout and stderr together, since sox prints its stat report
// on stderr. The exit status is not looked at: a command that fails gives its error text, and a
// pipe that cannot be opened gives "".
std::string Shell(const std::string& command) {
    std::string out;
    // pclose as the deleter closes the pipe and waits for the child on each way out.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
    if (!pipe) return out;
    std::array<char, 256> buf{};
    while (fgets(buf.data(), buf.size(), pipe.get())) out += buf.data();
    return out;
}

// A value of `sox FILE -n remix C stat` ("RMS     amplitude:" and so on).
double Stat(const fs::path& file, int channel, const std::string& name) {
    const std::string out = Shell("sox '" + file.string() + "' -n remix " + std::to_string(channel) + " stat");
    const auto at = out.find(name);
    // NAN fails EXPECT_NEAR, EXPECT_EQ and EXPECT_LT alike, so a missing label cannot pass for a
    // value. The label must match sox's spacing exactly.
    if (at == std::string::npos) return NAN;
    return std::stod(out.substr(out.find(':', at) + 1));
}

std::vector<unsigned char> Bytes(const fs::path& file, std::size_t n) {
    // Zero filling keeps the vector at n bytes for a missing or short file, so the header checks
    // read zeros instead of running past the end.
    std::vector<unsigned char> b(n, 0);
    std::ifstream(file, std::ios::binary).read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(n));
    return b;
}
// WAV fields are little-endian: bytes FE FF give 0xFE | 0xFF00 = 0xFFFE. The caller must have read
// at least at + 2 bytes, or at + 4 for Word32.
unsigned Word16(const std::vector<unsigned char>& b, int at) { return b[at] | (b[at + 1] << 8); }
unsigned Word32(const std::vector<unsigned char>& b, int at) { return Word16(b, at) | (Word16(b, at + 2) << 16); }

// Each test gets fresh params and file, but the steps within one test share them, so a later
// Prepare works on an object that has already been used.
class GenSave : public testing::Test {
protected:
    fs::path Path(const std::string& name) {
        // The process id keeps test processes that run at once from sharing files, and is what
        // TearDown finds them by.
        return fs::path(testing::TempDir()) / ("gen_save_" + std::to_string(::getpid()) + "_" + name);
    }
    void TearDown() override {
        // With an error code the listing and the removals report failure without throwing out of
        // TearDown. remove_all is needed because one test makes a folder with contents.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(testing::TempDir(), ec))
            if (e.path().filename().string().rfind("gen_save_" + std::to_string(::getpid()), 0) == 0)
                fs::remove_all(e.path(), ec);
    }
    GenParams params;
    GenSignalFile file;
};

TEST_F(GenSave, OneMinuteIsWholeBlocksWithThePlainHeader) {
    EXPECT_EQ(GenSaveFrameCount(1.0f, 48000), 2881536);  // 1407 blocks of 2048
    // 0.1 minute at 8000 Hz is 48000 frames, or 23.4 blocks, which rounds up to 24 blocks = 49152
    // frames.
    EXPECT_EQ(GenSaveFrameCount(0.1f, 8000), (48000 / 2048 + 1) * 2048);
    // durationMin keeps its default here, and the 2881536 frames expected below hold it to one
    // minute.
    GenSaveRequest r;
    r.sampleRate = 48000;
    r.sampleCode = 2;
    r.channels = 2;
    r.type = kGenSine;
    r.levelDb = -6.0f;
    ASSERT_EQ(file.Prepare(params, r), "");
    const fs::path p = Path("sine.wav");
    ASSERT_EQ(file.Write(p), "");
    EXPECT_EQ(Shell("soxi -s '" + p.string() + "'"), "2881536\n");
    EXPECT_EQ(Shell("soxi -c '" + p.string() + "'"), "2\n");
    EXPECT_EQ(Shell("soxi -r '" + p.string() + "'"), "48000\n");
    EXPECT_EQ(Shell("soxi -b '" + p.string() + "'"), "16\n");
    // 44 bytes cover the RIFF header (12), the fmt chunk (8 + 16) and the data chunk's header (8).
    const auto b = Bytes(p, 44);
    EXPECT_EQ(Word16(b, 20), 1u);   // plain PCM
    EXPECT_EQ(Word32(b, 16), 16u);  // 16-byte fmt
    // A sine at -6 dB: peak 0.501, RMS peak / sqrt 2, the same on both channels.
    EXPECT_NEAR(Stat(p, 1, "Maximum amplitude"), 0.5012, 0.001);
    EXPECT_NEAR(Stat(p, 2, "RMS     amplitude"), 0.5012 / std::sqrt(2.0), 0.001);
}

TEST_F(GenSave, WideAndSurroundFilesUseTheExtensibleHeader) {
    GenSaveRequest r;
    r.sampleRate = 44100;
    r.sampleCode = 3;
    r.channels = 2;
    r.durationMin = 0.01f;
    r.type = kGenPnPink;
    params.noiseLength = 16384;
    ASSERT_EQ(file.Prepare(params, r), "");
    const fs::path stereo = Path("pink24.wav");
    ASSERT_EQ(file.Write(stereo), "");
    // The extensible fmt chunk has 40 bytes, so the headers take 12 + 8 + 40 + 8 = 68. The speaker
    // mask lies at offset 40, where a plain header has the data size.
    auto b = Bytes(stereo, 68);
    EXPECT_EQ(Word16(b, 20), 0xFFFEu);
    EXPECT_EQ(Word16(b, 34), 24u);
    EXPECT_EQ(Word32(b, 40), 0u);  // no speaker mask outside 5.1
    EXPECT_EQ(Shell("soxi -b '" + stereo.string() + "'"), "24\n");

    // 5.1 with only the low-frequency channel: the fourth carries the signal.
    r.sampleCode = 4;
    r.channels = 6;
    // Bit 3 is the fourth channel, as sox's remix counts from 1.
    r.channelBits = 1u << 3;
    r.type = kGenSine;
    ASSERT_EQ(file.Prepare(params, r), "");
    const fs::path surround = Path("lf.wav");
    ASSERT_EQ(file.Write(surround), "");
    b = Bytes(surround, 68);
    EXPECT_EQ(Word16(b, 20), 0xFFFEu);
    EXPECT_EQ(Word16(b, 22), 6u);
    // 63 sets the six lowest speaker bits, one for each channel: the mask gives the layout, not
    // which channels carry signal.
    EXPECT_EQ(Word32(b, 40), 63u);
    EXPECT_EQ(Shell("soxi -c '" + surround.string() + "'"), "6\n");
    // The request sets no level, so this also pins the default of -3 dB, a peak of 0.708.
    EXPECT_NEAR(Stat(surround, 4, "Maximum amplitude"), std::pow(10.0, -3.0 / 20), 0.001);
    for (int c : {1, 2, 3, 5, 6}) EXPECT_EQ(Stat(surround, c, "Maximum amplitude"), 0.0) << c;

    // Float 5.1 is extensible too; float stereo is plain float.
    r.sampleCode = 5;
    ASSERT_EQ(file.Prepare(params, r), "");
    ASSERT_EQ(file.Write(surround), "");
    EXPECT_EQ(Word16(Bytes(surround, 24), 20), 0xFFFEu);
    r.channels = 2;
    // Bits 0 and 1 must be set again, as the 1u << 3 left from the 5.1 request names neither
    // stereo channel.
    r.channelBits = 3;
    ASSERT_EQ(file.Prepare(params, r), "");
    ASSERT_EQ(file.Write(stereo), "");
    EXPECT_EQ(Word16(Bytes(stereo, 24), 20), 3u);
}

// The file's white noise is the sum of eight uniforms: sigma sqrt(8/12)/4 = 0.2041.
TEST_F(GenSave, WhiteNoiseHasTheEightUniformSigma) {
    RngRestart();
    GenSaveRequest r;
    r.sampleRate = 48000;
    r.sampleCode = 5;
    r.channels = 1;
    r.channelBits = 0;  // mono uses its channel whatever the checks say
    r.type = kGenWhiteNoise;
    r.levelDb = -6.0f;
    r.durationMin = 0.1f;
    ASSERT_EQ(file.Prepare(params, r), "");
    const fs::path p = Path("white.wav");
    ASSERT_EQ(file.Write(p), "");
    // 0.2041 * 0.5012 is about 0.1023. The run of 288000 samples or more keeps the random spread
    // of the RMS far below the 0.002 allowed.
    EXPECT_NEAR(Stat(p, 1, "RMS     amplitude"), 0.2041 * 0.5012, 0.002);
    // Eight uniforms of half-width 1/2, divided by 4, cannot pass 1, so the -6 dB gain bounds the
    // peak.
    EXPECT_LT(Stat(p, 1, "Maximum amplitude"), 0.5012);
}

TEST_F(GenSave, JitterPatternAndClipping) {
    GenSaveRequest r;
    r.type = kGenJitterTest;
    ASSERT_EQ(file.Prepare(params, r), "");
    // The pattern repeats every four samples, two low and then two high. Index 0 is low, and
    // flipping its lowest bit turns -16384 into -16383.
    EXPECT_FLOAT_EQ(file.Sample(0), -16383.0f / 32767);  // bit 0 inverted at multiples of 192
    EXPECT_FLOAT_EQ(file.Sample(1), -16384.0f / 32767);
    EXPECT_FLOAT_EQ(file.Sample(2), 16384.0f / 32767);
    EXPECT_FLOAT_EQ(file.Sample(3), 16384.0f / 32767);
    // 194 % 4 is 2, hence high. It is asked for before 192, so the value has to follow from the
    // index and not from the order of calls.
    EXPECT_FLOAT_EQ(file.Sample(194), 16384.0f / 32767);
    EXPECT_FLOAT_EQ(file.Sample(192), -16383.0f / 32767);
    r.type = kGenPinkNoise;
    // 20 dB is a gain of ten, enough to drive the noise into the ceiling checked below.
    r.levelDb = 20.0f;
    ASSERT_EQ(file.Prepare(params, r), "");
    for (int n = 0; n < 5000; ++n) ASSERT_LE(file.Sample(n), 0.9999f);
}

TEST_F(GenSave, RefusalsLeaveNoFile) {
    struct Case {
        int type, channels;
        unsigned bits;
        int rate, code;
        float minutes, sineFreq;
        std::string message;
    };
    // The 8000 Hz row puts the frequency exactly at half the rate, so the limit itself is refused,
    // even for a noise type. The last row is 576 million frames of six channels, past 4 GB even at
    // two bytes a sample.
    const Case cases[] = {
        {kGenExternal, 2, 3, 48000, 2, 1, 1000, "Please define type of signal!"},
        {kGenSine, 2, 0, 48000, 2, 1, 1000, "Error:all channels zero value!"},
        {kGenSine, 6, 0, 48000, 2, 1, 1000, "Error:all channels zero value!"},
        {kGenWhiteNoise, 2, 3, 8000, 2, 1, 4000, "Error: frequency > fs/2!"},
        {kGenSine, 6, 63, 96000, 4, 100, 1000, "4 GB"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.message);
        GenSaveRequest r;
        r.type = k.type;
        r.channels = k.channels;
        r.channelBits = k.bits;
        r.sampleRate = k.rate;
        r.sampleCode = k.code;
        r.durationMin = k.minutes;
        params.sineFreq = k.sineFreq;
        const std::string msg = file.Prepare(params, r);
        EXPECT_NE(msg.find(k.message), std::string::npos) << msg;
        const fs::path p = Path("refused.wav");
        // A refused Prepare must leave nothing that Write would accept.
        EXPECT_EQ(file.Write(p), "Error Cant create file!");
        EXPECT_FALSE(fs::exists(p));
    }
    // A two-tone preset above half the rate.
    params.sineFreq = 1000;
    params.twoSineType = 0;  // 13 + 14 kHz
    GenSaveRequest r;
    r.type = kGenTwoSine;
    // Half of 22050 is 11025 Hz, below both tones.
    r.sampleRate = 22050;
    EXPECT_EQ(file.Prepare(params, r), kGenSineRangeText);
    // A file that cannot be put in place leaves what was there and no temporary.
    r.sampleRate = 48000;
    r.durationMin = 0.01f;
    ASSERT_EQ(file.Prepare(params, r), "");
    const fs::path dir = Path("dir");
    // A folder with something in it cannot be replaced by a file, so Write fails at its target
    // although Prepare succeeded.
    fs::create_directories(dir / "inside");
    EXPECT_EQ(file.Write(dir), "Error Cant create file!");
    EXPECT_TRUE(fs::exists(dir / "inside"));
    // Path("") yields the bare "gen_save_<pid>_" prefix, so temporaries of other processes are not
    // counted.
    int left = 0;
    for (const auto& e : fs::directory_iterator(testing::TempDir()))
        if (e.path().filename().string().find(".tmp") != std::string::npos &&
            e.path().filename().string().rfind(Path("").filename().string(), 0) == 0)
            ++left;
    EXPECT_EQ(left, 0);
    EXPECT_EQ(file.Write(Path("missing") / "x.wav"), "Error Cant create file!");
}

}  // namespace
