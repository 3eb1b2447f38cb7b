// One paint of the impulse-response view: a 262,144-sample record into a
// 1600 x 1000 bitmap, the whole record and at 8:1. Needs a display (xvfb-run).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/init.h>

#include "shell/core/pir_params.h"
#include "shell/pir_view.h"
#include "shell/ui/graph_style.h"

namespace {

constexpr int kCount = 262144;

struct Record {
    PirParams params;
    // Written with parentheses so that kCount is a length; in braces it would be a single sample's
    // value.
    std::vector<float> samples = std::vector<float>(kCount);
    Record() {
        params.sampleRate = 48000;
        params.sampleRateKhz = 48.0f;
        params.sampleCount = kCount;
        params.contentKind = 1;
        // A 0.031 rad tone decays with a time constant of 20,000 samples over a steady 1.7 rad
        // tone of 0.001. At the end the first has fallen to about e^-13.1 = 0.000002, so the tail
        // is the steady tone.
        for (int i = 0; i < kCount; ++i)
            samples[std::size_t(i)] = float(std::exp(-i / 20000.0) * std::sin(0.031 * i) + 0.001 * std::sin(1.7 * i));
    }
};

void Paint(benchmark::State& state, int pixelsPerSample) {
    // Static, so the record is built once for both benchmarks and outlives each view that points
    // into it.
    static Record record;
    CPirView view;
    view.measBlock = &record.params;
    view.samples = record.samples.data();
    view.nav.Load(record.samples.data(), kCount, true, 0);
    wxBitmap bmp(1600, 1000, 24);
    wxMemoryDC dc(bmp);
    view.clientRect = wxRect(0, 0, 1600, 1000);
    view.Draw(dc);  // lays the plot out
    // 1 stands for the whole record here, not for one pixel per sample.
    if (pixelsPerSample == 1) view.nav.ZoomAll();
    else view.nav.pixelsPerSample = pixelsPerSample;
    for (auto _ : state) view.Draw(dc);
    // Reports the zoom in effect, to show what was painted.
    state.counters["spp"] = view.nav.samplesPerPixel;
}

void BM_PirViewDrawWhole(benchmark::State& state) { Paint(state, 1); }
void BM_PirViewDraw8to1(benchmark::State& state) { Paint(state, 8); }
BENCHMARK(BM_PirViewDrawWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PirViewDraw8to1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The application object must be in place before wxEntryStart, and wx must have started before
    // Paint makes a bitmap.
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) return 1;
    SorvGraphColorsSetDefaults();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxEntryCleanup();
    return 0;
}
