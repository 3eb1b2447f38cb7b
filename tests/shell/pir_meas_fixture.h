// The measurement sheet on the main frame with the virtual loopback on a
// pumped clock: a device setup and measurement parameters with known scales,
// the clock advanced until a condition holds, the sheet opened on a page and
// a measurement taken. For the sheet's tests and for the windows that repeat
// a measurement. Header-only.
#pragma once

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <wx/tglbtn.h>

#include "audio/bridge.h"
#include "audio/driver_loopback.h"
#include "audio/generator.h"
#include "audio/wave_device.h"
#include "shell/pir_meas_pages.h"
#include "shell/pir_meas_sheet.h"
#include "shell/pir_view.h"
#include "tests/shell/frame_fixture.h"
#include "tests/support/loopback_step.h"

namespace testmeas {

inline constexpr int kNoise = 0, kSweep = 1, kMls = 2;
// Single-channel scales of the device setup below: left (2000/500)/(10·2),
// right (1500/500)/(10·8); dual with input left (8/2)(2000/1500).
inline constexpr float kLeftScale = 0.2f, kRightScale = 0.0375f, kDualScale = 16.0f / 3.0f;
inline constexpr double kHalfDb = -6.0206;

struct PirMeasTest : FrameFixture {
    void SetUp() override {
        ASSERT_EQ(SorvBuffersAlloc(), 1);
        SorvGenParamsAttachBuffer();
        ASSERT_TRUE(AudioBridgeSetBuffers(SorvRecordLeftGet(), SorvRecordRightGet(), SorvSignalBufferGet()));
        audio::WaveDeviceList::SetDrivers({&lb});
        audio::WaveSetOutDevice(0);
        audio::WaveSetInDevice(0);
        GenResetSettings();
        GenSetDither(0);
        savedDevice = *SorvDeviceSetupGet();
        savedParams = *SorvPirMeasParamsGet();
        SorvDeviceSetup& d = *SorvDeviceSetupGet();
        d.lineInFullScaleMv = 2000.0f;
        d.lineIn2FullScaleMv = 1500.0f;
        d.lineOutFullScaleMv = 500.0f;
        d.extLeftGain = 2.0f;
        d.extRightGain = 8.0f;
        d.powerAmpGain = 10.0f;
        d.pcmFormat = 4;
        PirMeasParams& p = *SorvPirMeasParamsGet();
        p = PirMeasParams{};
        p.length = 16384;
        p.mlsLength = 16383;
        p.averages = 2;
        p.msineType = 0;
        ls.latency = 1000;
        ls.left.gainDb = kHalfDb;
        ls.left.delay = 100;
        lb.SetSettings(ls);
        PirLastMeasurementMode() = 0;
        FrameFixture::SetUp();
    }
    void TearDown() override {
        if (audio::WaveIsInputOpen()) audio::WaveInClose();
        if (audio::WaveIsOutputOpen()) audio::WaveOutClose();
        FrameFixture::TearDown();
        *SorvDeviceSetupGet() = savedDevice;
        *SorvPirMeasParamsGet() = savedParams;
        audio::WaveDeviceList::SetDrivers({});
    }

    CPirView& View() { return *dynamic_cast<CPirView*>(Doc().GetFirstView()); }

    // Advances the clock in steps of 1024 frames until done() holds (or
    // `limit` frames), letting the open sides requeue and delivering the
    // posted messages at every step.
    void RunClock(const std::function<bool()>& done, std::int64_t limit = 2000000) {
        // A counted (sweep) output stops requeueing after its last period.
        auto outLive = [this] { return audio::WaveIsOutputOpen() && (!countedOutput || AudioPlayPeriodsLeft()); };
        auto inLive = [] { return audio::WaveIsInputOpen() && !AudioRecFinished(); };
        testloop::StepRules rules;
        rules.outLive = outLive;
        rules.inLive = inLive;
        for (std::int64_t t = 0; t < limit && !done(); t += 1024) {
            if (!testloop::LoopbackStep(lb, 1024, rules)) return;
            testgui::Pump();
        }
    }

    static void Toggle(wxWindow& page, int id, bool on) {
        auto* t = dynamic_cast<wxToggleButton*>(page.FindWindow(id));
        ASSERT_NE(t, nullptr) << id;
        t->SetValue(on);
        wxCommandEvent e(wxEVT_TOGGLEBUTTON, id);
        e.SetEventObject(t);
        e.SetInt(on ? 1 : 0);
        t->GetEventHandler()->ProcessEvent(e);
    }
    static bool Pressed(wxWindow& page, int id) {
        auto* t = dynamic_cast<wxToggleButton*>(page.FindWindow(id));
        return t && t->GetValue();
    }
    static void Button(CPirMeasSheet& sheet, int id) {
        wxCommandEvent e(wxEVT_BUTTON, id);
        e.SetEventObject(&sheet);
        sheet.GetEventHandler()->ProcessEvent(e);
    }
    static int RecordId(int page) {
        return page == kMls ? int(CMlsPage::kRecord) : page == kNoise ? int(CNoisePage::kRecord) : int(CSweepPage::kRecord);
    }

    // Opens Record's sheet on `page`; `during` runs inside it.
    bool Open(int page, const std::function<void(CPirMeasSheet&, CPirMeasPage&)>& during) {
        PirLastMeasurementMode() = page;
        countedOutput = page == kSweep;
        testgui::OnNextModal([&](wxDialog& dlg) {
            auto* sheet = dynamic_cast<CPirMeasSheet*>(&dlg);
            if (!sheet) return dlg.EndModal(wxID_CANCEL);
            during(*sheet, *sheet->Page(page));
            if (sheet->IsModal()) sheet->EndModal(wxID_CANCEL);
        });
        return RunPirMeasurement(View(), PirMeasPages::Record, wxString::FromUTF8(kPirMeasRecordCaption));
    }
    // Record pressed on the page; the run goes on until the sheet closes
    // after recording.
    bool Measure(int page) {
        SorvPirMeasParamsGet()->closeAfterRecording = 1;
        return Open(page, [&](CPirMeasSheet& sheet, CPirMeasPage& p) {
            Toggle(p, RecordId(page), true);
            RunClock([&] { return !sheet.IsModal(); });
            EXPECT_TRUE(p.DataReady());
        });
    }

    // Record pressed on the MLS page, the clock run for `frames` (short of the
    // first counted period), then OK. True when the sheet closed.
    bool MlsOkBeforeTheFirstPeriod(CPirMeasSheet& sheet, CPirMeasPage& p, std::int64_t frames) {
        Toggle(p, CMlsPage::kRecord, true);
        RunClock([] { return false; }, frames);
        EXPECT_EQ(p.Periods(), 0);
        Button(sheet, wxID_OK);
        return !sheet.IsModal();
    }

    // The document's state, to compare byte for byte.
    struct DocState {
        PirParams params;
        std::vector<float> samples, left, right;
        wxString title;
        bool operator==(const DocState& o) const {
            return std::memcmp(&params, &o.params, sizeof params) == 0 && samples == o.samples && left == o.left &&
                   right == o.right && title == o.title;
        }
    };
    DocState State() {
        CVamDoc& d = Doc();
        return {d.params, d.impulseResponse, std::vector<float>(d.leftChannel, d.leftChannel + kPirMaxSamples),
                std::vector<float>(d.rightChannel, d.rightChannel + kPirMaxSamples), d.GetTitle()};
    }
    void FillDocument() {
        CVamDoc& d = Doc();
        for (int i = 0; i < kPirMaxSamples; ++i) {
            d.impulseResponse[i] = float(i % 97) * 1e-3f;
            d.leftChannel[i] = float(i % 13);
            d.rightChannel[i] = -float(i % 11);
        }
        d.params.excitation = 7;
        d.params.sampleCount = 5000;
        d.SetTitle(wxS("kept.pir"));
    }
    bool DevicesClosed() { return !audio::WaveIsInputOpen() && !audio::WaveIsOutputOpen(); }

    audio::LoopbackDriver lb{audio::LoopbackDriver::Clock::Manual};
    audio::LoopbackSettings ls;
    bool countedOutput = false;
    SorvDeviceSetup savedDevice;
    PirMeasParams savedParams;
};

}  // namespace testmeas
