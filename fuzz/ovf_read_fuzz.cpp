// The frequency-response overlay's .ovf reader, CSpectrumOverlay::LoadOvf, over a file
// of any bytes (see fuzz/overlay_fuzz.h).
#include "fuzz/overlay_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::OverlayFormat format{
        ".ovf",
        [](CSpectrumOverlay& o, const std::filesystem::path& p, std::string& m) { return o.LoadOvf(p, m); },
        [](CSpectrumOverlay& o, const std::filesystem::path& p, std::string& m) { return o.SaveOvf(p, m); },
        true};
    return fuzz::FuzzOverlayReader(data, size, format);
}
