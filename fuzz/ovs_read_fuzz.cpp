// The spectrum overlay's .ovs reader, CSpectrumOverlay::LoadOvs, over a file
// of any bytes (see fuzz/overlay_fuzz.h).
#include "fuzz/overlay_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::OverlayFormat format{
        ".ovs",
        [](CSpectrumOverlay& o, const std::filesystem::path& p, std::string& m) { return o.LoadOvs(p, m); },
        [](CSpectrumOverlay& o, const std::filesystem::path& p, std::string& m) { return o.SaveOvs(p, m); },
        false};
    return fuzz::FuzzOverlayReader(data, size, format);
}
