// One paint of the decay graphs into a 1600 x 1000 memory DC, pixel by pixel
// through the floating horizon: the CSD waterfall of 200 blocks of 2048 points
// (log axis, coloured) and the burst decay's Waterfall_P with the default
// settings on a 65,536-sample gate at 48 kHz. The computations run once
// before the timing. Needs a display (xvfb-run).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/init.h>

#include "bench/decay_response.h"
#include "decay/burst_decay_view.h"
#include "decay/csd_view.h"
#include "shell/sorv_records.h"
#include "shell/ui/graph_style.h"

namespace {


void BM_CsdWaterfallPaint(benchmark::State& state) {
    static const std::vector<float> x = DecayBenchResponse(2048 + 200 * 16);
    CsdParams p;
    p.sampleRate = 48000.0f;
    p.firstSample = x.data();
    p.gatedLength = static_cast<int>(x.size());
    p.maxSlices = 200;
    p.fftLength = 2048;
    p.shift = 16;
    CsdView view(p);
    view.Recompute();
    wxBitmap bmp(1600, 1000, 24);
    wxMemoryDC dc(bmp);
    const wxRect area(0, 0, 1600, 1000);
    for (auto _ : state) view.Draw(dc, area);
    state.counters["points"] = view.slices.PointCount();
}

void BM_BurstWaterfallPPaint(benchmark::State& state) {
    static const std::vector<float> x = DecayBenchResponse(65536);
    BurstDecayParams p;  // the program's defaults
    p.sampleRate = 48000.0f;
    p.firstSample = x.data();
    p.gatedLength = 65536;
    p.drawMode = CBurstDecayView::kWaterfallP;
    CBurstDecayView view(p);
    view.Recompute();
    wxBitmap bmp(1600, 1000, 24);
    wxMemoryDC dc(bmp);
    const wxRect area(0, 0, 1600, 1000);
    for (auto _ : state) view.Draw(dc, area);
    state.counters["frequencies"] = view.data.frequencyCount;
    state.counters["rows"] = view.data.rows;
}

BENCHMARK(BM_CsdWaterfallPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BurstWaterfallPPaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) return 1;
    SorvGraphColorsSetDefaults();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxEntryCleanup();
    return 0;
}
