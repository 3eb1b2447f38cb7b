// The level history of the integrating sound level meter: the Fast level every
// 100 ms and, every second, Leq, Slow, Impulse, C-peak and an overload flag,
// with the run's extremes, its start time and a note; its .spl file, the
// percent-exceeding levels, the statistics head and the six log exports.
// GUI thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Work record of CSplHistory::ComputePercentiles: 0.1 dB bins from 0.0 to 199.9 dB.
struct PercentileTable {
    static constexpr int kMaxBins = 2000;
    int binCount = kMaxBins;
    int bins[kMaxBins] = {};
    float l1 = 0, l5 = 0, l10 = 0, l50 = 0, l90 = 0, l95 = 0, l99 = 0;
    float userLevel = 0;
    int userPercent = 0;
};

class CSplHistory {
public:
    static constexpr std::uint32_t kNoMarker = 0xFFFFFFFFu;

    static constexpr std::uint32_t kMaxEntries = 0x7FFFFFFF;
    static constexpr std::uint64_t kMaxBytes = 1ull << 30;
    // The meter's longest logging time (1000 h 59 min 59 s) and the interval
    // of its 100 ms log; a file recorded beyond the one or at another cadence
    // than the other is refused.
    static constexpr double kMaxLoggingTime = 1000 * 3600.0 + 59 * 60 + 59;
    static constexpr double kFastInterval = 0.1;

    CSplHistory();
    CSplHistory(const CSplHistory&) = default;
    CSplHistory& operator=(const CSplHistory&) = default;
    CSplHistory(CSplHistory&&) = default;
    CSplHistory& operator=(CSplHistory&&) = default;

    // Starts a logging run: capacities logging time / interval + 2, counts and
    // time 0, arrays allocated for the stored logs. Returns valid. A capacity
    // above kMaxEntries (the file's counts are 32-bit) or arrays of more than
    // kMaxBytes in all are refused (0, nothing allocated).
    int Begin(int leqLetter, int levelLetter, double loggingTime, double secondInterval, double fastInterval);
    int Allocate(std::uint32_t secondCapacity, std::uint32_t fastCapacity);
    // Whether Begin with these times stays within those limits, the history untouched.
    bool Holds(double loggingTime, double secondInterval, double fastInterval) const;
    void Clear();
    // True unless valid with 1 s entries and, when the 100 ms log is stored, 100 ms entries.
    bool IsEmpty() const;
    void AppendFast(float lf);
    void AppendSecond(float leq, float ls, float li, float lcpk, int overloadFlag);
    void SetStatistics(float lsMax, float lsMin, float lfMax, float lfMin, float liMax, float liMin,
                       float lcpkMax);
    // At stop: the 100 ms log is cut to 10 × second count − 9 entries.
    void Finish();
    int SetCursorTime(double t);
    int SetMarkerTime(double t);
    double CursorTime() const;
    double MarkerTime() const;
    bool HasMarker() const;
    // The cursor's entry, at most the last entry of its log (0 when empty).
    int CursorIndex() const;

    // The .spl file. Both return 1 on success, 0 after a message. A failed
    // read leaves the history as it was; a failed write leaves the file. A
    // file is refused as damaged when its counts are not those its recorded
    // time gives at its intervals (CountsFitTime) or its arrays are not all
    // there and finite.
    int WriteFile(const std::filesystem::path& path);
    int ReadFile(const std::filesystem::path& path);

    // True when a history of these counts, recorded time and intervals can
    // come from the meter: the time within kMaxLoggingTime, the 100 ms log
    // every kFastInterval (within 10 %) and the 1 s log every ten of them;
    // the 100 ms log holds time / fast interval entries (one more while its
    // first entry is held twice; none when it is not stored) and the 1 s log
    // time / second interval entries, within one and a half.
    static bool CountsFitTime(std::uint32_t fastCount, std::uint32_t secondCount, bool storeLF,
                              double recordedTime, double fastInterval, double secondInterval);

    // The bytes WriteFile writes.
    std::string FileBytes() const;

    // kind 'F' the 100 ms log, 'S' LS, 'I' LI, 'P' LCpk.
    void ComputePercentiles(PercentileTable& table, int kind) const;
    // Leq,T: the last Leq entry (−200 dB when there is none).
    double LeqT() const;
    // Sound exposure level Leq,T + 10·log10(recorded time); −200 dB for no time.
    double Sel() const;

    // The statistics head of the 1 s and 10 s logs and of the info dialog.
    enum class HeadForm { Text, Csv, Dialog };
    std::string StatisticsHead(HeadForm form) const;

    // The logs; 1 on success, 0 after a message.
    int ExportFastText(const std::filesystem::path& path) const;
    int ExportFastCsv(const std::filesystem::path& path) const;
    int ExportSecondsText(const std::filesystem::path& path) const;
    int ExportSecondsCsv(const std::filesystem::path& path) const;
    int ExportTenSecondsText(const std::filesystem::path& path) const;
    int ExportTenSecondsCsv(const std::filesystem::path& path) const;
    // Their contents (CR LF line ends, numbers in the C locale), handed on
    // piece by piece as they are made (the exports stream them to the file)
    // or whole.
    using LogSink = std::function<void(std::string_view)>;
    void FastLogTo(bool csv, const LogSink& out) const;
    void SecondsLogTo(bool csv, const LogSink& out) const;
    void TenSecondsLogTo(bool csv, const LogSink& out) const;
    std::string FastLog(bool csv) const;
    std::string SecondsLog(bool csv) const;
    std::string TenSecondsLog(bool csv) const;
    // Whether the 1 s (tenSeconds: 10 s) log has a column of levels; without
    // one it holds its head and no rows, and its export says so.
    bool LogHasLevels(bool tenSeconds) const;

    int active = 0;
    int valid = 0;
    int ownsLeq = 0, ownsLS = 0, ownsLF = 0, ownsLI = 0, ownsLCpk = 0, ownsOverload = 0;
    int levelLetter = 'A';
    int leqLetter = 'A';
    double secondInterval = 1.0;
    double fastInterval = 0.1;
    double loggingTime = 0;
    double recordedTime = 0;
    std::int64_t startTime = 0;
    std::uint32_t secondCapacity = 0;
    std::uint32_t fastCapacity = 0;
    std::uint32_t secondCount = 0;
    std::uint32_t fastCount = 0;
    int storeLeq = 1, storeLS = 1, storeLF = 1, storeLI = 1, storeLCpk = 1, storeOverload = 1;
    int cursor = 0;
    std::uint32_t marker = kNoMarker;
    std::vector<float> leq, ls, lcpk, li;
    std::vector<float> lf;
    std::vector<std::uint8_t> overload;
    float lsMax = 0, lsMin = 0, lfMax = 0, lfMin = 0, liMax = 0, liMin = 0, lcpkMax = 0, lieq = 0;
    std::filesystem::path filePath = "noname.spl";
    std::string note;

private:
    // Allocate's limits for these capacities and the logs stored.
    bool WithinLimits(std::uint32_t secondCapacity, std::uint32_t fastCapacity) const;
    // Entries of the log the cursor and marker index (100 ms when stored).
    std::uint32_t CursorLogCount() const;
    double CursorInterval() const;
    std::uint32_t IndexForTime(double t) const;
};

// What the 1 s and 10 s exports say of a history that stores none of their levels.
inline constexpr const char* kSplLogWithoutLevelsText =
    "This history stores no levels for this log: the file holds its head and no rows.";

// The process's level history, made at Sorv's start and freed at exit.
extern CSplHistory* theSplHistory;
void SplHistoryCreate();
void SplHistoryFree();
