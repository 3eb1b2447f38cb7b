// The impulse-response measurement sheet under Xvfb, on the main frame with
// the virtual loopback on a pumped clock: the pages in order, their enabling
// rules, measurements with every page handed over to the document, Cancel
// and OK during a run, an output the device refuses, and Record in the
// running program.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "audio/bridge.h"
#include "audio/driver_loopback.h"
#include "audio/generator.h"
#include "audio/wave_device.h"
#include "res/sorv/sorv_ids.h"
#include "shell/core/frame_modes.h"
#include "shell/pir_meas_pages.h"
#include "shell/pir_meas_sheet.h"
#include "shell/pir_measure_calc.h"
#include "shell/pir_view.h"
#include "shell/ui/peak_meter.h"
#include "shell/ui/graph_helpers.h"
#include "tests/shell/pir_meas_fixture.h"
#include "tests/support/kaiser_taps.h"

namespace {

using namespace testmeas;

TEST_F(PirMeasTest, PagesInOrderSavedIndexAndEnablingRules) {
    for (PirMeasPages set : {PirMeasPages::Record, PirMeasPages::Repeat}) {
        CPirMeasSheet sheet(frame, wxS("Impulse response measurement"));
        sheet.AddPages(set);
        ASSERT_GE(sheet.PageCount(), 3);
        EXPECT_EQ(sheet.Page(0)->Title(), wxS("Periodic Noise"));
        EXPECT_EQ(sheet.Page(1)->Title(), wxS("Sweep"));
        EXPECT_EQ(sheet.Page(2)->Title(), wxS("MLS"));
        EXPECT_EQ(sheet.Page(0)->GetId(), 1310);
        EXPECT_EQ(sheet.Page(1)->GetId(), 1307);
        EXPECT_EQ(sheet.Page(2)->GetId(), 1082);
        EXPECT_EQ(sheet.FindWindow(wxID_APPLY), nullptr);
        sheet.SelectFirst(7);
        EXPECT_EQ(sheet.GetBookCtrl()->GetSelection(), 0);
        sheet.SelectFirst(2);
        EXPECT_EQ(sheet.GetBookCtrl()->GetSelection(), 2);
        // The MLS page's label uses the sequence length.
        auto* label = dynamic_cast<wxStaticText*>(sheet.Page(2)->FindWindow(pir_page_id::kTimeLabel));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetLabel(), wxS("341.31 ms"));
    }

    CPirMeasSheet sheet(frame, wxS("t"));
    sheet.AddPages(PirMeasPages::Record);
    sheet.SelectFirst(kNoise);
    CPirMeasPage& noise = *sheet.Page(kNoise);
    auto* dual = dynamic_cast<wxCheckBox*>(noise.FindWindow(pir_page_id::kSecondChannel));
    auto click = [](wxCheckBox* c, bool on) {
        c->SetValue(on);
        wxCommandEvent e(wxEVT_CHECKBOX, c->GetId());
        e.SetEventObject(c);
        e.SetInt(on);
        c->GetEventHandler()->ProcessEvent(e);
    };
    EXPECT_FALSE(noise.FindWindow(CNoisePage::kFrAveraging)->IsEnabled());
    click(dual, true);
    EXPECT_TRUE(noise.FindWindow(CNoisePage::kFrAveraging)->IsEnabled());
    CPirMeasPage& sweep = *sheet.Page(kSweep);
    EXPECT_TRUE(sweep.FindWindow(CSweepPage::kCenterPeak)->IsEnabled());
    click(dynamic_cast<wxCheckBox*>(sweep.FindWindow(pir_page_id::kSecondChannel)), true);
    EXPECT_FALSE(sweep.FindWindow(CSweepPage::kCenterPeak)->IsEnabled());

    // Fields: averages 0 becomes 1, the pink cut-off is held to 20 … 2000;
    // Default shows the factory settings.
    auto* averages = dynamic_cast<wxTextCtrl*>(noise.FindWindow(pir_page_id::kAverages));
    auto* pink = dynamic_cast<wxTextCtrl*>(noise.FindWindow(CNoisePage::kPinkCutOff));
    averages->ChangeValue(wxS("0"));
    pink->ChangeValue(wxS("5000"));
    noise.ReadControls();
    EXPECT_EQ(averages->GetValue(), wxS("1"));
    EXPECT_EQ(noise.Settings().averages, 1);
    EXPECT_FLOAT_EQ(noise.Settings().pinkCutOff, 2000.0f);
    EXPECT_EQ(pink->GetValue(), wxS(" 2000"));
    wxCommandEvent def(wxEVT_BUTTON, pir_page_id::kDefault);
    noise.GetEventHandler()->ProcessEvent(def);
    EXPECT_EQ(pink->GetValue(), wxS("   50"));
    EXPECT_FALSE(dual->GetValue());
    EXPECT_FALSE(noise.FindWindow(CNoisePage::kFrAveraging)->IsEnabled());
}

// Generate plays the excitation with the level monitor; a new rate while it
// plays restarts both at that rate; released, both close.
TEST_F(PirMeasTest, GenerateMonitorsAndFollowsTheRate) {
    for (int page : {kMls, kNoise}) {
        SCOPED_TRACE(page);
        CPirMeasSheet sheet(frame, wxS("t"));
        sheet.AddPages(PirMeasPages::Record);
        sheet.SelectFirst(page);
        CPirMeasPage& p = *sheet.Page(page);
        const int generate = page == kMls ? int(CMlsPage::kGenerate) : int(CNoisePage::kGenerate);
        Toggle(p, generate, true);
        ASSERT_TRUE(audio::WaveIsOutputOpen() && audio::WaveIsInputOpen());
        const CPeakMeter* meter = dynamic_cast<CPeakMeter*>(p.FindWindow(pir_page_id::kMeter));
        ASSERT_NE(meter, nullptr);
        RunClock([&] { return meter->State().LeftDb() > -20.0; }, 65536);
        EXPECT_GT(meter->State().LeftDb(), -20.0);  // the excitation at -6 dB through the device
        auto* rate = dynamic_cast<wxChoice*>(p.FindWindow(pir_page_id::kSampleRate));
        rate->SetSelection(SampleRateToIndex(44100));
        wxCommandEvent e(wxEVT_CHOICE, pir_page_id::kSampleRate);
        e.SetEventObject(rate);
        rate->GetEventHandler()->ProcessEvent(e);
        EXPECT_TRUE(audio::WaveIsOutputOpen() && audio::WaveIsInputOpen());
        EXPECT_TRUE(Pressed(p, generate));
        Toggle(p, generate, false);
        EXPECT_TRUE(DevicesClosed());
    }
}

// MLS as the issue sets it: "LeftDelay" 100, "LeftGainDb" -6.0206, a device
// setup whose scale is not 1; the input right with its own gain and scale; the
// second channel as reference, inverted, found by its minimum.
TEST_F(PirMeasTest, MlsHandsTheCalibratedResponseToTheDocument) {
    struct Case {
        int inputChannel;
        bool reference;
        int peakAt;
        float scale;
    };
    for (Case c : {Case{0, false, 300, kLeftScale}, Case{1, false, 300, kRightScale}, Case{0, true, 380, kLeftScale}}) {
        SCOPED_TRACE(c.inputChannel * 10 + c.reference);
        audio::LoopbackSettings s = ls;
        if (c.inputChannel == 1) std::swap(s.left, s.right);
        if (c.reference) {
            s.right.invert = true;
            s.right.delay = 20;
        }
        lb.SetSettings(s);
        PirMeasParams& p = *SorvPirMeasParamsGet();
        p.inputChannel = c.inputChannel;
        p.useSecondChannel = c.reference;
        ASSERT_TRUE(Measure(kMls));
        EXPECT_TRUE(DevicesClosed());
        const CVamDoc& d = Doc();
        EXPECT_EQ(d.GetTitle(), wxS("Untitled"));
        EXPECT_EQ(d.params.sampleCount, 16383);
        EXPECT_EQ(d.params.excitation, kPirExcitationMls);
        EXPECT_EQ(d.params.contentKind, 1);
        EXPECT_EQ(d.params.averages, 2);
        EXPECT_EQ(d.params.measured, 1);
        EXPECT_EQ(FindAbsPeak(d.impulseResponse.data(), 16383), c.peakAt);
        EXPECT_NEAR(d.impulseResponse[c.peakAt], 0.5f * c.scale, 2e-3f * c.scale);
        if (c.reference) {
            EXPECT_LT(d.rightChannel[1020], -0.9f);  // the correlated reference, not rotated
        }
        EXPECT_EQ(PirLastMeasurementMode(), kMls);
        EXPECT_EQ(View().nav.Count(), 16383);
        EXPECT_NE(Pane(1), InputLevelText('L', 0));
    }
}

TEST_F(PirMeasTest, MlsReleasedAfterTheSecondPeriodDividesByTheCountTaken) {
    SorvPirMeasParamsGet()->averages = 4;
    SorvPirMeasParamsGet()->closeAfterRecording = 1;
    int counted = 0;
    ASSERT_TRUE(Open(kMls, [&](CPirMeasSheet& sheet, CPirMeasPage& p) {
        Toggle(p, CMlsPage::kRecord, true);
        RunClock([&] { return p.Periods() >= 2; });
        Toggle(p, CMlsPage::kRecord, false);
        RunClock([&] { return !sheet.IsModal(); });
        counted = p.Periods();
    }));
    EXPECT_GE(counted, 2);
    EXPECT_LT(counted, 4);
    EXPECT_EQ(Doc().params.averages, counted);
    EXPECT_NEAR(Doc().impulseResponse[300], 0.5f * kLeftScale, 2e-3f * kLeftScale);
}

// Periodic white and pink noise, log and linear sweeps: the onset at 300 and
// the calibrated amplitude, the block of each page.
TEST_F(PirMeasTest, NoiseAndSweepPagesMeasureThroughTheLoopback) {
    struct Case {
        int page;
        int kind;  // msineType, or logSweep
        int excitation;
        int averages;
    };
    for (Case c : {Case{kNoise, 0, kPirExcitationWhite, 2}, Case{kNoise, 1, kPirExcitationPink, 1},
                   Case{kSweep, 1, kPirExcitationLogSweep, 3}, Case{kSweep, 0, kPirExcitationLinSweep, 1}}) {
        SCOPED_TRACE(c.excitation);
        lb.SetSettings(ls);
        PirMeasParams& p = *SorvPirMeasParamsGet();
        p.msineType = c.kind;
        p.logSweep = c.kind;
        p.averages = c.averages;
        ASSERT_TRUE(Measure(c.page));
        EXPECT_TRUE(DevicesClosed());
        const CVamDoc& d = Doc();
        EXPECT_EQ(d.params.excitation, c.excitation);
        EXPECT_EQ(d.params.sampleCount, 16384);
        EXPECT_EQ(d.params.averages, c.averages);
        EXPECT_EQ(d.params.contentKind, 1);
        EXPECT_EQ(FindOnset(d.impulseResponse.data(), 16384, 10.0f), 300);
        EXPECT_NEAR(d.impulseResponse[300], 0.5f * kLeftScale, 3e-3f * kLeftScale);
        EXPECT_EQ(PirLastMeasurementMode(), c.page);
    }
}

// Every page's measurement whose input reached full scale says so when it
// ends and still hands its response over; 20 dB less output says nothing.
TEST_F(PirMeasTest, AnInputAtFullScaleIsSaidWhenTheMeasurementEnds) {
    ls.left.gainDb = 18;  // the device under test sends back eight times what it gets
    lb.SetSettings(ls);
    for (int page : {kMls, kNoise, kSweep})
        for (float volume : {0.0f, -20.0f}) {
            SCOPED_TRACE(testing::Message() << "page " << page << ", " << volume << " dB");
            PirMeasParams& p = *SorvPirMeasParamsGet();
            p.outVolumeDb = volume;
            p.averages = 1;
            testgui::RecordedBoxes().clear();
            ASSERT_TRUE(Measure(page));
            EXPECT_TRUE(DevicesClosed());
            EXPECT_EQ(Doc().params.averages, 1) << "the response is handed over";
            EXPECT_NE(Doc().impulseResponse[300], 0.0f);
            if (volume == 0.0f) {
                ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
                EXPECT_EQ(testgui::RecordedBoxes()[0].text, kAudioFullScaleText);
            } else {
                EXPECT_TRUE(testgui::RecordedBoxes().empty());
            }
        }
}

// Dual channel, frequency-domain averaging over five noise periods: the
// ratio of the two inputs with the reference's time zero at 300.
TEST_F(PirMeasTest, NoiseDualChannelFrequencyDomainAveraging) {
    ls.left.delay = 25;
    lb.SetSettings(ls);
    PirMeasParams& p = *SorvPirMeasParamsGet();
    p.useSecondChannel = 1;
    p.frAveraging = 1;
    p.averages = 5;
    ASSERT_TRUE(Measure(kNoise));
    EXPECT_TRUE(DevicesClosed());
    const CVamDoc& d = Doc();
    EXPECT_EQ(d.params.averages, 5);
    EXPECT_EQ(d.params.contentKind, 2);
    EXPECT_NEAR(d.impulseResponse[325], 0.5f * kDualScale, 2e-3f * kDualScale);
    EXPECT_NEAR(d.impulseResponse[300], 0.0f, 2e-3f * kDualScale);
}

TEST_F(PirMeasTest, CancelDuringARunClosesBothDevicesAndKeepsTheDocument) {
    for (int page : {kNoise, kSweep, kMls}) {
        SCOPED_TRACE(page);
        FillDocument();
        const DocState before = State();
        bool wasOpen = false, closedAtCancel = false;
        EXPECT_FALSE(Open(page, [&](CPirMeasSheet& sheet, CPirMeasPage& p) {
            Toggle(p, RecordId(page), true);
            RunClock([] { return false; }, 8192);
            wasOpen = audio::WaveIsInputOpen() && audio::WaveIsOutputOpen();
            Button(sheet, wxID_CANCEL);
            closedAtCancel = DevicesClosed();
        }));
        EXPECT_TRUE(wasOpen);
        EXPECT_TRUE(closedAtCancel);
        EXPECT_TRUE(DevicesClosed());
        EXPECT_TRUE(State() == before);
    }
    // A sweep page that goes away during its run closes both devices.
    {
        countedOutput = true;
        auto* sheet = new CPirMeasSheet(frame, wxS("t"));
        sheet->AddPages(PirMeasPages::Record);
        sheet->SelectFirst(kSweep);
        Toggle(*sheet->Page(kSweep), CSweepPage::kRecord, true);
        RunClock([] { return false; }, 4096);
        EXPECT_TRUE(audio::WaveIsInputOpen());
        delete sheet;
        EXPECT_TRUE(DevicesClosed());
    }
}

TEST_F(PirMeasTest, OkBeforeTheFirstPeriodAbandonsAfterItAsksTheStop) {
    FillDocument();
    const DocState before = State();
    SorvPirMeasParamsGet()->averages = 4;
    bool closed = false;
    EXPECT_TRUE(Open(kMls, [&](CPirMeasSheet& sheet, CPirMeasPage& p) {
        closed = MlsOkBeforeTheFirstPeriod(sheet, p, 4096);
    }));
    EXPECT_TRUE(closed);
    EXPECT_TRUE(DevicesClosed());
    EXPECT_TRUE(State() == before);

    // With a period counted OK asks the stop and the sheet stays; the run
    // then ends and closes it with the response.
    SorvPirMeasParamsGet()->closeAfterRecording = 1;
    bool stayed = false;
    int counted = 0;
    EXPECT_TRUE(Open(kMls, [&](CPirMeasSheet& sheet, CPirMeasPage& p) {
        Toggle(p, CMlsPage::kRecord, true);
        RunClock([&] { return p.Periods() >= 1; });
        Button(sheet, wxID_OK);
        stayed = sheet.IsModal();
        RunClock([&] { return !sheet.IsModal(); });
        counted = p.Periods();
    }));
    EXPECT_TRUE(stayed);
    EXPECT_LT(counted, 4);
    EXPECT_EQ(Doc().params.averages, counted);
    EXPECT_EQ(Doc().params.excitation, kPirExcitationMls);
    EXPECT_EQ(FindOnset(Doc().impulseResponse.data(), 16383, 10.0f), 300);
}

// Record released after a counted period: the run is finishing, and OK (or
// leaving the page) asks the stop and keeps the sheet until the run ends; the
// response then goes over with a second OK. A level monitor started after the
// run (no recording run, a stale period count) never holds the sheet.
TEST_F(PirMeasTest, OkAfterRecordReleasedKeepsTheFinishingRun) {
    for (int page : {kMls, kNoise, kSweep}) {
        SCOPED_TRACE(page);
        PirMeasParams& p = *SorvPirMeasParamsGet();
        p.averages = 4;
        p.closeAfterRecording = 0;
        bool stayed = false, pageKept = false, ready = false, monitorClosed = false;
        int counted = 0;
        EXPECT_TRUE(Open(page, [&](CPirMeasSheet& sheet, CPirMeasPage& pg) {
            Toggle(pg, RecordId(page), true);
            // The sweep page counts its first sweep at Record.
            RunClock([&] { return pg.Periods() >= (page == kSweep ? 2 : 1); });
            Toggle(pg, RecordId(page), false);
            EXPECT_TRUE(pg.Recording());
            Button(sheet, wxID_OK);
            stayed = sheet.IsModal();
            sheet.GetBookCtrl()->SetSelection((page + 1) % 3);
            testgui::Pump();
            pageKept = sheet.GetBookCtrl()->GetSelection() == page;
            RunClock([&] { return pg.DataReady(); });
            ready = pg.DataReady();
            counted = pg.Periods();
            EXPECT_TRUE(DevicesClosed());
            if (page != kSweep) {
                Toggle(pg, page == kMls ? int(CMlsPage::kGenerate) : int(CNoisePage::kGenerate), true);
                RunClock([] { return false; }, 4096);
                EXPECT_TRUE(audio::WaveIsInputOpen());
            }
            Button(sheet, wxID_OK);
            monitorClosed = !sheet.IsModal() && DevicesClosed();
        }));
        EXPECT_TRUE(stayed);
        EXPECT_TRUE(pageKept);
        EXPECT_TRUE(ready);
        EXPECT_TRUE(monitorClosed);
        EXPECT_GE(counted, 2);
        EXPECT_LT(counted, 4);
        const CVamDoc& d = Doc();
        EXPECT_EQ(d.GetTitle(), wxS("Untitled"));
        EXPECT_EQ(d.params.averages, counted);
        EXPECT_EQ(d.params.excitation, page == kMls ? kPirExcitationMls
                                       : page == kNoise ? kPirExcitationWhite
                                                        : kPirExcitationLogSweep);
        EXPECT_EQ(FindOnset(d.impulseResponse.data(), d.params.sampleCount, 10.0f), 300);
        EXPECT_NEAR(d.impulseResponse[300], 0.5f * kLeftScale, 3e-3f * kLeftScale);
    }
}

// A new Record keeps the finished response as what OK hands over until the
// new run finishes: OK before the new run's first period gives the document
// the first response with its own block and peaks, not the new run's length
// and averages.
TEST_F(PirMeasTest, OkBeforeANewRunsFirstPeriodHandsOverThePreviousResponse) {
    PirMeasParams& p = *SorvPirMeasParamsGet();
    p.averages = 2;
    p.closeAfterRecording = 0;
    std::vector<float> first;
    float firstPeakLeft = 0, firstPeakRight = 0;
    bool closed = false;
    EXPECT_TRUE(Open(kMls, [&](CPirMeasSheet& sheet, CPirMeasPage& pg) {
        Toggle(pg, CMlsPage::kRecord, true);
        RunClock([&] { return pg.DataReady(); });
        ASSERT_TRUE(pg.DataReady());
        ASSERT_EQ(pg.Block().sampleCount, 16383);
        first.assign(pg.Result(), pg.Result() + 16383);
        firstPeakLeft = pg.PeakLeft();
        firstPeakRight = pg.PeakRight();
        // The second run: 32767 samples, 3 averages, quieter.
        dynamic_cast<wxChoice*>(pg.FindWindow(CMlsPage::kLength))->SetSelection(1);
        dynamic_cast<wxTextCtrl*>(pg.FindWindow(pir_page_id::kAverages))->ChangeValue(wxS("3"));
        dynamic_cast<wxChoice*>(pg.FindWindow(CMlsPage::kVolume))->SetSelection(12);
        closed = MlsOkBeforeTheFirstPeriod(sheet, pg, 8192);
    }));
    EXPECT_TRUE(closed);
    EXPECT_TRUE(DevicesClosed());
    const CVamDoc& d = Doc();
    EXPECT_EQ(d.params.sampleCount, 16383);
    EXPECT_EQ(d.params.averages, 2);
    EXPECT_EQ(d.params.excitation, kPirExcitationMls);
    EXPECT_EQ(View().nav.Count(), 16383);
    ASSERT_EQ(first.size(), 16383u);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), d.impulseResponse.begin()));
    EXPECT_EQ(Pane(1), InputLevelText('L', firstPeakLeft));
    EXPECT_EQ(Pane(2), InputLevelText('R', firstPeakRight));
}

// Dual channel through the loopback, the measured input at half the
// reference: with the filter, samples 268 … 332 are the closed-form
// Kaiser-windowed sinc taps times the dual-channel scale (time zero at 300);
// without it a delta at 300. The sweep page records the filter switch in w8.
TEST_F(PirMeasTest, DualChannelWithAndWithoutTheFilter) {
    const double g = std::pow(10.0, kHalfDb / 20.0);
    const std::vector<double> taps = testsupport::KaiserSincTaps48k();
    struct Case {
        int page;
        bool filter;
        int w8;
    };
    for (Case c : {Case{kNoise, true, 0}, Case{kNoise, false, 0}, Case{kSweep, true, 1}, Case{kSweep, false, 0}}) {
        SCOPED_TRACE(c.page * 10 + c.filter);
        ls.left.delay = 0;
        lb.SetSettings(ls);
        PirMeasParams& p = *SorvPirMeasParamsGet();
        p.useSecondChannel = 1;
        p.frAveraging = 0;
        p.filterDualIr = c.filter;
        p.averages = 2;
        ASSERT_TRUE(Measure(c.page));
        EXPECT_TRUE(DevicesClosed());
        const CVamDoc& d = Doc();
        EXPECT_EQ(d.params.contentKind, 2);
        EXPECT_EQ(d.params.filterDualIr, c.w8);
        EXPECT_EQ(d.params.sampleCount, 16384);
        const float* h = d.impulseResponse.data();
        const double tol = 1e-4 * kDualScale;
        if (c.filter) {
            for (int k = 0; k < 65; ++k) EXPECT_NEAR(h[268 + k], g * kDualScale * taps[k], tol) << k;
        } else {
            EXPECT_NEAR(h[300], g * kDualScale, tol);
            for (int i : {266, 267, 299, 301, 333, 334}) EXPECT_NEAR(h[i], 0.0, tol) << i;
        }
        for (int i : {267, 333}) EXPECT_NEAR(h[i], 0.0, tol) << i;
    }
}

TEST_F(PirMeasTest, AnOutputTheDeviceRefusesRecordsNothing) {
    lb.FailOpen(audio::WaveDir::Out, audio::kWaveErrBadFormat);
    for (int page : {kMls, kNoise}) {
        SCOPED_TRACE(page);
        FillDocument();
        const DocState before = State();
        testgui::RecordedBoxes().clear();
        bool released = false, inputClosed = false;
        EXPECT_TRUE(Open(page, [&](CPirMeasSheet& sheet, CPirMeasPage& p) {
            Toggle(p, RecordId(page), true);
            released = !Pressed(p, RecordId(page));
            inputClosed = !audio::WaveIsInputOpen();
            RunClock([] { return false; }, 40000);
            EXPECT_FALSE(p.DataReady());
            Button(sheet, wxID_OK);
        }));
        EXPECT_TRUE(released);
        EXPECT_TRUE(inputClosed);
        EXPECT_FALSE(testgui::RecordedBoxes().empty());  // the device's refusal was said
        EXPECT_TRUE(State() == before);
    }
    lb.FailOpen(audio::WaveDir::Out, 0);
}

// Record (172) in the running program: the sheet opens on the saved page, the
// MLS page measures and the response arrives in the view with its onset at 300.
TEST_F(PirMeasTest, RecordInTheRunningProgram) {
    ASSERT_TRUE(ItemEnabled(sorv_id::kMeasureIr));
    FillDocument();
    View().nav.cursor = 20000;  // beyond the new count: back to 0
    View().nav.marker = 700;    // below it: kept
    PirLastMeasurementMode() = kSweep;
    SorvPirMeasParamsGet()->closeAfterRecording = 1;
    countedOutput = false;
    std::string caption;
    int firstPage = -1;
    testgui::OnNextModal([&](wxDialog& dlg) {
        auto* sheet = dynamic_cast<CPirMeasSheet*>(&dlg);
        if (!sheet) return dlg.EndModal(wxID_CANCEL);
        caption = dlg.GetTitle().utf8_string();
        firstPage = sheet->GetBookCtrl()->GetSelection();
        sheet->GetBookCtrl()->SetSelection(kMls);  // page events: the MLS page becomes active
        CPirMeasPage& p = *sheet->Page(kMls);
        Toggle(p, CMlsPage::kRecord, true);
        RunClock([&] { return !sheet->IsModal(); });
        if (sheet->IsModal()) sheet->EndModal(wxID_CANCEL);
    });
    wxCommandEvent e(wxEVT_MENU, CommandId(sorv_id::kMeasureIr));
    frame->GetEventHandler()->ProcessEvent(e);
    EXPECT_EQ(caption, "Impulse response measurement / Signal recording");
    EXPECT_EQ(firstPage, kSweep);
    EXPECT_EQ(PirLastMeasurementMode(), kMls);
    EXPECT_EQ(Doc().GetTitle(), wxS("Untitled"));
    EXPECT_EQ(Doc().params.excitation, kPirExcitationMls);
    EXPECT_EQ(FindOnset(Doc().impulseResponse.data(), 16383, 10.0f), 300);
    EXPECT_EQ(View().nav.Count(), 16383);
    EXPECT_EQ(View().nav.cursor, 0);
    EXPECT_EQ(View().nav.marker, 700);
    EXPECT_EQ(View().samples, Doc().impulseResponse.data());

    // The new response is saved nowhere: File > New asks first, and Cancel keeps it.
    testgui::RecordedBoxes().clear();
    testgui::SetBoxAnswer(wxCANCEL);
    wxCommandEvent fileNew(wxEVT_MENU, CommandId(sorv_id::kFileNew));
    frame->GetEventHandler()->ProcessEvent(fileNew);
    testgui::SetBoxAnswer(wxOK);
    ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
    EXPECT_EQ(testgui::RecordedBoxes()[0].text, "Save changes to Untitled?");
    EXPECT_EQ(FindOnset(Doc().impulseResponse.data(), 16383, 10.0f), 300);
}

}  // namespace
