/*
 * Tests the .pir codec: bytes built by the encoder or patched by hand go through the decoder, and
 * the tests check either the decoded content or the exact refusal text, an empty string meaning
 * success. The decoder also takes a purpose, which decides its checks and wording, and a base set
 * of parameters, which fills words an old file cannot supply or is compared with the file before
 * summing. A file is an 80-byte block, then 4-byte float samples, then the note. The helpers write
 * words in host order while the expected header is little-endian, so the tests assume a
 * little-endian host.
 */
#include "shell/core/pir_file.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "shell/core/ir_exchange.h"

#include <cstring>
#include <functional>
#include <unistd.h>
#include <fstream>
#include <random>

#include <gtest/gtest.h>

namespace {

// The words w12 to w14 are 7, -8 and 9, so a swapped, defaulted or sign-stripped word shows up in
// a comparison. sampleRateKhz and sampleRate must describe the same rate, since the decoder
// refuses a mismatch. Callers that encode pass the same count to Ramp.
PirParams SomeParams(int count) {
    PirParams p;
    p.sampleRateKhz = 48.0f;
    p.sampleRate = 48000;
    p.sampleCount = count;
    p.micUsed = 1;
    p.micSensVPa = 0.0125f;
    p.contentKind = 1;
    p.measured = 1;
    p.averages = 4;
    p.filterDualIr = 1;
    p.excitation = 12;
    p.w10 = 0.00001f;
    p.w11 = 1.0f;
    p.w12 = 7;
    p.w13 = -8;
    p.w14 = 9;
    return p;
}

// Rises by 0.001 per sample from -0.25, so neighbours differ and a shifted or dropped sample
// breaks equality. Ramp(1000) changes sign near index 250 and ends near 0.749.
std::vector<float> Ramp(int n) {
    std::vector<float> s(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) s[std::size_t(i)] = 0.001f * float(i) - 0.25f;
    return s;
}

// memcpy frees the offset from alignment rules, but the range is the caller's duty: offset + 4
// must not exceed b.size().
void PutWord(std::vector<std::uint8_t>& b, std::size_t offset, std::int32_t v) { std::memcpy(&b[offset], &v, 4); }
void PutFloat(std::vector<std::uint8_t>& b, std::size_t offset, float v) { std::memcpy(&b[offset], &v, 4); }

TEST(PirFile, RoundTripIsByteIdentical) {
    for (const std::string& note : {std::string("Speaker A\r\nnear field"), std::string()}) {
        SCOPED_TRACE(note);
        const PirParams p = SomeParams(1000);
        const std::vector<float> s = Ramp(1000);
        const std::vector<std::uint8_t> image = PirEncode(p, s, note);
        // With the 21-character note this is 80 + 1000 * 4 + 21 = 4101 bytes; the note is stored
        // without a terminator.
        ASSERT_EQ(image.size(), 80 + 4000 + note.size());
        // Bytes 4 to 7 hold the version, 0 1 0 0 being 256 in little-endian. Byte 8 starts the
        // note length, whose upper bytes stay 0 because both notes are shorter than 256
        // characters.
        const std::uint8_t head[20] = {'P', 'I', 'R', 0, 0, 1, 0, 0, std::uint8_t(note.size()), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        EXPECT_EQ(0, std::memcmp(image.data(), head, 20));

        PirFileContent c;
        // Matters for the empty note: the decoder has to overwrite the old text even when the
        // stored length is 0.
        c.note = "left over";
        ASSERT_EQ(PirDecode(image, PirReadPurpose::kOpen, PirParams{}, c), "");
        EXPECT_EQ(c.version, 256);
        EXPECT_EQ(c.params, p);
        EXPECT_EQ(c.samples, s);
        EXPECT_EQ(c.note, note);
        // Opening a file and saving it unchanged must give back the same bytes.
        EXPECT_EQ(PirEncode(c.params, c.samples, c.note), image);
    }
}

TEST(PirFile, OldLayoutIsConverted) {
    // The old block, written word by word.
    const int count = 300;
    // 80 + 300 * 4 + 5 = 1285 bytes: the block, the samples and five bytes where a note would
    // stand.
    std::vector<std::uint8_t> b(80 + 4 * count + 5, 0);
    // Copies four bytes from a three-letter literal, so its terminating zero fills byte 3, which
    // is part of the signature.
    std::memcpy(b.data(), "PIR", 4);
    // Version 16 selects the old layout, in which the words from offset 40 on carry other meanings
    // than in version 256.
    PutWord(b, 4, 16);
    PutWord(b, 8, 5);  // a note length an old file does not honour
    PutFloat(b, 20, 44.1f);
    PutWord(b, 24, 44100);
    PutWord(b, 28, count);
    PutWord(b, 32, 1);
    PutFloat(b, 36, 0.02f);
    PutWord(b, 40, 111);      // old w5, dropped
    PutWord(b, 44, 222);      // old w6, dropped
    PutFloat(b, 48, 250.0f);  // old w7
    PutWord(b, 52, 11);       // old w8: excitation
    PutWord(b, 56, 2);        // old w9: content kind
    PutWord(b, 60, 1);        // old w10: measured
    PutWord(b, 64, 16);       // old w11: averages
    PutWord(b, 68, 1);        // old w12: filter option
    PutWord(b, 72, 333);      // old w13, dropped
    PutWord(b, 76, 444);      // old w14, dropped
    for (int i = 0; i < count; ++i) PutFloat(b, 80 + 4 * std::size_t(i), float(i));
    std::memcpy(&b[80 + 4 * count], "hello", 5);

    // The old file has no source for the new w12 to w14, so they must come from this base as 7, -8
    // and 9. The base's count of 5, on the other hand, must give way to the file's 300.
    PirParams base = SomeParams(5);
    for (PirReadPurpose purpose : {PirReadPurpose::kOpen, PirReadPurpose::kOverlay}) {
        PirFileContent c;
        c.note = "previous file's note";
        ASSERT_EQ(PirDecode(b, purpose, base, c), "");
        EXPECT_EQ(c.params.sampleRateKhz, 44.1f);
        EXPECT_EQ(c.params.sampleRate, 44100);
        EXPECT_EQ(c.params.sampleCount, count);
        EXPECT_EQ(c.params.micUsed, 1);
        EXPECT_EQ(c.params.micSensVPa, 0.02f);
        EXPECT_EQ(c.params.contentKind, 2);
        EXPECT_EQ(c.params.measured, 1);
        EXPECT_EQ(c.params.averages, 16);
        EXPECT_EQ(c.params.filterDualIr, 1);
        EXPECT_EQ(c.params.excitation, 11);
        // One old word feeds two new ones: the 250.0 at offset 48, divided by 100, gives 2.5 in
        // both and replaces the base's 0.00001 and 1.0.
        EXPECT_FLOAT_EQ(c.params.w10, 2.5f);
        EXPECT_FLOAT_EQ(c.params.w11, 2.5f);
        EXPECT_EQ(c.params.w12, 7);
        EXPECT_EQ(c.params.w13, -8);
        EXPECT_EQ(c.params.w14, 9);
        EXPECT_EQ(c.samples[299], 299.0f);
        // The length word says 5 and five bytes do follow the samples, yet the note must be empty,
        // and the previous file's note must not survive either.
        EXPECT_EQ(c.note, "");
    }
    PirFileContent c;
    // Summing refuses the old layout outright, although the same bytes have just been accepted for
    // the other two purposes.
    EXPECT_EQ(PirDecode(b, PirReadPurpose::kSum, base, c), "Error: old .pir format\n save file in new format");
}

// One kind of damage and the message expected for each purpose. spoil edits a copy of a valid
// image in place and may also change its length.
struct Hostile {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> spoil;
    const char* open;
    const char* sum;
    const char* overlay;
};

TEST(PirFile, HostileFilesAreRefusedWithTheirMessage) {
    // The texts differ by purpose in as little as an exclamation mark or a space, and they are
    // compared exactly, so they must not be merged.
    const char* kOpenBlock = "Error: This is not valid .pir file!";
    const char* kOpenData = "Error: Bad data read from .pir file";
    const char* kSumBlock = "Error: This is not valid .pir file";
    const char* kSig = "This is not valid .pir file";
    const char* kSumSig = "Error:This is not valid .pir file";
    // The offsets and sizes fit the 100-sample image built below, 80 + 400 + 4 = 484 bytes.
    // "truncated samples" leaves 479 bytes, one short of the last sample's end, and "note past the
    // end" claims 5 bytes where 4 are left. "kHz 1.2 Hz above" sets 48.0012 kHz against 48000 Hz,
    // just over the accepted difference. With version 16, summing reports the old format before
    // any other fault in the block.
    const std::vector<Hostile> cases = {
        {"signature", [](auto& b) { b[2] = 'X'; }, kSig, kSumSig, kSig},
        {"signature end", [](auto& b) { b[3] = 'X'; }, kSig, kSumSig, kSig},
        {"version 257", [](auto& b) { PutWord(b, 4, 257); },
         "Error: this .pir file was made with a newer version of SORV!",
         "Error: this .pir file was made with newer version of SORV!",
         "Error: this .pir file was made with a newer version of SORV!"},
        {"count -1", [](auto& b) { PutWord(b, 28, -1); }, kOpenBlock, kSumBlock, kOpenBlock},
        {"count 0", [](auto& b) { PutWord(b, 28, 0); }, kOpenBlock, kSumBlock, kOpenBlock},
        {"count 262145", [](auto& b) { PutWord(b, 28, 262145); }, kOpenBlock, kSumBlock, kOpenBlock},
        {"count min int", [](auto& b) { PutWord(b, 28, INT32_MIN); }, kOpenBlock, kSumBlock, kOpenBlock},
        {"rate 0", [](auto& b) { PutWord(b, 24, 0); }, kOpenBlock, kSumBlock, kOpenBlock},
        {"rate negative", [](auto& b) { PutWord(b, 24, -48000); }, kOpenBlock, kSumBlock, kOpenBlock},
        // w0, the rate in kHz, must be w1's within the hertz an import's rounding leaves.
        {"kHz 0", [](auto& b) { PutFloat(b, 20, 0.0f); }, kOpenBlock, kSumBlock, kOpenBlock},
        {"kHz 1e-40", [](auto& b) { PutFloat(b, 20, 1e-40f); }, kOpenBlock, kSumBlock, kOpenBlock},
        {"kHz negative", [](auto& b) { PutFloat(b, 20, -48.0f); }, kOpenBlock, kSumBlock, kOpenBlock},
        {"kHz 1.2 Hz above", [](auto& b) { PutFloat(b, 20, 48.0012f); }, kOpenBlock, kSumBlock, kOpenBlock},
        {"kHz 2 Hz below", [](auto& b) { PutFloat(b, 20, 47.998f); }, kOpenBlock, kSumBlock, kOpenBlock},
        {"kHz of another rate", [](auto& b) { PutFloat(b, 20, 44.1f); }, kOpenBlock, kSumBlock, kOpenBlock},
        // w8, the dual-channel filter switch, is 0 or 1.
        {"filter switch -1", [](auto& b) { PutWord(b, 52, -1); }, kOpenBlock, kSumBlock, kOpenBlock},
        {"filter switch 2", [](auto& b) { PutWord(b, 52, 2); }, kOpenBlock, kSumBlock, kOpenBlock},
        {"old filter switch -1", [](auto& b) { PutWord(b, 4, 16); PutWord(b, 56, 1); PutWord(b, 60, 1); PutWord(b, 68, -1); }, kSig,
         "Error: old .pir format\n save file in new format", kSig},
        {"truncated samples", [](auto& b) { b.resize(80 + 4 * 99 + 3); }, kOpenData, kOpenData, kOpenData},
        {"truncated block", [](auto& b) { b.resize(79); }, kOpenBlock, kSumBlock, kOpenBlock},
        {"10 bytes", [](auto& b) { b.resize(10); }, kSig, kSumSig, kSig},
        {"empty", [](auto& b) { b.clear(); }, kSig, kSumSig, kSig},
        {"note length negative", [](auto& b) { PutWord(b, 8, -4); }, kOpenBlock, kSumBlock, kOpenBlock},
        {"note past the end", [](auto& b) { PutWord(b, 8, 5); }, kOpenData, kOpenData, kOpenData},
        {"note length huge", [](auto& b) { PutWord(b, 8, INT32_MAX); }, kOpenData, kOpenData, kOpenData},
        {"old count above", [](auto& b) { PutWord(b, 4, 16); PutWord(b, 28, 262145); }, kSig,
         "Error: old .pir format\n save file in new format", kSig},
        {"old truncated", [](auto& b) { PutWord(b, 4, 16); b.resize(200); }, "Bad data read from .pir file",
         "Error: old .pir format\n save file in new format", "Bad data read from .pir file"},
    };
    // Also serves as the base, so when summing the measurement comparison passes and the damage
    // itself decides the message.
    const PirParams p = SomeParams(100);
    const std::vector<std::uint8_t> good = PirEncode(p, Ramp(100), "abcd");
    for (const Hostile& h : cases) {
        SCOPED_TRACE(h.name);
        // A fresh copy for each case keeps one case's damage out of the next.
        std::vector<std::uint8_t> b = good;
        h.spoil(b);
        const std::pair<PirReadPurpose, const char*> purposes[] = {
            {PirReadPurpose::kOpen, h.open}, {PirReadPurpose::kSum, h.sum}, {PirReadPurpose::kOverlay, h.overlay}};
        for (auto [purpose, message] : purposes) {
            PirFileContent c;
            // Known content that a refusal must leave as it was; a decoder that fills the result
            // before its last check would fail here.
            c.samples = {1.0f, 2.0f};
            c.note = "kept";
            EXPECT_EQ(PirDecode(b, purpose, p, c), message);
            // Nothing of a refused file reaches the result.
            EXPECT_EQ(c.samples, (std::vector<float>{1.0f, 2.0f}));
            EXPECT_EQ(c.note, "kept");
        }
    }
}

TEST(PirFile, LoadAndSumWantsTheSameMeasurement) {
    const PirParams doc = SomeParams(100);
    // A sum needs the same input device, length, sample rate and sensitivity; averages and w12 may
    // differ. The rate case changes both rate fields, because a file whose kHz and Hz disagree
    // would be refused as invalid before the comparison.
    const struct {
        const char* name;
        std::function<void(PirParams&)> change;
        const char* message;
    } cases[] = {
        {"same", [](PirParams&) {}, ""},
        {"input", [](PirParams& p) { p.micUsed = 0; }, "Error: Loaded PIR measured with different input device!"},
        {"length", [](PirParams& p) { p.sampleCount = 99; }, "Error: Loaded PIR has different length!"},
        {"rate", [](PirParams& p) { p.sampleRate = 44100, p.sampleRateKhz = 44.1f; }, "Error: Loaded PIR measured with different sample rate!"},
        {"sensitivity", [](PirParams& p) { p.micSensVPa = 0.0126f; },
         "Error: Loaded PIR measured with different device sensitivity!"},
        {"other words differ", [](PirParams& p) { p.averages = 9; p.w12 = 0; }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PirParams p = doc;
        c.change(p);
        // The ramp follows the changed count, so the "length" file is valid in itself, with 99
        // samples, and differs only from the document.
        std::vector<std::uint8_t> b = PirEncode(p, Ramp(p.sampleCount), "");
        PirFileContent out;
        EXPECT_EQ(PirDecode(b, PirReadPurpose::kSum, doc, out), c.message);
        // The comparison comes before the samples: a short file of another length says so.
        b.resize(200);
        // At 200 bytes the block is whole but just 30 samples remain. The cases that expect
        // success are skipped, since with matching parameters the missing samples would be an
        // error.
        if (std::string(c.message).size()) {
            EXPECT_EQ(PirDecode(b, PirReadPurpose::kSum, doc, out), c.message);
        }
    }
}

// The imports take the rate from a sample interval: w0 is that rate in kHz
// and w1 it in whole hertz, truncated or rounded, a fraction of a hertz apart.
// Saved, such a response opens again as it was.
TEST(PirFile, ImportedResponsesWithAFractionalRateSaveAndOpenAgain) {
    // Writes time and value pairs; the rate appears nowhere and has to be derived from the time
    // step. Fifteen decimals in the exponent form keep its fraction.
    auto ascii = [](double rateHz) {
        std::string t;
        char line[64];
        for (int i = 0; i < 100; ++i) {
            std::snprintf(line, sizeof line, "%.15e\t%d\r\n", double(i) / rateHz, i % 5);
            t += line;
        }
        return t;
    };
    // The interval is in milliseconds here, 1000 / rate, and the 3 matches the number of values
    // that follow.
    auto normalised = [](double rateHz) {
        char interval[64];
        std::snprintf(interval, sizeof interval, "%.15e", 1000.0 / rateHz);
        return std::string("0\r\n") + interval + "\r\n3\r\n0.5\r\n1\r\n-0.25\r\n";
    };
    // Builds a 14-byte header and 64 zero samples, 270 bytes. The fields at offsets 6 and 10 are
    // not aligned to four bytes, hence memcpy. The interval is a float, so the rate loses some
    // precision before the reader sees it.
    auto tim = [](double rateHz) {
        std::vector<std::uint8_t> b(14 + 64 * 4, 0);
        const std::int32_t sig = -21555, count = 64;
        const std::uint16_t type = 1;
        const float intervalMs = float(1000.0 / rateHz);
        std::memcpy(&b[0], &sig, 4);
        std::memcpy(&b[4], &type, 2);
        std::memcpy(&b[6], &intervalMs, 4);
        std::memcpy(&b[10], &count, 4);
        return b;
    };
    // 95999.99 is the tight case: truncated to 95999 Hz, the whole-hertz rate lies 0.99 Hz below
    // the one in kHz, and the decoder still has to accept the pair.
    for (const double rate : {44100.9, 47999.5, 95999.99, 48000.0, 192000.7}) {
        for (int reader = 0; reader < 3; ++reader) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, reader " << reader);
            IrImport r;
            if (reader < 2) {
                std::istringstream in(reader == 0 ? ascii(rate) : normalised(rate));
                ASSERT_EQ(reader == 0 ? IrReadAscii(in, r) : IrReadNormalisedAscii(in, r), "");
            } else {
                ASSERT_EQ(IrReadTim(tim(rate), r), "");
            }
            const PirParams p = ImportedParams(r, 1, 4);
            // sampleRateKhz must keep the fraction that sampleRate drops. The 0.05 Hz leaves room
            // for float rounding: near 192 kHz neighbouring floats are about 0.015 Hz apart.
            EXPECT_LT(std::abs(double(p.sampleRateKhz) * 1000.0 - rate), 0.05);
            PirFileContent c;
            ASSERT_EQ(PirDecode(PirEncode(p, r.samples, "imported"), PirReadPurpose::kOpen, PirParams{}, c), "")
                << p.sampleRateKhz << " kHz, " << p.sampleRate << " Hz";
            EXPECT_EQ(c.params, p);
            EXPECT_EQ(c.samples, r.samples);
        }
    }
}

TEST(PirFile, ReadingAFileReadsOnlyWhatItNeeds) {
    // The process id keeps test runs going on at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("pir_file_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const PirParams p = SomeParams(64);
    std::vector<std::uint8_t> image = PirEncode(p, Ramp(64), "note");
    // The content itself takes 80 + 256 + 4 = 340 bytes; the rest must affect neither the result
    // nor its success.
    image.resize(image.size() + 3'000'000, 0x55);  // trailing bytes are ignored
    {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before it is read back.
        std::ofstream(dir / "a.pir", std::ios::binary).write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    }
    PirFileContent c;
    EXPECT_EQ(PirReadFile(dir / "a.pir", PirReadPurpose::kOpen, PirParams{}, c), "");
    EXPECT_EQ(c.note, "note");
    EXPECT_EQ(c.samples, Ramp(64));
    // The wording of a failed open depends on the purpose, down to the apostrophe.
    EXPECT_EQ(PirReadFile(dir / "missing.pir", PirReadPurpose::kOpen, PirParams{}, c), "Can't open the file");
    EXPECT_EQ(PirReadFile(dir / "missing.pir", PirReadPurpose::kOverlay, PirParams{}, c), "Cant open file");
    // A directory exists but is no readable file; it must give the same message as a missing one.
    EXPECT_EQ(PirReadFile(dir, PirReadPurpose::kSum, PirParams{}, c), "Can't open the file");
    std::filesystem::remove_all(dir);
}

// A short seeded mutation run: whatever the bytes, decoding never reads out of
// bounds (the sanitizer build watches) and a success is consistent.
TEST(PirFile, MutatedFilesNeverBreakTheDecoder) {
    // A fixed seed gives the same random sequence on each run, so a failure can be repeated.
    std::mt19937 rng(20261214);
    const std::vector<std::uint8_t> seedNew = PirEncode(SomeParams(70), Ramp(70), "a note");
    // Turns the new image into an old one by its version word. Offset 68 held the new w12, 7,
    // which the old layout would read as the filter switch, so it is set to a valid 1 and the
    // unmutated seed is not refused for it.
    std::vector<std::uint8_t> seedOld = seedNew;
    PutWord(seedOld, 4, 16);
    PutWord(seedOld, 68, 1);  // old w12: the filter switch
    for (int iter = 0; iter < 4000; ++iter) {
        std::vector<std::uint8_t> b = (iter & 1) ? seedOld : seedNew;
        // One to six edits: overwrite a byte, cut to a length from 0 to the present size, insert a
        // byte, or replace one of the first six words. Those words sit at offsets 0 to 20, hence
        // the 24-byte guard.
        const int edits = 1 + int(rng() % 6);
        for (int e = 0; e < edits; ++e) {
            switch (rng() % 4) {
                case 0: b[rng() % b.size()] = std::uint8_t(rng()); break;
                case 1: b.resize(rng() % (b.size() + 1)); break;
                case 2: b.insert(b.begin() + std::ptrdiff_t(rng() % (b.size() + 1)), std::uint8_t(rng())); break;
                default: if (b.size() >= 24) PutWord(b, 4 * (rng() % 6), std::int32_t(rng())); break;
            }
            // The next edit may take rng() % b.size(), which would divide by zero on an empty
            // buffer.
            if (b.empty()) b.push_back(0);
        }
        for (PirReadPurpose purpose : {PirReadPurpose::kOpen, PirReadPurpose::kSum, PirReadPurpose::kOverlay}) {
            PirFileContent c;
            // A refusal is a fine outcome for mutated bytes; just the accepted ones are checked.
            // The base matches the seed's parameters, so summing can get past its comparison too.
            if (PirDecode(b, purpose, SomeParams(70), c).empty()) {
                ASSERT_GE(c.params.sampleCount, 1);
                ASSERT_LE(c.params.sampleCount, kPirMaxSamples);
                ASSERT_GT(c.params.sampleRate, 0);
                ASSERT_EQ(c.samples.size(), std::size_t(c.params.sampleCount));
            }
        }
    }
}

}  // namespace
