// Korvo's three measured-record files on any bytes, through Load with the
// file's path as the windows call it: the first byte picks the format (.vdx,
// .vsd, .vsl), the rest is the file. A refusal shows one message and leaves
// the record as it was; an accepted record keeps its counts and cursor within
// its points and, unless empty, saves to a file that loads to the same record.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "korvo/core/korvo_sub_data.h"

using fuzz::Require;

namespace {

// The record as its own writer writes it.
template <class Record>
std::string Bytes(Record& r) {
    static const auto file = fuzz::WorkDir() / "image";
    Require(r.Save(file), "a record cannot be saved");
    return fuzz::ReadFile(file);
}

template <class Record>
void Check(const std::filesystem::path& input, Record& record) {
    const std::string before = Bytes(record), path = record.path.GetFullPath();
    fuzz::ClearBoxes();
    if (!record.Load(input)) {
        Require(fuzz::Boxes().size() == 1, "a refused file did not show exactly one message");
        Require(Bytes(record) == before && record.path.GetFullPath() == path, "a refused file changed the record");
        return;
    }
    Require(fuzz::Boxes().empty(), "an accepted file showed a message");
    Require(record.count >= 0 && record.count <= kKorvoSubPoints, "an accepted count outside 0 ... 201");
    Require(record.cursor >= 0 && (record.count == 0 || record.cursor < record.count),
            "an accepted cursor outside the points");
    Require(record.path.GetFullPath() == input.string(), "the accepted file's path was not kept");
    (void)record.InfoText();
    (void)record.FindCursor(1.0f);
    if (record.count == 0) return;  // an empty record is not saved
    static const auto saved = fuzz::WorkDir() / "saved";
    const std::string bytes = Bytes(record);
    Require(record.Save(saved), "an accepted record cannot be saved");
    Record again;
    Require(again.Load(saved) && Bytes(again) == bytes, "the saved record does not load to the same record");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool hooked = (fuzz::RecordMessageBoxes(), true);
    (void)hooked;
    if (size == 0) return 0;
    switch (data[0] % 3) {
        case 0: {
            static const auto input = fuzz::WorkDir() / "input.vdx";
            fuzz::WriteInput(input, data + 1, size - 1);
            DisplaceKorvoData r;
            r.freq1 = 1000.0f;
            r.PushVoltage(0.5f);
            r.SetLastThd(1.0f);
            Check(input, r);
            break;
        }
        case 1: {
            static const auto input = fuzz::WorkDir() / "input.vsd";
            fuzz::WriteInput(input, data + 1, size - 1);
            DistortionKorvoData r;
            r.f0 = 1000.0f;
            r.PushPoint(0.5f, 0.4f, 1.0f);
            Check(input, r);
            break;
        }
        default: {
            static const auto input = fuzz::WorkDir() / "input.vsl";
            fuzz::WriteInput(input, data + 1, size - 1);
            LinearityKorvoData r;
            r.frequency = 1000.0f;
            r.PushPoint(0.5f, 0.4f);
            Check(input, r);
            break;
        }
    }
    return 0;
}
