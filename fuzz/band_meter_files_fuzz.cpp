// The band meters' readers over a file of any bytes: the first byte modulo 3
// picks .oc1 (COctaveSplData), .oc3 (CThirdOctSplData) or .VL3
// (CThirdOct2ChData); the rest is the file. A refusal shows one message and
// leaves the record as it was; an accepted file saves and reads back to the
// same record, with a band count inside the arrays.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "meters/octave_spl_data.h"
#include "meters/third_oct_2ch_data.h"
#include "meters/third_oct_spl_data.h"

using fuzz::Require;

namespace {

template <class Record>
void Check(const std::filesystem::path& input, const std::filesystem::path& output) {
    Record r;
    r.note = "before";
    r.name = "kept";
    const std::string before = r.FileBytes();
    fuzz::ClearBoxes();
    if (!r.ReadFile(input)) {
        Require(fuzz::Boxes().size() == 1, "a refused band-meter file said other than one message");
        Require(r.FileBytes() == before && r.name == "kept" && r.visible == 0,
                "a refused band-meter file changed the record");
        return;
    }
    Require(fuzz::Boxes().empty(), "an accepted band-meter file showed a message");
    Require(r.bandCount >= 1 && r.bandCount <= Record::kMaxBands, "a band count outside the arrays");
    Require(r.visible == 1 && r.filePath == input, "an accepted file did not set the path and the flag");
    for (int k = 0; k < r.bandCount; ++k)
        Require(std::isfinite(r.bandFreqs[k]) && r.bandFreqs[k] > 0, "an accepted band frequency not above 0");
    const std::string bytes = r.FileBytes();
    Require(r.WriteFile(output) != 0, "an accepted band-meter record cannot be written back");
    Record again;
    Require(again.ReadFile(output) != 0 && again.FileBytes() == bytes,
            "the written-back band-meter file does not read to the same record");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzz::RecordMessageBoxes(), true);
    (void)quiet;
    if (size == 0) return 0;
    const auto& dir = fuzz::WorkDir();
    switch (data[0] % 3) {
        case 0:
            Check<COctaveSplData>(fuzz::WriteInput(dir / "in.oc1", data + 1, size - 1), dir / "out.oc1");
            break;
        case 1:
            Check<CThirdOctSplData>(fuzz::WriteInput(dir / "in.oc3", data + 1, size - 1), dir / "out.oc3");
            break;
        default:
            Check<CThirdOct2ChData>(fuzz::WriteInput(dir / "in.VL3", data + 1, size - 1), dir / "out.VL3");
            break;
    }
    return 0;
}
