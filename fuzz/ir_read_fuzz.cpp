// Every impulse-response reader on a file of any bytes, through the path the
// document opens: the first byte picks the reader, the rest is the file. A
// .pir that decodes encodes back to a file that decodes to the same content;
// a refusal leaves the result alone; an import that succeeds gives a whole
// response at a positive rate; a target file gives a whole curve in range.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "fuzz/fuzz_support.h"
#include "shell/core/ir_exchange.h"
#include "shell/core/pir_file.h"
#include "shell/core/target_fr_curve.h"

using fuzz::Require;

namespace {

void Pir(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, PirReadPurpose purpose) {
    // Load and sum compares with the document's block: take the file's own,
    // so the reads past the comparison are reached.
    PirParams base;
    if (purpose == PirReadPurpose::kSum && bytes.size() >= kPirHeadBytes + kPirBlockBytes)
        std::memcpy(&base, bytes.data() + kPirHeadBytes, kPirBlockBytes);
    PirFileContent c;
    c.note = "before";
    if (!PirReadFile(path, purpose, base, c).empty()) {
        Require(c.note == "before" && c.samples.empty(), "a refused .pir file changed the content");
        return;
    }
    Require(c.samples.size() == std::size_t(c.params.sampleCount) && c.params.sampleRate >= kPirMinSampleRate &&
                c.params.sampleRate <= kPirMaxSampleRate,
            "an accepted .pir file of another sample count or a rate out of range");
    Require(std::isfinite(c.params.micSensVPa) && c.params.micSensVPa > 0 && std::isfinite(c.params.sampleRateKhz) &&
                std::all_of(c.samples.begin(), c.samples.end(), [](float v) { return std::isfinite(v); }),
            "an accepted .pir file with a value that is not finite");
    Require(std::fabs(double(c.params.sampleRateKhz) * 1000.0 - c.params.sampleRate) < 1.0 &&
                (c.params.filterDualIr == 0 || c.params.filterDualIr == 1),
            "an accepted .pir file whose rate in kHz is not its rate or whose filter switch is neither 0 nor 1");
    PirFileContent again;
    Require(PirDecode(PirEncode(c.params, c.samples, c.note), purpose, c.params, again).empty(),
            "an accepted .pir content does not decode after encoding");
    Require(std::memcmp(&again.params, &c.params, sizeof c.params) == 0 && again.note == c.note &&
                std::memcmp(again.samples.data(), c.samples.data(), c.samples.size() * 4) == 0,
            "an accepted .pir content changed through encoding");
}

void Import(const std::string& message, const IrImport& r) {
    if (!message.empty()) return;
    Require(r.samples.size() >= std::size_t(kImportMinSamples) && r.samples.size() <= std::size_t(kPirMaxSamples),
            "an import of a sample count outside its range");
    Require(r.rateHz > 0, "an import without a rate");
    Require(std::all_of(r.samples.begin(), r.samples.end(), [](float v) { return std::isfinite(v); }),
            "an import with a sample that is not finite");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto path = fuzz::WorkDir() / "response";
    if (size == 0) return 0;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    fuzz::WriteInput(path, data + 1, size - 1);
    IrImport r;
    switch (data[0] % 7) {
        case 0: Pir(path, bytes, PirReadPurpose::kOpen); break;
        case 1: Pir(path, bytes, PirReadPurpose::kSum); break;
        case 2: Pir(path, bytes, PirReadPurpose::kOverlay); break;
        case 3: Import(IrReadTimFile(path, r), r); break;
        case 4: {
            std::ifstream in(path, std::ios::binary);
            Import(IrReadNormalisedAscii(in, r), r);
            break;
        }
        case 5: {
            std::ifstream in(path, std::ios::binary);
            Import(IrReadAscii(in, r), r);
            break;
        }
        default: {
            CTargetFrCurve curve;
            if (curve.LoadFromFile(path, false)) {
                Require(curve.m_freq.size() >= 3 && curve.m_freq.size() == curve.m_magDb.size() &&
                            curve.m_freq.size() == curve.m_phaseDeg.size(),
                        "a target curve of mismatched or too few points");
                for (float m : curve.m_magDb) Require(m >= -200.0f && m <= 200.0f, "a target level out of range");
            } else {
                Require(curve.m_freq.empty(), "a refused target file left a curve");
            }
            break;
        }
    }
    return 0;
}
