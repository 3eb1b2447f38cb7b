// The overlays of the band meters: one array type for the octave, third-octave
// and two-channel records. The array owns its records; the three process-wide
// arrays live for the whole run, so overlays survive closing a meter.
#pragma once

#include <cmath>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

class COctaveSplData;
class CThirdOctSplData;
class CThirdOct2ChData;

inline constexpr int kMeterOverlayColors = 15;

template <class Record>
class MeterOverlays {
public:
    int Count() const { return static_cast<int>(records.size()); }
    Record& operator[](int i) { return *records.at(static_cast<std::size_t>(i)); }
    const Record& operator[](int i) const { return *records.at(static_cast<std::size_t>(i)); }

    // A copy of the current record: colour (last + 1) mod 15, 0 first; name =
    // file name of its path; visible. Returns 1.
    int AddCopy(const Record& current) {
        auto r = std::make_unique<Record>();
        r->CopyFrom(current);
        Append(std::move(r), current.filePath);
        return 1;
    }
    // 1 when read and appended, else nothing added (the reader said why).
    int AddFromFile(const std::filesystem::path& path) {
        auto r = std::make_unique<Record>();
        if (!r->ReadFile(path)) return 0;
        Append(std::move(r), path);
        return 1;
    }
    // The record at index becomes a copy of the current one with the old
    // colour; 0 outside the array.
    int Replace(int index, const Record& current) {
        if (index < 0 || index >= Count()) return 0;
        auto r = std::make_unique<Record>();
        r->CopyFrom(current);
        r->colorIndex = records[static_cast<std::size_t>(index)]->colorIndex;
        r->name = current.filePath.filename().string();
        r->visible = 1;
        records[static_cast<std::size_t>(index)] = std::move(r);
        return 1;
    }
    void DeleteAll() { records.clear(); }
    int DeleteLast() {
        if (records.empty()) return 0;
        records.pop_back();
        return 1;
    }
    int CountVisible() const {
        int n = 0;
        for (const auto& r : records) n += r->visible != 0;
        return n;
    }

    std::vector<std::unique_ptr<Record>> records;

private:
    void Append(std::unique_ptr<Record> r, const std::filesystem::path& path) {
        r->colorIndex = records.empty() ? 0 : (records.back()->colorIndex + 1) % kMeterOverlayColors;
        r->name = path.filename().string();
        r->visible = 1;
        records.push_back(std::move(r));
    }
};

// The energy mean of one value of the record and of every visible overlay,
// 10 log10(sum of 10^(L/10) / count) dB, or -300 dB when that mean power is
// below 1e-30. `value` reads the value from a record.
template <class Record, class Value>
double EnergyMeanWithOverlays(const Record& record, const MeterOverlays<Record>& overlays, Value value) {
    double sum = std::pow(10.0, value(record) / 10.0);
    int count = 1;
    for (const auto& r : overlays.records)
        if (r->visible) {
            sum += std::pow(10.0, value(*r) / 10.0);
            ++count;
        }
    const double mean = sum / count;
    return mean < 1e-30 ? -300.0 : 10.0 * std::log10(mean);
}

MeterOverlays<COctaveSplData>& SorvOctSplOverlaysGet();          // theOctSplOverlays
MeterOverlays<CThirdOctSplData>& SorvThirdOctSplOverlaysGet();   // theThirdOctSplOverlays
MeterOverlays<CThirdOct2ChData>& SorvThirdOct2ChOverlaysGet();   // theThirdOct2ChOverlays

// The meters' names for the operations on the process-wide arrays.
// Octave meter:
int OverlayAddCurrent(const COctaveSplData& current);
int OverlayLoadFile(const std::filesystem::path& path);
int OverlayReplace(int index, const COctaveSplData& current);
void OverlayDeleteAll();
int OverlayDeleteLast();
int OverlayCountVisible();
// Third-octave meter:
int CountVisibleThirdOctSplOverlays();
// Two-channel meter:
int AddOverlayFromRecord(const CThirdOct2ChData& current);
int AddOverlayFromFile(const std::filesystem::path& path);
void DeleteAllOverlays();
int DeleteLastOverlay();
int CountVisibleOverlays();
