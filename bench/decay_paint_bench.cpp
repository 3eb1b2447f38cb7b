// One paint of the decay graphs into a 1600 x 1000 memory DC, pixel by pixel
// through the floating horizon: the CSD waterfall of 200 blocks of 2048 points
// (log axis, coloured) and the burst decay's Waterfall_P with the default
// settings on a 65,536-sample gate at 48 kHz; and the directivity view's
// "Waterfall-1" of 360 angles by 209 frequencies (50 Hz ... 20 kHz),
// coloured. The computations run once before the timing. Needs a display
// (xvfb-run).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/init.h>

#include "bench/decay_response.h"
#include "decay/ui/burst_decay_view.h"
#include "decay/ui/csd_view.h"
#include "decay/directivity_data.h"
#include "decay/ui/directivity_view.h"
#include "shell/core/sorv_records.h"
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

void BM_DirectivityWaterfall1Paint(benchmark::State& state) {
    CDirectivityData data;
    data.BuildFrequencyTable(50.0f, 20000.0f);
    data.responseCount = 360;
    for (int i = 0; i < 360; ++i) {
        const double a = -179.5 + i;
        data.angles[std::size_t(i)] = static_cast<float>(a);
        std::vector<float> r(std::size_t(data.frequencyCount));
        for (int j = 0; j < data.frequencyCount; ++j) {
            const double lf = std::log10(data.frequencies[std::size_t(j)] / 50.0);
            r[std::size_t(j)] = static_cast<float>(-12.0 * lf * (a / 180.0) * (a / 180.0) - 3.0 * std::sin(7.0 * lf));
        }
        data.responses.push_back(std::move(r));
    }
    CDirectivityView view(&data);
    view.display.plotType = kDirWaterfall1;
    view.display.colouredCurves = true;
    view.SetDbRange(40.0f);
    wxBitmap bmp(1600, 1000, 24);
    wxMemoryDC dc(bmp);
    const wxRect area(0, 0, 1600, 1000);
    for (auto _ : state) view.Draw(dc, area);
    state.counters["angles"] = data.responseCount;
    state.counters["frequencies"] = data.frequencyCount;
}

BENCHMARK(BM_CsdWaterfallPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectivityWaterfall1Paint)->Unit(benchmark::kMillisecond);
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
