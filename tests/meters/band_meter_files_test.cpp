// The band meters' records: .oc1, .oc3 and .VL3 files against their layouts
// written out byte by byte here, damaged files, overlays and averages.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "meters/ch_levels_meter.h"
#include "meters/loudness.h"
#include "meters/meter_overlays.h"
#include "meters/meter_stream.h"
#include "meters/octave_spl_data.h"
#include "meters/octave_spl_meter.h"
#include "meters/third_oct_2ch_data.h"
#include "meters/third_oct_spl_data.h"
#include "meters/third_oct_spl_meter.h"
#include "platform/message_box.h"

namespace fs = std::filesystem;

namespace {

// The layouts written out from their tables.
struct Bytes {
    // The file image so far. The appending calls return *this, so a layout reads as one chain in
    // file order that ends by taking b.
    std::string b;
    // Four bytes of a three-letter literal: the letters and its terminating zero. "OC1" gives 4F
    // 43 31 00.
    Bytes& Sig(const char* s) {
        b.append(s, 4);
        return *this;
    }
    // Low byte first whatever the machine's own order; 256 becomes 00 01 00 00. Going through the
    // unsigned type keeps the shifts of a negative number well defined.
    Bytes& I32(std::int32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(char((std::uint32_t(v) >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes& F64(double v) {
        std::uint64_t u;
        std::memcpy(&u, &v, 8);
        for (int i = 0; i < 8; ++i) b.push_back(char((u >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes& F64s(const double* v, int n) {
        for (int i = 0; i < n; ++i) F64(v[i]);
        return *this;
    }
    // No terminator is added: a reader has to take the note's length from the fourth word of the
    // head.
    Bytes& Text(const std::string& s) {
        b += s;
        return *this;
    }
};

// Field offsets of each layout (n bands), for the damaged-file table.
std::string Oc1(const COctaveSplData& r, std::int32_t version = 256) {
    // bandCount sets how many frequencies and levels are written. With ten bands: 16 bytes of
    // head, 80 + 80, two doubles and the weighting's 4 bytes make 196, with the note after them.
    // Passing another version makes a file whose only difference is its second word.
    return Bytes()
        .Sig("OC1")
        .I32(version)
        .I32(r.bandCount)
        .I32(std::int32_t(r.note.size()))
        .F64s(r.bandFreqs, r.bandCount)
        .F64s(r.bandLevels, r.bandCount)
        .F64(r.timeConstant)
        .F64(r.level)
        .I32(r.weighting)
        .Text(r.note)
        .b;
}
// The head and 30 bands take 16 + 240 + 240 = 496 bytes. Time constant, level, weighting, loudness
// and field flag take 8 + 8 + 4 + 8 + 4 = 32 more, so the specific loudness starts at 528 and its
// 240 doubles end at 2448. That curve is written whole, whatever bandCount is.
std::string Oc3(const CThirdOctSplData& r, std::int32_t version = 256) {
    return Bytes()
        .Sig("OC3")
        .I32(version)
        .I32(r.bandCount)
        .I32(std::int32_t(r.note.size()))
        .F64s(r.bandFreqs, r.bandCount)
        .F64s(r.bandLevels, r.bandCount)
        .F64(r.timeConstant)
        .F64(r.spl)
        .I32(r.weighting)
        .F64(r.loudness)
        .I32(r.diffuseField)
        .F64s(r.specificLoudness, 240)
        .Text(r.note)
        .b;
}
// Three runs of doubles over the bands here instead of two: 16 + 3 * 240 + 3 * 8 + 4 = 764 bytes
// before the note.
std::string Vl3(const CThirdOct2ChData& r, std::int32_t version = 256) {
    return Bytes()
        .Sig("VL3")
        .I32(version)
        .I32(r.bandCount)
        .I32(std::int32_t(r.note.size()))
        .F64s(r.bandFreqs, r.bandCount)
        .F64s(r.leftLevels, r.bandCount)
        .F64s(r.rightLevels, r.bandCount)
        .F64(r.leftLevel)
        .F64(r.rightLevel)
        .F64(r.integrationTime)
        .I32(r.weighting)
        .Text(r.note)
        .b;
}

// Levels that differ from band to band, 70 down to 40.75 dB, so that a shifted or swapped entry
// changes the comparison. The ratings are left uncomputed.
COctaveSplData MeasuredOc1(const std::string& note) {
    COctaveSplData r;
    for (int k = 0; k < 10; ++k) r.bandLevels[k] = 70 - 3.25 * k;
    r.level = 71.5;
    r.timeConstant = 0.125;
    r.weighting = 'C';
    r.note = note;
    return r;
}
// The time constant and weighting differ from a new record's 1.0 and 'A', so a reader that skipped
// them would be noticed.
CThirdOctSplData MeasuredOc3(const std::string& note) {
    CThirdOctSplData r;
    for (int k = 0; k < 30; ++k) r.bandLevels[k] = 40 + 0.5 * k;
    r.spl = 62.25;
    r.timeConstant = 0.035;
    r.weighting = 'Z';
    r.loudness = 12.5;
    r.diffuseField = 1;
    for (int k = 0; k < 240; ++k) r.specificLoudness[k] = k / 100.0;
    r.note = note;
    return r;
}
CThirdOct2ChData MeasuredVl3(const std::string& note) {
    CThirdOct2ChData r;
    for (int k = 0; k < 30; ++k) {
        r.leftLevels[k] = -20 - 0.1 * k;
        r.rightLevels[k] = -26 + 0.2 * k;
    }
    r.leftLevel = -3.5;
    r.rightLevel = -9.25;
    r.integrationTime = 2.5;
    r.weighting = 'C';
    r.note = note;
    return r;
}

// Gives the tests a folder of their own, the messages shown and the file helpers. The three
// overlay arrays belong to the process, not to the fixture, and have to be empty when a test
// starts.
class BandMeterFiles : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("band_meter_files_test_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        plat::SetMessageBoxHook([this](const std::string& text, const std::string&, long) {
            messages_.push_back(text);
            return plat::kBoxOk;
        });
    }
    void TearDown() override {
        plat::SetMessageBoxHook({});
        fs::remove_all(dir_);
        // A test that fails half way leaves overlays behind, and the next one counts from zero.
        SorvOctSplOverlaysGet().DeleteAll();
        SorvThirdOctSplOverlaysGet().DeleteAll();
        SorvThirdOct2ChOverlaysGet().DeleteAll();
    }
    fs::path Path(const std::string& name) const { return dir_ / name; }
    // Yields an empty string for a file that can't be opened, so a failed write shows up as a size
    // or content mismatch.
    static std::string Slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void Spit(const fs::path& p, const std::string& bytes) {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before the next read. Older content is replaced.
        std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    fs::path dir_;
    std::vector<std::string> messages_;
};

TEST_F(BandMeterFiles, NewRecordsWriteTheirLayouts) {
    COctaveSplData oc1;
    ASSERT_EQ(oc1.WriteFile(Path("a.oc1")), 1);
    EXPECT_EQ(Slurp(Path("a.oc1")).size(), 196u);
    EXPECT_EQ(Slurp(Path("a.oc1")), Oc1(oc1));
    EXPECT_EQ(oc1.filePath, Path("a.oc1"));

    CThirdOctSplData oc3;
    ASSERT_EQ(oc3.WriteFile(Path("a.oc3")), 1);
    const std::string b3 = Slurp(Path("a.oc3"));
    EXPECT_EQ(b3.size(), 2448u);
    EXPECT_EQ(b3, Oc3(oc3));
    double tc;
    // 16 bytes of head and 16 for each of 30 bands put the time constant at 496, the level at 504
    // and the weighting at 512, which is the 32 + 16 * 30 below.
    std::memcpy(&tc, b3.data() + 16 + 16 * 30, 8);
    EXPECT_EQ(tc, 1.0);
    EXPECT_EQ(b3[32 + 16 * 30], 65);  // 'A'
    // The specific loudness starts at 528: give it a mark and find it there.
    oc3.specificLoudness[0] = 7.75;
    ASSERT_EQ(oc3.WriteFile(Path("b.oc3")), 1);
    double first;
    std::memcpy(&first, Slurp(Path("b.oc3")).data() + 528, 8);
    EXPECT_EQ(first, 7.75);

    CThirdOct2ChData vl3;
    ASSERT_EQ(vl3.WriteFile(Path("a.VL3")), 1);
    EXPECT_EQ(Slurp(Path("a.VL3")).size(), 764u);
    EXPECT_EQ(Slurp(Path("a.VL3")), Vl3(vl3));
    EXPECT_TRUE(messages_.empty());
}

TEST_F(BandMeterFiles, RoundTripsOfEveryStoredField) {
    for (const std::string note : {std::string(), std::string(40, 'n')}) {
        SCOPED_TRACE(note.size());
        COctaveSplData a = MeasuredOc1(note);
        ASSERT_EQ(a.WriteFile(Path("r.oc1")), 1);
        EXPECT_EQ(Slurp(Path("r.oc1")).size(), 196 + note.size());
        COctaveSplData b;
        ASSERT_EQ(b.ReadFile(Path("r.oc1")), 1);
        // Comparing the rebuilt images covers the stored fields in one go. Path, visibility and
        // ratings aren't in the layout and are checked separately.
        EXPECT_EQ(Oc1(b), Oc1(a));
        EXPECT_EQ(b.note, note);
        EXPECT_EQ(b.visible, 1);
        EXPECT_EQ(b.filePath, Path("r.oc1"));
        // The ratings are computed on reading.
        COctaveSplData rated = a;
        // MeasuredOc1 doesn't rate its record, so a copy is rated here to give the expected
        // values.
        rated.ComputeRatings();
        EXPECT_EQ(b.nr, rated.nr);
        EXPECT_EQ(b.nc, rated.nc);
        EXPECT_EQ(b.rc, rated.rc);
        EXPECT_EQ(b.rcFlags, rated.rcFlags);
        EXPECT_EQ(b.ncb, rated.ncb);
        EXPECT_GT(b.nr, 0);

        CThirdOctSplData c = MeasuredOc3(note);
        ASSERT_EQ(c.WriteFile(Path("r.oc3")), 1);
        EXPECT_EQ(Slurp(Path("r.oc3")).size(), 2448 + note.size());
        CThirdOctSplData d;
        ASSERT_EQ(d.ReadFile(Path("r.oc3")), 1);
        EXPECT_EQ(Oc3(d), Oc3(c));
        EXPECT_EQ(d.visible, 1);
        EXPECT_EQ(d.GetFilePath(), Path("r.oc3"));

        CThirdOct2ChData e = MeasuredVl3(note);
        ASSERT_EQ(e.WriteFile(Path("r.VL3")), 1);
        EXPECT_EQ(Slurp(Path("r.VL3")).size(), 764 + note.size());
        CThirdOct2ChData f;
        ASSERT_EQ(f.ReadFile(Path("r.VL3")), 1);
        EXPECT_EQ(Vl3(f), Vl3(e));
        EXPECT_EQ(f.visible, 1);
    }
    EXPECT_TRUE(messages_.empty());
}

// One table of refusals for the three readers: each says one thing and leaves
// the record as it was.
struct Format {
    const char* ext;
    std::function<std::string(std::int32_t version)> good;   // a valid file of the given version
    std::function<int(const fs::path&)> read;                 // into a kept record
    std::function<std::string()> kept;                        // that record's bytes
    int maxBands;
    std::size_t bandBytes;                                    // per band after the head
    // The head plus a full set of frequencies: 16 + 8 * 10 = 96 for oc1 and 16 + 8 * 30 = 256 for
    // the others.
    std::size_t levelsAt;                                     // offset of the first level (n bands)
};

TEST_F(BandMeterFiles, VersionsAndSignatures) {
    // The lambdas in the table hold these by reference, so read changes the same record that kept
    // turns into bytes.
    COctaveSplData oc1Kept = MeasuredOc1("kept");
    CThirdOctSplData oc3Kept = MeasuredOc3("kept");
    CThirdOct2ChData vl3Kept = MeasuredVl3("kept");
    // Equal to the kept records but for the note, which is what tells whether a file was taken in.
    const COctaveSplData oc1 = MeasuredOc1("x");
    const CThirdOctSplData oc3 = MeasuredOc3("x");
    const CThirdOct2ChData vl3 = MeasuredVl3("x");
    const Format formats[] = {
        {"oc1", [&](std::int32_t v) { return Oc1(oc1, v); }, [&](const fs::path& p) { return oc1Kept.ReadFile(p); },
         [&] { return Oc1(oc1Kept); }, 10, 16, 16 + 80},
        {"oc3", [&](std::int32_t v) { return Oc3(oc3, v); }, [&](const fs::path& p) { return oc3Kept.ReadFile(p); },
         [&] { return Oc3(oc3Kept); }, 30, 16, 16 + 240},
        {"VL3", [&](std::int32_t v) { return Vl3(vl3, v); }, [&](const fs::path& p) { return vl3Kept.ReadFile(p); },
         [&] { return Vl3(vl3Kept); }, 30, 24, 16 + 240},
    };
    for (const Format& f : formats) {
        SCOPED_TRACE(f.ext);
        const fs::path p = Path(std::string("v.") + f.ext);
        // Versions 0 and 256 are accepted. kept writes 256 by default, so before is itself a valid
        // file and can be read back to restore the record.
        for (std::int32_t v : {0, 256}) {
            Spit(p, f.good(v));
            const std::string before = f.kept();
            EXPECT_EQ(f.read(p), 1) << v;
            EXPECT_NE(f.kept(), before);
            // Back to the kept record for the next case.
            Spit(p, before);
            ASSERT_EQ(f.read(p), 1);
        }
        const std::string before = f.kept();
        messages_.clear();
        // One above the highest version accepted above and two negative ones, the lowest int among
        // them; a check for large values alone would let the negatives through.
        for (std::int32_t v : {257, -1, std::numeric_limits<std::int32_t>::min()}) {
            Spit(p, f.good(v));
            EXPECT_EQ(f.read(p), 0) << v;
        }
        EXPECT_EQ(messages_, std::vector<std::string>(3, std::string("Wrong .") + f.ext + " file version"));
        std::string sig = f.good(256);
        // Changes the zero after the three letters, so all four bytes have to be compared.
        sig[3] = 'X';
        Spit(p, sig);
        messages_.clear();
        EXPECT_EQ(f.read(p), 0);
        EXPECT_EQ(messages_, std::vector<std::string>{std::string("Bad .") + f.ext + " file signature"});
        messages_.clear();
        EXPECT_EQ(f.read(Path("missing")), 0);
        EXPECT_EQ(messages_, std::vector<std::string>{"Can't open the file"});
        EXPECT_EQ(f.kept(), before);
    }
}

TEST_F(BandMeterFiles, DamagedFilesAreRefusedWholeWithOneMessage) {
    COctaveSplData oc1Kept = MeasuredOc1("kept");
    CThirdOctSplData oc3Kept = MeasuredOc3("kept");
    CThirdOct2ChData vl3Kept = MeasuredVl3("kept");
    const Format formats[] = {
        {"oc1", [](std::int32_t v) { return Oc1(MeasuredOc1("note"), v); },
         [&](const fs::path& p) { return oc1Kept.ReadFile(p); }, [&] { return Oc1(oc1Kept); }, 10, 16, 16 + 80},
        {"oc3", [](std::int32_t v) { return Oc3(MeasuredOc3("note"), v); },
         [&](const fs::path& p) { return oc3Kept.ReadFile(p); }, [&] { return Oc3(oc3Kept); }, 30, 16, 16 + 240},
        {"VL3", [](std::int32_t v) { return Vl3(MeasuredVl3("note"), v); },
         [&](const fs::path& p) { return vl3Kept.ReadFile(p); }, [&] { return Vl3(vl3Kept); }, 30, 24, 16 + 240},
    };
    auto put32 = [](std::string b, std::size_t at, std::int32_t v) {
        // b is a copy, so good stays whole for the next damage.
        std::memcpy(b.data() + at, &v, 4);
        return b;
    };
    auto put64 = [](std::string b, std::size_t at, double v) {
        std::memcpy(b.data() + at, &v, 8);
        return b;
    };
    for (const Format& f : formats) {
        SCOPED_TRACE(f.ext);
        const std::string good = f.good(256);
        std::vector<std::pair<std::string, std::string>> damaged;
        // Truncated at every field boundary: the head's words, then every 8 bytes
        // of the fields, then inside the note.
        for (std::size_t at = 0; at < good.size(); at += (at < 16 ? 4 : 8))
            damaged.push_back({"truncated at " + std::to_string(at), good.substr(0, at)});
        // The steps above go in eights and can miss the last byte; this cuts it alone.
        damaged.push_back({"note cut", good.substr(0, good.size() - 1)});
        damaged.push_back({"a trailing byte", good + 'x'});
        // The last count multiplied by the bytes of a band no longer fits in 32 bits, so a size
        // worked out in int would overflow.
        for (std::int32_t n : {0, -1, f.maxBands + 1, std::numeric_limits<std::int32_t>::max()})
            damaged.push_back({"band count " + std::to_string(n), put32(good, 8, n)});
        // The note has four characters, so 5 asks for one byte more than the file holds.
        for (std::int32_t m : {-1, 5, 1000000})
            damaged.push_back({"note length " + std::to_string(m), put32(good, 12, m)});
        damaged.push_back({"NaN level", put64(good, f.levelsAt, std::nan(""))});
        // The second level, so checking the first alone isn't enough; the zero frequency below is
        // put in the second place too.
        damaged.push_back({"infinite level", put64(good, f.levelsAt + 8, -INFINITY)});
        damaged.push_back({"zero frequency", put64(good, 16 + 8, 0)});
        damaged.push_back({"negative frequency", put64(good, 16, -20)});
        const fs::path p = Path(std::string("d.") + f.ext);
        const std::string before = f.kept();
        for (const auto& [what, bytes] : damaged) {
            SCOPED_TRACE(what);
            Spit(p, bytes);
            messages_.clear();
            EXPECT_EQ(f.read(p), 0);
            ASSERT_EQ(messages_.size(), 1u);
            // The empty file is the one case here with fewer than four bytes; for it the number of
            // messages is checked but not the text.
            if (bytes.size() >= 4)
                EXPECT_EQ(messages_[0], std::string("Bad .") + f.ext + " file data");
            EXPECT_EQ(f.kept(), before);
        }
    }
}

TEST_F(BandMeterFiles, FewerBandsAreReadIntoTheFirstEntries) {
    COctaveSplData five = MeasuredOc1("");
    five.bandCount = 5;
    Spit(Path("five.oc1"), Oc1(five));
    COctaveSplData r = MeasuredOc1("");
    // A mark that none of the stored levels has, to tell entries the read filled from those it
    // left.
    for (double& l : r.bandLevels) l = 1;
    ASSERT_EQ(r.ReadFile(Path("five.oc1")), 1);
    EXPECT_EQ(r.bandCount, 5);
    EXPECT_EQ(r.bandLevels[4], five.bandLevels[4]);
    EXPECT_EQ(r.bandLevels[5], 1);
    // What was accepted writes back the same bytes.
    ASSERT_EQ(r.WriteFile(Path("again.oc1")), 1);
    EXPECT_EQ(Slurp(Path("again.oc1")), Oc1(five));
}

// A record read with other bands, then a meter start that no device opens:
// each meter leaves the record as read (its bands, their frequencies and
// levels); only a run that opens measures the meter's own bands.
TEST_F(BandMeterFiles, AStartThatOpensNothingKeepsTheBandsRead) {
    MeterStream stream;
    MeterInput in;
    in.sampleFormat = 99;  // a format no stream takes: nothing opens
    // Writes the record before and after the failed start and compares the files, which covers the
    // stored fields and not just the two changed here. The parameters are auto because each call
    // brings another record and engine type.
    auto keeps = [&](auto& record, auto& engine, const char* name) {
        SCOPED_TRACE(name);
        record.bandCount = 5;
        record.bandFreqs[0] = 123.0;
        ASSERT_EQ(record.WriteFile(Path("before")), 1);
        EXPECT_FALSE(engine.Start(stream, 1, in, record));
        EXPECT_FALSE(stream.Running());
        EXPECT_EQ(record.bandCount, 5);
        ASSERT_EQ(record.WriteFile(Path("after")), 1);
        EXPECT_EQ(Slurp(Path("after")), Slurp(Path("before")));
    };
    COctaveSplData octave = MeasuredOc1("");
    OctaveSplEngine octaveEngine;
    keeps(octave, octaveEngine, "octave");
    CThirdOctSplData third;
    ThirdOctSplEngine thirdEngine;
    keeps(third, thirdEngine, "third octave");
    CThirdOct2ChData levels;
    ChLevelsEngine levelsEngine;
    keeps(levels, levelsEngine, "channel levels");
}

TEST_F(BandMeterFiles, EnergyAveragesWithTheVisibleOverlays) {
    auto& octs = SorvOctSplOverlaysGet();
    COctaveSplData cur = MeasuredOc1("");
    EXPECT_EQ(cur.AverageWithOverlays(octs), 0);  // no overlay
    COctaveSplData o = cur;
    o.bandLevels[3] = 50;
    o.level = 71.5;
    octs.AddCopy(o);
    COctaveSplData hidden = cur;
    // Hidden, but so loud that it would raise the mean of the band to about 115 dB if it were
    // counted.
    hidden.bandLevels[3] = 120;
    octs.AddCopy(hidden);
    octs[1].visible = 0;
    cur.bandLevels[3] = 60;
    const COctaveSplData before = cur;
    ASSERT_EQ(cur.AverageWithOverlays(octs), 1);
    // 60 dB is a power of 1e6 and 50 dB one of 1e5; their mean 5.5e5 is 57.40 dB. A mean of the
    // decibels would give 55.
    EXPECT_NEAR(cur.bandLevels[3], 10 * std::log10((1e6 + 1e5) / 2), 1e-12);
    EXPECT_NEAR(cur.bandLevels[3], 57.40, 0.005);
    EXPECT_NEAR(cur.bandLevels[0], before.bandLevels[0], 1e-12);  // same levels stay
    EXPECT_NEAR(cur.level, 71.5, 1e-12);
    // Rating the averaged levels again gives the same NR, so the average brings the ratings up to
    // date itself.
    COctaveSplData rated = cur;
    rated.ComputeRatings();
    EXPECT_EQ(cur.nr, rated.nr);
    EXPECT_EQ(cur.timeConstant, before.timeConstant);
    // Far below 1e-30 of power: -300 dB.
    cur.bandLevels[2] = -400;
    octs[0].bandLevels[2] = -400;
    cur.AverageWithOverlays(octs);
    EXPECT_EQ(cur.bandLevels[2], -300);
    // Every overlay hidden: nothing changes.
    octs[0].visible = 0;
    const COctaveSplData kept = cur;
    EXPECT_EQ(cur.AverageWithOverlays(octs), 0);
    EXPECT_EQ(Oc1(cur), Oc1(kept));

    auto& thirds = SorvThirdOctSplOverlaysGet();
    CThirdOctSplData t;
    for (double& l : t.bandLevels) l = 60;
    t.spl = 60;
    CThirdOctSplData loud = t;
    for (double& l : loud.bandLevels) l = 70;
    loud.spl = 70;
    EXPECT_EQ(t.PowerAverageOverlays(thirds, 0), 0);
    thirds.AddCopy(loud);
    // The second argument ends up in diffuseField and is the one the loudness is computed with.
    ASSERT_EQ(t.PowerAverageOverlays(thirds, 1), 1);
    const double mean = 10 * std::log10((1e6 + 1e7) / 2);
    EXPECT_NEAR(mean, 67.40, 0.005);
    for (double l : t.bandLevels) EXPECT_NEAR(l, mean, 1e-9);
    EXPECT_NEAR(t.spl, mean, 1e-9);
    EXPECT_EQ(t.diffuseField, 1);
    // The loudness is worked out from the second band on, hence the + 1. The loop further down
    // reads LoudnessSpecificGet after this call on the same levels.
    EXPECT_EQ(t.loudness, LoudnessFromThirdOctaves(t.bandLevels + 1, 1));
    EXPECT_GT(t.loudness, 0);
    for (int k = 0; k < 240; ++k) EXPECT_EQ(t.specificLoudness[k], LoudnessSpecificGet()[k]);
}

TEST_F(BandMeterFiles, OverlayArrays) {
    // The array that the free functions below work on, so their effect is checked through it.
    auto& a = SorvThirdOct2ChOverlaysGet();
    CThirdOct2ChData cur = MeasuredVl3("");
    cur.filePath = "/data/left/room.VL3";
    EXPECT_EQ(DeleteLastOverlay(), 0);
    // Sixteen, one more than the fifteen colours: index 14 is followed by 0 again.
    for (int i = 0; i < 16; ++i) AddOverlayFromRecord(cur);
    ASSERT_EQ(a.Count(), 16);
    EXPECT_EQ(a[14].colorIndex, 14);
    EXPECT_EQ(a[15].colorIndex, 0);
    EXPECT_EQ(a[15].name, "room.VL3");
    EXPECT_EQ(a[15].visible, 1);
    a[3].visible = 0;
    EXPECT_EQ(CountVisibleOverlays(), 15);
    // Replace keeps the colour.
    a[5].colorIndex = 9;
    cur.filePath = "other.VL3";
    EXPECT_EQ(a.Replace(5, cur), 1);
    EXPECT_EQ(a[5].colorIndex, 9);
    EXPECT_EQ(a[5].name, "other.VL3");
    // With 16 overlays the valid indexes are 0 to 15; one past the end and -1 are refused.
    EXPECT_EQ(a.Replace(16, cur), 0);
    EXPECT_EQ(a.Replace(-1, cur), 0);
    // A file that cannot be read adds nothing.
    Spit(Path("bad.VL3"), "VL3");
    EXPECT_EQ(AddOverlayFromFile(Path("bad.VL3")), 0);
    EXPECT_EQ(a.Count(), 16);
    ASSERT_EQ(cur.WriteFile(Path("good.VL3")), 1);
    EXPECT_EQ(AddOverlayFromFile(Path("good.VL3")), 1);
    EXPECT_EQ(a[16].name, "good.VL3");
    // One after the last overlay's colour 0.
    EXPECT_EQ(a[16].colorIndex, 1);
    EXPECT_EQ(DeleteLastOverlay(), 1);
    EXPECT_EQ(a.Count(), 16);
    DeleteAllOverlays();
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(CountVisibleOverlays(), 0);

    // The octave names.
    COctaveSplData oct;
    EXPECT_EQ(OverlayAddCurrent(oct), 1);
    EXPECT_EQ(OverlayCountVisible(), 1);
    // A record without a file yet lends its overlay the default name.
    EXPECT_EQ(SorvOctSplOverlaysGet()[0].name, "Untitled.oc1");
    EXPECT_EQ(OverlayReplace(0, oct), 1);
    EXPECT_EQ(OverlayLoadFile(Path("none.oc1")), 0);
    EXPECT_EQ(OverlayDeleteLast(), 1);
    OverlayDeleteAll();
    EXPECT_EQ(CountVisibleThirdOctSplOverlays(), 0);
}

}  // namespace
