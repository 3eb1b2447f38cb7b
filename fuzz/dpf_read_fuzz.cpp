// The directivity data set's two readers over a file of any bytes: the first
// byte picks CDirectivityData::ReadFile (.dpf) or LoadResponse (.pir, in the
// gate mode the byte names). A refusal leaves the set as it was; what was
// accepted holds its counts within the arrays and finite levels, and writes
// back a .dpf that reads to the same set.
#include <cmath>
#include <cstdint>
#include <string>

#include "decay/directivity_data.h"
#include "fuzz/fuzz_support.h"
#include "shell/core/sorv_records.h"

using fuzz::Require;

namespace {

// A set as a caller sees it: the file image, counts, band results and path.
std::string Face(const CDirectivityData& d) {
    std::string s = d.EncodeFile();
    s += "|" + std::to_string(d.responseCount) + "|" + std::to_string(d.frequencyCount) + "|" +
         std::to_string(d.bandPolar.size()) + "|" + d.filePath.string() + "|" + std::to_string(d.fftSize);
    for (float q : d.bandQ) s += "," + std::to_string(q);
    return s;
}

// A set that holds one response at 0° already.
CDirectivityData Previous() {
    CDirectivityData d;
    d.BuildFrequencyTable(50, 20000);
    d.responses.assign(1, std::vector<float>(std::size_t(d.frequencyCount), -3.0f));
    d.responseCount = 1;
    d.note = "before";
    d.ComputeBands(1);
    return d;
}

void CheckWhole(const CDirectivityData& d) {
    Require(d.frequencyCount >= 1 && d.frequencyCount <= CDirectivityData::kMaxFrequencies &&
                int(d.frequencies.size()) == d.frequencyCount,
            "a frequency count outside the table");
    Require(d.responseCount >= 0 && d.responseCount <= CDirectivityData::kMaxResponses &&
                int(d.responses.size()) >= d.responseCount,
            "a response count outside the arrays");
    Require(d.thirdOctaveCount >= 0 && d.thirdOctaveCount < CDirectivityData::kMaxThirdOctaves &&
                d.octaveCount >= 0 && d.octaveCount <= CDirectivityData::kMaxOctaves,
            "a band count outside its array");
    for (int b = 0; b < d.thirdOctaveCount; ++b)
        Require(d.thirdOctaveIndex[b] >= 0 && d.thirdOctaveIndex[b] < d.frequencyCount, "a band beyond the table");
    for (int b = 0; b < d.octaveCount; ++b)
        Require(d.octaveIndex[b] >= 0 && d.octaveIndex[b] < d.frequencyCount, "an octave beyond the table");
    for (int i = 0; i < d.responseCount; ++i) {
        Require(int(d.responses[i].size()) == d.frequencyCount, "a response of another length than the table");
        for (float v : d.responses[i]) Require(std::isfinite(v), "a non-finite level");
    }
    Require(d.bandPolar.empty() || int(d.bandPolar.size()) == d.thirdOctaveCount, "band curves of another count");
    for (const auto& curve : d.bandPolar) Require(int(curve.size()) == d.responseCount, "a band curve too short");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto dpf = fuzz::WorkDir() / "in.dpf", pir = fuzz::WorkDir() / "in.pir",
                      output = fuzz::WorkDir() / "out.dpf";
    static const bool quiet = (fuzz::RecordMessageBoxes(), true);
    (void)quiet;
    if (size == 0) return 0;
    const bool readsDpf = data[0] % 2 == 0;
    fuzz::WriteInput(readsDpf ? dpf : pir, data + 1, size - 1);
    SorvDirectivityParamsGet()->gateType = (data[0] / 2) % 3;
    SorvDirectivityParamsGet()->gateLength = float((data[0] / 6) % 4) * 5.0f;  // 0, 5, 10 or 15 ms

    CDirectivityData d = Previous();
    const std::string before = Face(d);
    fuzz::ClearBoxes();
    const int accepted = readsDpf ? d.ReadFile(dpf) : d.LoadResponse(pir);
    if (!accepted) {
        Require(Face(d) == before, "a refused file changed the directivity set");
        Require(fuzz::Boxes().size() == 1, "a refusal without its one message");
        return 0;
    }
    CheckWhole(d);
    if (!readsDpf) Require(d.responseCount == 2, "a load added other than one response");
    const std::string bytes = d.EncodeFile();
    if (d.responseCount == 0) {
        Require(bytes.empty() && d.WriteFile(output) == 0, "an empty set wrote a file");
        return 0;
    }
    Require(d.WriteFile(output) == 1, "an accepted set cannot be written back");
    CDirectivityData again;
    Require(again.ReadFile(output) == 1 && again.EncodeFile() == bytes,
            "the written-back .dpf does not read to the same set");
    CheckWhole(again);
    return 0;
}
