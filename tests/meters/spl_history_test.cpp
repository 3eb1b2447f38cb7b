/*
 * Runs a level history through its life: Begin sizes the arrays, AppendFast and AppendSecond fill
 * them, Finish trims the run, and FileBytes, WriteFile and ReadFile carry it to and from the .spl
 * layout. The fixture gives each test a scratch folder and collects message box texts in
 * messages_, which tests with several cases clear before each one. Bad input is made either by
 * building a file field by field with Put or by overwriting bytes at fixed offsets in a good one.
 * A refused read is then judged by its return value, its message and the unchanged bytes of the
 * history that was loaded.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "meters/spl_history.h"

namespace fs = std::filesystem;

namespace {

// The process id in the folder name keeps test processes running side by side apart. Tests in one
// process share the name, so each removes the folder when it ends.
class SplHistory : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("spl_history_test_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // Answering in the hook keeps a message from waiting for a user. The hook captures this,
        // so TearDown has to take it out before the fixture is destroyed.
        plat::SetMessageBoxHook([this](const std::string& text, const std::string&, long) {
            messages_.push_back(text);
            return plat::kBoxOk;
        });
    }
    void TearDown() override {
        plat::SetMessageBoxHook({});
        fs::remove_all(dir_);
    }
    fs::path Path(const std::string& name) const { return dir_ / name; }
    static std::string Slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The stream is a temporary, closed at the end of the statement, so the bytes are on file
    // before a following ReadFile. Binary mode keeps line feed bytes untranslated.
    static void Spit(const fs::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    // A history with every field set to something of its own.
    static CSplHistory Recorded() {
        // Leaves 36 fast entries and 3 second entries, without Finish. The four second levels
        // differ by their base (60, 61, 62, 90), so swapped arrays would show, and the overload
        // flag is set in the middle entry alone.
        CSplHistory h;
        h.Begin('C', 'Z', 10.0, 1.0, 0.1);
        for (int b = 0; b < 35; ++b) {
            h.AppendFast(50.0f + b * 0.25f);
            if (b % 10 == 9) h.AppendSecond(60.0f + b, 61.0f + b, 62.0f + b, 90.0f + b, b == 19);
        }
        h.SetStatistics(70.5f, 40.25f, 71.5f, 39.0f, 72.0f, 41.0f, 99.5f);
        // Set directly because SetStatistics takes seven values and the file holds eight
        // statistics.
        h.lieq = 66.6f;
        h.startTime = 1700000000;
        h.note = "Room 12, window open";
        return h;
    }
    fs::path dir_;
    std::vector<std::string> messages_;
};

// Appends the value's bytes in the machine's own order. The template argument fixes the field
// width, so callers name it explicitly rather than let a literal decide.
template <class T>
void Put(std::string& s, T v) {
    char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    s.append(b, sizeof(T));
}

// Compares what the file carries. The path, marker, capacities and logging time are left out,
// since these may differ between a recorded history and the one read back from it.
void ExpectSameHistory(const CSplHistory& a, const CSplHistory& b) {
    EXPECT_EQ(a.fastCount, b.fastCount);
    EXPECT_EQ(a.secondCount, b.secondCount);
    EXPECT_EQ(a.levelLetter, b.levelLetter);
    EXPECT_EQ(a.leqLetter, b.leqLetter);
    EXPECT_EQ(a.secondInterval, b.secondInterval);
    EXPECT_EQ(a.fastInterval, b.fastInterval);
    EXPECT_EQ(a.recordedTime, b.recordedTime);
    EXPECT_EQ(a.startTime, b.startTime);
    EXPECT_EQ(a.cursor, b.cursor);
    EXPECT_EQ(a.note, b.note);
    for (auto m : {&CSplHistory::lsMax, &CSplHistory::lsMin, &CSplHistory::lfMax, &CSplHistory::lfMin,
                   &CSplHistory::liMax, &CSplHistory::liMin, &CSplHistory::lcpkMax, &CSplHistory::lieq})
        EXPECT_EQ(a.*m, b.*m);
    for (auto m : {&CSplHistory::storeLeq, &CSplHistory::storeLS, &CSplHistory::storeLF, &CSplHistory::storeLI,
                   &CSplHistory::storeLCpk, &CSplHistory::storeOverload})
        EXPECT_EQ(a.*m, b.*m);
    // Only the counted entries are compared: a recorded array is as long as its capacity, a read
    // one as long as its count. The limit to v.size() covers arrays that were not stored and may
    // be shorter than the count.
    auto prefix = [](const auto& v, std::uint32_t n) { return std::decay_t<decltype(v)>(v.begin(), v.begin() + std::min<size_t>(n, v.size())); };
    EXPECT_EQ(prefix(a.lf, a.fastCount), prefix(b.lf, b.fastCount));
    EXPECT_EQ(prefix(a.leq, a.secondCount), prefix(b.leq, b.secondCount));
    EXPECT_EQ(prefix(a.ls, a.secondCount), prefix(b.ls, b.secondCount));
    EXPECT_EQ(prefix(a.li, a.secondCount), prefix(b.li, b.secondCount));
    EXPECT_EQ(prefix(a.lcpk, a.secondCount), prefix(b.lcpk, b.secondCount));
    EXPECT_EQ(prefix(a.overload, a.secondCount), prefix(b.overload, b.secondCount));
}

TEST_F(SplHistory, Construction) {
    CSplHistory h;
    EXPECT_EQ(h.filePath, "noname.spl");
    EXPECT_TRUE(h.note.empty());
    // The flags are ints, so a sum of 6 means all six logs are switched on, and a sum of 0 below
    // means that no array is held before Begin.
    EXPECT_EQ(h.storeLeq + h.storeLS + h.storeLF + h.storeLI + h.storeLCpk + h.storeOverload, 6);
    EXPECT_EQ(h.ownsLeq + h.ownsLS + h.ownsLF + h.ownsLI + h.ownsLCpk + h.ownsOverload, 0);
    EXPECT_EQ(h.marker, CSplHistory::kNoMarker);
    EXPECT_FALSE(h.HasMarker());
    EXPECT_EQ(h.levelLetter, 'A');
    EXPECT_EQ(h.leqLetter, 'A');
    EXPECT_NEAR(double(h.startTime), double(std::time(nullptr)), 5);
    EXPECT_TRUE(h.IsEmpty());
    SplHistoryCreate();
    ASSERT_NE(theSplHistory, nullptr);
    CSplHistory* first = theSplHistory;
    // A second create keeps the existing object, so pointers to it stay valid until
    // SplHistoryFree, which also resets the global to null.
    SplHistoryCreate();
    EXPECT_EQ(theSplHistory, first);
    SplHistoryFree();
    EXPECT_EQ(theSplHistory, nullptr);
}

// Blocks 10 … 44 of a run: 35 AppendFast, an AppendSecond every tenth block.
TEST_F(SplHistory, FortyFourBlockRun) {
    CSplHistory h;
    ASSERT_EQ(h.Begin('A', 'A', 630, 1.0, 0.1), 1);
    // Two entries more than the time divided by the interval: 630 / 1.0 + 2 = 632 and 630 / 0.1 +
    // 2 = 6302.
    EXPECT_EQ(h.secondCapacity, 632u);
    EXPECT_EQ(h.fastCapacity, 6302u);
    for (int k = 10; k <= 44; ++k) {
        h.AppendFast(float(k));
        if (k % 10 == 0) h.AppendSecond(1, 2, 3, 4, 0);
    }
    // The first AppendFast writes its level twice, as entries 0 and 1, so 35 calls leave 36
    // entries and block k stands at index k − 9. The time counts the calls: 35 × 0.1 = 3.5 s.
    EXPECT_EQ(h.fastCount, 36u);
    EXPECT_EQ(h.secondCount, 4u);
    EXPECT_NEAR(h.recordedTime, 3.5, 1e-9);
    EXPECT_EQ(h.lf[0], 10.0f);
    EXPECT_EQ(h.lf[1], 10.0f);
    EXPECT_EQ(h.lf[35], 44.0f);
    // While recording, the cursor follows the newest entry.
    EXPECT_EQ(h.cursor, 35);
    EXPECT_FALSE(h.IsEmpty());
    h.Finish();
    // Finish drops the tail after the last whole second: 3 × 10 entries and the doubled first one
    // make 31. The time is now entries times interval, 3.1 s, where before it was one interval
    // less.
    EXPECT_EQ(h.fastCount, 31u);
    EXPECT_NEAR(h.recordedTime, 3.1, 1e-12);
    EXPECT_EQ(h.cursor, 30);  // moved into the kept entries
    EXPECT_NEAR(h.CursorTime(), 3.0, 1e-12);
    // Cursor and marker from a time: rounded, limited to the log.
    h.SetCursorTime(1.04);
    // 1.04 / 0.1 = 10.4 rounds down to 10, and 1.06 gives 10.6, hence 11. 99 s is limited to the
    // last entry, 30, and a negative time to 0.
    EXPECT_EQ(h.cursor, 10);
    h.SetCursorTime(1.06);
    EXPECT_EQ(h.cursor, 11);
    h.SetCursorTime(99);
    EXPECT_EQ(h.cursor, 30);
    h.SetCursorTime(-5);
    EXPECT_EQ(h.cursor, 0);
    h.SetMarkerTime(2.0);
    EXPECT_TRUE(h.HasMarker());
    EXPECT_NEAR(h.MarkerTime(), 2.0, 1e-12);
    // Appends beyond the capacities are dropped.
    CSplHistory small;
    small.Begin('A', 'A', 0.1, 1.0, 0.1);  // capacities 2 and 3
    // The first AppendFast takes two of the three places and the second call the last one; the
    // other eight calls change nothing. Of the second entries, two are kept.
    for (int i = 0; i < 10; ++i) small.AppendFast(1), small.AppendSecond(1, 1, 1, 1, 1);
    EXPECT_EQ(small.fastCount, 3u);
    EXPECT_EQ(small.secondCount, 2u);
}

TEST_F(SplHistory, EmptyLogsAndLogsWithoutTheFastLevel) {
    CSplHistory h;
    EXPECT_EQ(h.SetCursorTime(5), 1);
    EXPECT_EQ(h.cursor, 0);  // an empty log gives 0, not count − 1
    h.SetMarkerTime(5);
    // The marker is set to 0 but does not count as present, because the log has no entry for it to
    // stand on.
    EXPECT_EQ(h.marker, 0u);
    EXPECT_FALSE(h.HasMarker());
    // Without the 100 ms log the 1 s entries carry the time and the cursor, and
    // the history is not empty.
    h.storeLF = 0;
    // The flag is cleared before Begin because Begin decides by it which arrays to hold.
    // AppendFast then adds nothing, and the time comes from the second entries: 5 × 1.0 s.
    h.Begin('A', 'A', 60, 1.0, 0.1);
    for (int i = 0; i < 5; ++i) h.AppendFast(1), h.AppendSecond(1, 2, 3, 4, 0);
    EXPECT_EQ(h.fastCount, 0u);
    EXPECT_EQ(h.secondCount, 5u);
    EXPECT_EQ(h.cursor, 4);
    EXPECT_NEAR(h.recordedTime, 5.0, 1e-12);
    EXPECT_FALSE(h.IsEmpty());
    // The index is now worked out with the 1 s interval: 2.4 / 1.0 rounds to 2.
    h.SetCursorTime(2.4);
    EXPECT_EQ(h.cursor, 2);
}

TEST_F(SplHistory, RoundTripOfEveryField) {
    CSplHistory h = Recorded();
    h.Finish();
    ASSERT_EQ(h.WriteFile(Path("a.spl")), 1);
    EXPECT_EQ(h.filePath, Path("a.spl"));
    CSplHistory r;
    // Neither the marker nor active is part of the file; they are given values beforehand to show
    // that a read leaves them alone.
    r.marker = 7;
    r.active = 1;
    ASSERT_EQ(r.ReadFile(Path("a.spl")), 1);
    ExpectSameHistory(h, r);
    EXPECT_EQ(r.filePath, Path("a.spl"));
    EXPECT_EQ(r.loggingTime, h.recordedTime);
    EXPECT_EQ(r.marker, 7u);  // the marker stays
    EXPECT_EQ(r.active, 1);
    EXPECT_EQ(r.valid, 1);
    // A history that was read has no room for more entries; Begin has to size the arrays again
    // before anything is appended.
    EXPECT_EQ(r.fastCapacity, r.fastCount);
    EXPECT_EQ(Slurp(Path("a.spl")), r.FileBytes());
    EXPECT_TRUE(messages_.empty());
}

// An empty history built byte by byte from the layout: read, then written back identically.
TEST_F(SplHistory, GoldenEmptyFile) {
    // The length is given because the signature ends in a zero byte, which a plain C string would
    // lose.
    std::string g("SPL\0", 4);
    Put<std::int32_t>(g, 256);
    Put<std::int32_t>(g, 0);  // fast count
    Put<std::int32_t>(g, 0);  // second count
    Put<std::int32_t>(g, 5);  // note length
    // Six store flags of 4 bytes each. With both counts 0 they add no array bytes, so the note
    // follows the header directly.
    for (int i = 0; i < 6; ++i) Put<std::int32_t>(g, 1);
    Put<std::int32_t>(g, 'C');
    Put<std::int32_t>(g, 'A');
    Put<double>(g, 1.0);
    Put<double>(g, 0.1);
    Put<double>(g, 0.0);
    Put<std::int64_t>(g, 1234567890);
    Put<std::int32_t>(g, 0);
    // Numbering the statistics by position pins their order in the file: lsMax is first, lieq
    // seventh and lcpkMax last.
    for (int i = 0; i < 8; ++i) Put<float>(g, float(i));
    // Signature 4, version, two counts and note length 16, flags 24, letters 8, three doubles 24,
    // start time 8, cursor 4 and statistics 32 make 120. The other tests patch fields at offsets
    // from this layout.
    ASSERT_EQ(g.size(), 120u);
    g += "hello";
    Spit(Path("g.spl"), g);
    CSplHistory h;
    ASSERT_EQ(h.ReadFile(Path("g.spl")), 1);
    EXPECT_TRUE(h.IsEmpty());
    EXPECT_EQ(h.levelLetter, 'C');
    EXPECT_EQ(h.note, "hello");
    EXPECT_EQ(h.lsMax, 0.0f);
    EXPECT_EQ(h.lieq, 6.0f);
    EXPECT_EQ(h.lcpkMax, 7.0f);
    ASSERT_EQ(h.WriteFile(Path("g2.spl")), 1);
    EXPECT_EQ(Slurp(Path("g2.spl")), g);
    // A fresh history writes 120 bytes and no note.
    CSplHistory fresh;
    EXPECT_EQ(fresh.FileBytes().size(), 120u);
}

TEST_F(SplHistory, StoreFlagSubsets) {
    // Steps of 7 try ten of the 64 combinations, from none to all, with each flag both on and off
    // among them.
    for (int mask = 0; mask < 64; mask += 7) {
        SCOPED_TRACE(mask);
        CSplHistory h;
        int* flags[6] = {&h.storeLeq, &h.storeLS, &h.storeLF, &h.storeLI, &h.storeLCpk, &h.storeOverload};
        for (int k = 0; k < 6; ++k) *flags[k] = (mask >> k) & 1;
        h.Begin('A', 'A', 20, 1.0, 0.1);
        for (int b = 0; b < 30; ++b) {
            h.AppendFast(float(b));
            if (b % 10 == 9) h.AppendSecond(1, 2, 3, 4, 1);
        }
        const std::string bytes = h.FileBytes();
        // With all flags on, 30 blocks leave 31 fast and 3 second entries: 120 + 4 × 31 + 4 × 3 ×
        // 4 + 3 = 295 bytes. Overload flags take one byte each, levels four.
        const size_t expected = 120 + (h.storeLF ? 4 * h.fastCount : 0) +
                                4 * h.secondCount * (h.storeLeq + h.storeLS + h.storeLI + h.storeLCpk) +
                                (h.storeOverload ? h.secondCount : 0);
        EXPECT_EQ(bytes.size(), expected);
        ASSERT_EQ(h.WriteFile(Path("s.spl")), 1);
        CSplHistory r;
        ASSERT_EQ(r.ReadFile(Path("s.spl")), 1);
        ExpectSameHistory(h, r);
        // The flags stay for the next run: no 100 ms log when it was not stored.
        r.Begin('A', 'A', 20, 1.0, 0.1);
        r.AppendFast(1);
        // Two entries after one call, because the first AppendFast after Begin fills entries 0 and
        // 1. The count starts again from zero although r was filled by a read.
        EXPECT_EQ(r.fastCount, h.storeLF ? 2u : 0u);
        EXPECT_EQ(r.ownsLF, h.storeLF);
    }
}

TEST_F(SplHistory, SignatureAndVersion) {
    CSplHistory h = Recorded();
    std::string bytes = h.FileBytes();
    struct Case { int offset; std::uint32_t value; bool ok; const char* message; };
    // Offset 4 is the version, where 0 and 256 pass and anything tried above 256 is refused;
    // 0xFFFFFFFF shows that it does not slip through as −1. Offset 0 is the signature, stored low
    // byte first, and a change in its first or its fourth byte is enough for a refusal.
    const Case cases[] = {
        {4, 0, true, nullptr},
        {4, 256, true, nullptr},
        {4, 257, false, "Wrong .spl file version"},
        {4, 0xFFFFFFFF, false, "Wrong .spl file version"},
        {0, 0x004C5053, true, nullptr},  // "SPL\0"
        {0, 0x014C5053, false, "Bad .spl file signature"},
        {0, 0x004C5054, false, "Bad .spl file signature"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " " << c.value);
        std::string b = bytes;
        std::memcpy(b.data() + c.offset, &c.value, 4);
        Spit(Path("v.spl"), b);
        messages_.clear();
        CSplHistory r;
        EXPECT_EQ(r.ReadFile(Path("v.spl")), c.ok ? 1 : 0);
        if (c.message)
            EXPECT_EQ(messages_, std::vector<std::string>{c.message});
        else
            EXPECT_TRUE(messages_.empty());
    }
    messages_.clear();
    CSplHistory r;
    EXPECT_EQ(r.ReadFile(Path("missing.spl")), 0);
    EXPECT_EQ(messages_, std::vector<std::string>{"Can't open the file"});
}

// Damaged files are refused with a message and leave the loaded history as it was.
TEST_F(SplHistory, DamagedFilesLeaveTheHistory) {
    CSplHistory source = Recorded();
    const std::string good = source.FileBytes();
    // The type of the value decides how many bytes are overwritten. NAN and INFINITY are floats,
    // so they are cast to double for the 8-byte fields; otherwise half of the old number would
    // remain.
    auto with = [&](int offset, auto value) {
        std::string b = good;
        std::memcpy(b.data() + offset, &value, sizeof(value));
        return b;
    };
    struct Case { std::string what, bytes; };
    std::vector<Case> cases;
    // Cuts inside the header, at its end and in the arrays. The good file has 335 bytes: 21 less
    // loses the 20-byte note and the last overload flag, 1 less only the note's last character.
    for (size_t cut : {0, 2, 4, 6, 8, 12, 16, 20, 44, 48, 52, 60, 68, 76, 84, 88, 100, 119, 120, 150,
                       int(good.size()) - 21, int(good.size()) - 1})
        cases.push_back({"truncated at " + std::to_string(cut), good.substr(0, cut)});
    // The fast count, the second count and the note length. 0x7FFFFFFF entries of 4 bytes would
    // wrap a size worked out in 32 bits, and 100000 is a harmless-looking number that the 335
    // bytes cannot hold.
    for (int offset : {8, 12, 16}) {
        for (std::int32_t v : {-1, 0x7FFFFFFF, 100000, int(-0x80000000)})
            cases.push_back({"count " + std::to_string(v) + " at " + std::to_string(offset), with(offset, v)});
    }
    cases.push_back({"note beyond the file", with(16, std::int32_t(source.note.size() + 1))});
    cases.push_back({"second interval 0", with(52, 0.0)});
    cases.push_back({"second interval NaN", with(52, double(NAN))});
    cases.push_back({"fast interval -0.1", with(60, -0.1)});
    cases.push_back({"fast interval inf", with(60, double(INFINITY))});
    cases.push_back({"recorded time NaN", with(68, double(NAN))});
    cases.push_back({"recorded time negative", with(68, -1.0)});
    cases.push_back({"statistic NaN", with(100, float(NAN))});
    // The fourth entry of the fast log, which comes first after the 120-byte header.
    cases.push_back({"LF level NaN", with(120 + 4 * 3, float(NAN))});
    // Counted back from the end: the 20-byte note, 3 overload flags, then the last LCpk float, at
    // 335 − 20 − 3 − 4 = 308.
    cases.push_back({"LCpk level inf", with(int(good.size()) - int(source.note.size()) - 3 - 4, float(INFINITY))});

    CSplHistory loaded = Recorded();
    // A note and a cursor unlike those in the damaged files, so that even a partly taken header
    // would change the bytes compared below.
    loaded.note = "loaded before";
    loaded.cursor = 3;
    ASSERT_EQ(loaded.WriteFile(Path("before.spl")), 1);
    const std::string before = loaded.FileBytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Spit(Path("bad.spl"), c.bytes);
        messages_.clear();
        EXPECT_EQ(loaded.ReadFile(Path("bad.spl")), 0);
        EXPECT_EQ(messages_.size(), 1u);
        EXPECT_EQ(loaded.FileBytes(), before);
        // The path is not among the file bytes, so it needs its own check.
        EXPECT_EQ(loaded.filePath, Path("before.spl"));
    }
    // The good file itself reads.
    Spit(Path("good.spl"), good);
    EXPECT_EQ(loaded.ReadFile(Path("good.spl")), 1);
}

// A file whose counts are not those its recorded time gives at its intervals
// is refused as damaged, the history left as it was; the counts a run of the
// meter leaves are taken. Each file stores the 100 ms log or none at all, so
// only the counts and the time differ from case to case.
TEST_F(SplHistory, CountsMustBeThoseTheRecordedTimeGives) {
    auto file = [](std::int32_t fast, std::int32_t seconds, bool storeLF, double time, double fastInterval = 0.1,
                   double secondInterval = 1.0) {
        std::string g("SPL\0", 4);
        Put<std::int32_t>(g, 256);
        Put<std::int32_t>(g, fast);
        Put<std::int32_t>(g, seconds);
        Put<std::int32_t>(g, 0);
        // Flag 2 is the fast log's; the other five stay 0. The second count is therefore written
        // without any data behind it, and the file's length cannot give a wrong one away.
        for (int k = 0; k < 6; ++k) Put<std::int32_t>(g, k == 2 && storeLF);
        Put<std::int32_t>(g, 'A');
        Put<std::int32_t>(g, 'A');
        Put<double>(g, secondInterval);
        Put<double>(g, fastInterval);
        Put<double>(g, time);
        Put<std::int64_t>(g, 1700000000);
        Put<std::int32_t>(g, 0);
        for (int k = 0; k < 8; ++k) Put<float>(g, 60.0f);
        if (storeLF)
            for (std::int32_t i = 0; i < fast; ++i) Put<float>(g, 50.0f);
        return g;
    };
    // 1000 h 59 min 59 s, which is 3603599 s.
    const double longest = 1000 * 3600.0 + 59 * 60 + 59;
    struct Case { const char* what; std::string bytes; bool taken; };
    // Both forms of the time are taken: 31 entries for 3.1 s after Finish, and 6 entries for 0.5 s
    // from a run cut short, where the doubled first entry adds one. Four seconds fit 3.1 s because
    // a run may log its first second with its first block. The counts of 1e8 agree with their
    // time, so the limit on the time has to stop them.
    const Case cases[] = {
        {"a finished run of 4 s: 31 entries, 3.1 s", file(31, 4, true, 3.1), true},
        {"a run stopped before its first second", file(6, 0, true, 0.5), true},
        {"a run without the 100 ms log", file(0, 7, false, 7.0), true},
        {"an empty history", file(0, 0, true, 0.0), true},
        {"the longest logging time, no arrays", file(0, 3603599, false, longest), true},
        {"counts of 1e8 for 1e8 s, no arrays", file(100000000, 100000000, false, 1e8), false},
        {"beyond the longest logging time", file(0, 3603601, false, longest + 2), false},
        {"100 ms entries for ten times the time", file(310, 4, true, 3.1), false},
        {"100 ms entries for a tenth of the time", file(3, 4, true, 3.1), false},
        {"seconds for ten times the time", file(31, 40, true, 3.1), false},
        {"seconds beyond the time", file(0, 9, false, 7.0), false},
        {"100 ms entries not stored but counted", file(31, 4, false, 4.0), false},
        {"a 1 ms log interval", file(31, 4, true, 3.1, 0.001, 0.01), false},
        {"a 1 s interval not ten 100 ms ones", file(31, 4, true, 3.1, 0.1, 2.0), false},
    };
    CSplHistory loaded;
    loaded.note = "loaded before";
    const std::string before = loaded.FileBytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Spit(Path("t.spl"), c.bytes);
        messages_.clear();
        // A fresh copy for each case, so that a file taken earlier does not become the state a
        // later refusal is compared with.
        CSplHistory h = loaded;
        EXPECT_EQ(h.ReadFile(Path("t.spl")), c.taken ? 1 : 0);
        if (c.taken) {
            EXPECT_TRUE(messages_.empty());
            EXPECT_EQ(h.FileBytes(), c.bytes);
        } else {
            EXPECT_EQ(messages_, std::vector<std::string>{"Bad .spl file data"});
            EXPECT_EQ(h.FileBytes(), before);
        }
    }
}

// A file saved with a cursor at or past the end of its log (or negative):
// the cursor reads as the last (first) entry.
TEST_F(SplHistory, CursorBeyondItsLog) {
    CSplHistory h = Recorded();
    const std::uint32_t n = h.fastCount;
    // With 36 entries the cursor must come out as 35, at 3.5 s. 0x7FFFFFFF is the value at which
    // adding 1 before comparing would overflow an int.
    for (int c : {int(n), int(n) + 100, 0x7FFFFFFF}) {
        h.cursor = c;
        ASSERT_EQ(h.WriteFile(Path("c.spl")), 1);
        CSplHistory r;
        ASSERT_EQ(r.ReadFile(Path("c.spl")), 1);
        EXPECT_EQ(r.CursorIndex(), int(n) - 1);
        EXPECT_NEAR(r.CursorTime(), (n - 1) * 0.1, 1e-9);
    }
    h.cursor = -4;
    EXPECT_EQ(h.CursorIndex(), 0);
    // A marker beyond the entries of a file read is not shown.
    CSplHistory r;
    // A read keeps the marker, so 5000 survives into a log of 36 entries and HasMarker has to
    // compare it with the count.
    r.marker = 5000;
    ASSERT_EQ(r.ReadFile(Path("c.spl")), 1);
    EXPECT_FALSE(r.HasMarker());
}

// A failed write leaves what was at the path and no temporary file.
TEST_F(SplHistory, FailedWriteLeavesTheTarget) {
    CSplHistory h = Recorded();
    // A folder that is not empty cannot be replaced by a file, which makes the write fail at a
    // path that already exists.
    fs::create_directories(Path("target.spl") / "inside");
    EXPECT_EQ(h.WriteFile(Path("target.spl")), 0);
    EXPECT_EQ(messages_, std::vector<std::string>{"Can't create the file"});
    EXPECT_TRUE(fs::is_directory(Path("target.spl") / "inside"));
    // The path changes only with a successful write, so the history does not point to a file it
    // was not saved in.
    EXPECT_EQ(h.filePath, "noname.spl");
    EXPECT_EQ(h.WriteFile(Path("no-such-folder") / "x.spl"), 0);
    int entries = 0;
    // Counts everything in the scratch folder except the target itself; a temporary file left by
    // either failed write would make it nonzero.
    for (const auto& e : fs::directory_iterator(dir_)) entries += e.path().filename() != "target.spl";
    EXPECT_EQ(entries, 0);
}

}  // namespace

// A logging time beyond what the history can hold is refused before anything
// is allocated; a day of logging is taken.
TEST_F(SplHistory, BeginRefusesALoggingTimeBeyondTheHistorysSize) {
    // 4e8 s at 0.1 s would need about 4e9 entries, more than the signed 32-bit counts of the file
    // can express. 1e300 fits no integer type, so it has to be refused while still a double.
    for (double seconds : {1e10, 1e300, 4e8}) {
        CSplHistory h;
        EXPECT_EQ(h.Begin('A', 'A', seconds, 1.0, 0.1), 0) << seconds;
        EXPECT_EQ(h.valid, 0);
        EXPECT_TRUE(h.lf.empty());
        EXPECT_TRUE(h.leq.empty());
    }
    CSplHistory day;
    EXPECT_EQ(day.Begin('A', 'A', 86400, 1.0, 0.1), 1);
    // The whole array is allocated at Begin: 86400 × 10 + 2 entries.
    EXPECT_EQ(day.lf.size(), 864002u);
}
