// libFuzzer target: every impulse-response reader on any bytes. The first byte
// picks the reader, the rest is the file. A .pir that decodes encodes back to
// a file that decodes to the same content; a refusal leaves the result alone;
// an import that succeeds gives a whole response at a positive rate.
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "shell/ir_exchange.h"
#include "shell/pir_file.h"
#include "shell/target_fr_curve.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void Pir(std::span<const std::uint8_t> bytes, PirReadPurpose purpose) {
    // Load and sum compares with the document's block: take the file's own,
    // so the reads past the comparison are reached.
    PirParams base;
    if (purpose == PirReadPurpose::kSum && bytes.size() >= kPirHeadBytes + kPirBlockBytes)
        std::memcpy(&base, bytes.data() + kPirHeadBytes, kPirBlockBytes);
    PirFileContent c;
    c.note = "before";
    if (!PirDecode(bytes, purpose, base, c).empty()) {
        Check(c.note == "before" && c.samples.empty());
        return;
    }
    Check(c.samples.size() == std::size_t(c.params.sampleCount) && c.params.sampleRate > 0);
    PirFileContent again;
    Check(PirDecode(PirEncode(c.params, c.samples, c.note), purpose, c.params, again).empty());
    Check(std::memcmp(&again.params, &c.params, sizeof c.params) == 0 && again.note == c.note &&
          std::memcmp(again.samples.data(), c.samples.data(), c.samples.size() * 4) == 0);
}

void Import(const std::string& message, const IrImport& r) {
    if (!message.empty()) return;
    Check(r.samples.size() >= std::size_t(kImportMinSamples) && r.samples.size() <= std::size_t(kPirMaxSamples));
    Check(r.rateHz > 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    IrImport r;
    switch (data[0] % 7) {
        case 0: Pir(bytes, PirReadPurpose::kOpen); break;
        case 1: Pir(bytes, PirReadPurpose::kSum); break;
        case 2: Pir(bytes, PirReadPurpose::kOverlay); break;
        case 3: Import(IrReadTim(bytes, r), r); break;
        case 4: {
            std::istringstream in(text);
            Import(IrReadNormalisedAscii(in, r), r);
            break;
        }
        case 5: {
            std::istringstream in(text);
            Import(IrReadAscii(in, r), r);
            break;
        }
        default: {
            std::istringstream in(text);
            CTargetFrCurve curve;
            std::string message;
            if (curve.LoadFromStream(in, message)) {
                Check(curve.m_freq.size() >= 3 && curve.m_freq.size() == curve.m_magDb.size() &&
                      curve.m_freq.size() == curve.m_phaseDeg.size());
                for (float m : curve.m_magDb) Check(m >= -200.0f && m <= 200.0f);
            } else {
                Check(curve.m_freq.empty() && !message.empty());
            }
            break;
        }
    }
    return 0;
}
