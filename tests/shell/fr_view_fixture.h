// The frequency-response modes on the main frame over the pumped virtual
// loopback, for the two views' GUI tests: the generator's periodic pink
// noise, the left channel (the device) through a short FIR written by the
// test, optionally with noise, the right channel a wire (inverted when asked),
// and the mode's view; Recorder Run for a number of blocks, the graph drawn
// into a bitmap with its pixels of a colour counted, and both exports from
// the menu. FFTW's transform of the FIR is the oracle. Header-only.
#pragma once

#include <algorithm>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fftw3.h>
#include <gtest/gtest.h>

#include <wx/dcmemory.h>

#include "analyzer/overlay_record.h"
#include "audio/bridge.h"
#include "audio/driver_loopback.h"
#include "audio/wave_device.h"
#include "audio/wavfile.h"
#include "platform/profile.h"
#include "res/sorv/sorv_ids.h"
#include "shell/ui/file_chooser.h"
#include "tests/shell/frame_fixture.h"
#include "tests/support/loopback_pump.h"

namespace frtest {

inline constexpr int kN = 8192;
inline constexpr float kRate = 48000;
// The device under test: a short FIR with its largest tap first.
inline const std::vector<std::pair<int, float>> kFir = {
    {0, 0.5f}, {1, -0.25f}, {2, 0.125f}, {4, 0.0625f}, {40, -0.05f}};

// DFT of the FIR in kN points from FFTW, bins 0 … kN/2.
inline std::vector<std::complex<double>> FirTransform() {
    std::vector<double> in(kN, 0.0);
    for (auto [lag, g] : kFir) in[std::size_t(lag)] = g;
    std::vector<std::complex<double>> out(kN / 2 + 1);
    fftw_plan plan = fftw_plan_dft_r2c_1d(kN, in.data(), reinterpret_cast<fftw_complex*>(out.data()), FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    return out;
}

inline std::vector<std::string> FileLines(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::vector<std::string> l;
    for (std::string s; std::getline(in, s);) l.push_back(s);
    return l;
}

template <class View>
struct FrViewFixture : FrameFixture {
    // Before the frame: buffers, generator, bridge and the loopback as the only device.
    void SetUp() override {
        ASSERT_EQ(SorvBuffersAlloc(), 1);
        SorvGenParamsAttachBuffer();
        SorvGenParamsGet()->tfGenType = kGenPnPink;
        ASSERT_TRUE(AudioBridgeSetBuffers(SorvRecordLeftGet(), SorvRecordRightGet(), SorvSignalBufferGet()));
        testgui::UseLoopback(lb);
        theCorrViewOverlay.Clear();
        theCtfViewOverlay.Clear();
        FrameFixture::SetUp();
        wav = dir.Path() / "device.wav";
        std::vector<float> taps(std::size_t(kFir.back().first + 1), 0.0f);
        for (auto [lag, g] : kFir) taps[std::size_t(lag)] = g;
        WavMmioWriter w;
        ASSERT_EQ(w.Open(wav, WavMakeFloatFormat(1, int(kRate))), WavMmioWriter::kOk);
        ASSERT_EQ(w.Write(taps.data(), taps.size() * sizeof(float)), WavMmioWriter::kOk);
        ASSERT_EQ(w.Close(), WavMmioWriter::kOk);
        AnalyzerSetup& s = *SorvTfSetupGet();
        s.fftLength = kN;
        s.sampleRate = int(kRate);
        s.inputChannel = 0;
    }
    // The left channel through the FIR (with noise of noiseDb), named in
    // the loopback's profile section; the right one inverted when asked.
    void UseDevice(double noiseDb = -200, bool invertRight = false) {
        plat::Profile lp(plat::kCompanyKey, "SorvFrLoopback", dir.Path());
        lp.SetInt("Loopback", "Latency", 0);
        lp.SetString("Loopback", "LeftImpulseFile", wav.string());
        lp.SetString("Loopback", "LeftNoiseDb", std::to_string(noiseDb));
        lp.SetInt("Loopback", "RightInvert", invertRight ? 1 : 0);
        std::vector<std::string> problems;
        const audio::LoopbackSettings ls = audio::LoopbackSettings::FromProfile(lp, &problems);
        ASSERT_TRUE(problems.empty()) << problems.front();
        lb.SetSettings(ls);
    }
    // The mode's view on a frame of 900 × 650.
    void OpenMode(int mode) {
        frame->SetSize(900, 650);
        frame->SwitchMode(mode);
        testgui::Pump(50);
        view = dynamic_cast<View*>(frame->ActiveView());
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override {
        if (audio::WaveIsInputOpen()) audio::WaveInClose();
        if (audio::WaveIsOutputOpen()) audio::WaveOutClose();
        SetFileChooser({});
        testgui::SetBoxAnswer(wxOK);
        theCorrViewOverlay.Clear();
        theCtfViewOverlay.Clear();
        SorvDeviceSetupGet()->useMic = 0;
        FrameFixture::TearDown();
        audio::WaveDeviceList::SetDrivers({});
    }
    void Command(int command) {
        wxCommandEvent e(wxEVT_MENU, CommandId(command));
        frame->GetEventHandler()->ProcessEvent(e);
    }
    // Recorder Run until `blocks` more blocks are processed, then Recorder
    // Stop; `each` sees the running recorder after every new block.
    void Measure(int blocks = 4, const std::function<void()>& each = {}) {
        Command(sorv_id::kRecorderRun);
        ASSERT_TRUE(audio::WaveIsInputOpen());
        int seen = view->model.processedBlocks;
        const int until = seen + blocks;
        for (int t = 0; t < 80 * kN && view->model.processedBlocks < until && !this->HasFailure(); t += 1024) {
            testgui::PumpLoopback(lb, 1024);
            if (view->model.processedBlocks != seen) {
                seen = view->model.processedBlocks;
                if (each) each();
            }
        }
        ASSERT_GE(view->model.processedBlocks, until);
        Command(sorv_id::kRecorderStop);
        ASSERT_FALSE(audio::WaveIsInputOpen());
    }
    // The graph drawn into a bitmap of `size` (saved as name.png unless the name is empty); pixels of
    // each colour inside the plot, each component within tolerance of it.
    std::vector<int> ColourPixelCounts(const std::vector<wxColour>& colours, const std::string& name,
                                       int tolerance = 0, wxSize size = wxSize(800, 500)) {
        wxBitmap bmp(size, 24);
        {
            wxMemoryDC mem(bmp);
            view->DrawGraph(mem, wxRect(wxPoint(0, 0), size));
        }
        testgui::SavePng(bmp, name);
        const wxImage img = bmp.ConvertToImage();
        const wxRect& plot = view->painter.plot;
        const unsigned char* rgb = img.GetData();
        std::vector<int> counts(colours.size(), 0);
        for (int y = plot.GetTop() + 1; y < plot.GetBottom(); ++y)
            for (int x = plot.GetLeft() + 1; x < plot.GetRight(); ++x) {
                const unsigned char* p = rgb + 3 * (std::size_t(y) * std::size_t(img.GetWidth()) + std::size_t(x));
                for (std::size_t i = 0; i < colours.size(); ++i) {
                    const wxColour& c = colours[i];
                    counts[i] += std::abs(p[0] - c.Red()) <= tolerance && std::abs(p[1] - c.Green()) <= tolerance &&
                                 std::abs(p[2] - c.Blue()) <= tolerance;
                }
            }
        return counts;
    }
    int ColourPixels(const wxColour& c, const std::string& name, int tolerance = 0, wxSize size = wxSize(800, 500)) {
        return ColourPixelCounts({c}, name, tolerance, size)[0];
    }
    // File > Export > ASCII and CSV from the menu into the test's folder
    // under the two names: what the file dialogs were asked, and the files' lines.
    struct Exports {
        std::vector<FileChoice> asked;
        std::vector<std::string> text, csv;
    };
    Exports ExportBoth(const std::string& textName, const std::string& csvName) {
        Exports e;
        std::filesystem::path target = dir.Path() / textName;
        SetFileChooser([&](const FileChoice& c, wxWindow*) -> std::optional<std::filesystem::path> {
            e.asked.push_back(c);
            return target;
        });
        Command(sorv_id::kExportAscii);
        target = dir.Path() / csvName;
        Command(sorv_id::kExportRtCsv);
        SetFileChooser({});
        e.text = FileLines(dir.Path() / textName);
        e.csv = FileLines(dir.Path() / csvName);
        return e;
    }

    audio::LoopbackDriver lb{audio::LoopbackDriver::Clock::Manual};
    std::filesystem::path wav;
    View* view = nullptr;
};

}  // namespace frtest
