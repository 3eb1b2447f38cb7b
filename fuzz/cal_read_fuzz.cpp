// The device setup's .cal reader, CalFileRead, over a file of any bytes. A
// refusal leaves the record as it was; an accepted file holds finite values
// and 0/1 switches, and writing it back gives a file that reads the same.
#include <cmath>
#include <cstdint>

#include "audio/cal_file.h"
#include "fuzz/fuzz_support.h"

using fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto path = fuzz::WorkDir() / "setup.cal";
    static const auto copy = fuzz::WorkDir() / "copy.cal";
    fuzz::WriteInput(path, data, size);

    CalRecord record;
    record.lineInFullScaleMv = 1234.0f;  // a previous setup: a refusal keeps it
    record.micChannel = 1;
    const CalRecord before = record;
    const int result = CalFileRead(path, record);
    Require(result >= kCalOk && result <= kCalNewer, "a result outside the codec's codes");
    if (result != kCalOk) {
        Require(record == before, "a refused .cal file changed the record");
        return 0;
    }
    Require(size >= kCalFileBytes, "a file shorter than a record was accepted");
    for (float v : {record.lineInFullScaleMv, record.lineOutFullScaleMv, record.lrDiffDb, record.extLeftGain,
                    record.extRightGain, record.powerAmpGain, record.micSensMvPa})
        Require(std::isfinite(v), "an accepted record holds a non-finite value");
    Require((record.useMic == 0 || record.useMic == 1) && (record.micChannel == 0 || record.micChannel == 1),
            "an accepted record holds a switch other than 0 or 1");

    Require(CalFileWrite(copy, record) == kCalOk, "an accepted record could not be written back");
    CalRecord again;
    Require(CalFileRead(copy, again) == kCalOk && again == record, "a written record reads back otherwise");
    return 0;
}
