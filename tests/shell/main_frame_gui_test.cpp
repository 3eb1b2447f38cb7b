// The main frame under Xvfb: the four modes with their menus, toolbars, bars
// and pane texts, the view that cannot be made, the bar edits and buttons,
// disabled items of windows not built yet, minimum size and placement.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <wx/choice.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/prntbase.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toolbar.h>

#include "audio/fr_comp.h"
#include "platform/printers.h"
#include "platform/profile.h"
#include "res/sorv/sorv_ids.h"
#include "shell/analysis_windows.h"
#include "shell/main_frame.h"
#include "shell/core/pir_file.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/file_chooser.h"
#include "shell/ui/command_ids.h"
#include "shell/ui/graph_style.h"
#include "shell/ui/print_setup.h"
#include "shell/vam_doc.h"
#include "shell/vam_view.h"
#include "shell/corr_view.h"
#include "shell/ctf_view.h"
#include "tests/shell/frame_fixture.h"
#include "tests/support/copy_as_shown.h"
#include "tests/support/gui_harness.h"
#include "tests/support/print_server.h"

namespace fs = std::filesystem;

namespace {

struct FrameTest : FrameFixture {
    bool HasTool(int command) { return frame->GetToolBar()->FindById(CommandId(command)) != nullptr; }
    bool Shown(int bar) { return frame->Bar(bar)->IsShown(); }
    wxTextCtrl* Edit(int id) { return dynamic_cast<wxTextCtrl*>(frame->FindWindow(id)); }
    void Press(int id) {
        wxCommandEvent e(wxEVT_BUTTON, id);
        e.SetEventObject(frame->FindWindow(id));
        frame->GetEventHandler()->ProcessEvent(e);
    }
    // A response with a decaying burst, as a document of `count` samples.
    void FillDocument(int count) {
        Doc().params.sampleRate = 48000;
        Doc().params.sampleRateKhz = 48.0f;
        Doc().params.sampleCount = count;
        Doc().params.contentKind = 1;
        for (int i = 0; i < count; ++i)
            Doc().impulseResponse[std::size_t(i)] =
                i < 300 ? 0.0f : 0.8f * float(std::exp(-(i - 300) / 300.0) * std::sin(0.13 * (i - 300)));
        Doc().UpdateAllViews();
    }

};

TEST_F(FrameTest, StartsInTheImpulseResponseMode) {
    EXPECT_EQ(frame->Mode(), kModeImpulseResponse);
    ASSERT_NE(frame->PirView(), nullptr);
    EXPECT_EQ(frame->GetTitle().utf8_string(), "Untitled - Sorv");
    EXPECT_EQ(Pane(1), " L:-100.0dB");
    EXPECT_EQ(Pane(2), " R:-100.0dB");
    EXPECT_EQ(Pane(3), " Impulse Response");
    EXPECT_TRUE(Shown(158) && Shown(1078));
    EXPECT_FALSE(Shown(140) || Shown(159) || Shown(218));
    EXPECT_TRUE(HasTool(sorv_id::kMeasureIr));
    EXPECT_TRUE(ItemChecked(kModeImpulseResponse));
    EXPECT_FALSE(ItemChecked(kModeSpectrum));
    frame->ShowInputLevels(0.5f, 1.0f);
    EXPECT_EQ(Pane(1), " L:-6.0dB");
    EXPECT_EQ(Pane(2), " R:OVRL");
    EXPECT_EQ(frame->GetMinSize(), wxSize(450, 350));
    frame->SetSize(200, 150);
    testgui::Pump(20);
    EXPECT_GE(frame->GetSize().x, 450);
    EXPECT_GE(frame->GetSize().y, 350);
}

TEST_F(FrameTest, ItemsOfWindowsNotBuiltAreDisabled) {
    for (int c : {sorv_id::kSplMeter, sorv_id::kCsd,
                  sorv_id::kFreqResponse, sorv_id::kDualGated, sorv_id::kEtc,
                  sorv_id::kDirectivity})
        EXPECT_FALSE(ItemEnabled(c)) << c;
    for (int c : {sorv_id::kUse64BitFft, sorv_id::kColorsAndGrid, sorv_id::kSaveAsPir, sorv_id::kLoadAndSum,
                  sorv_id::kBwBackground, sorv_id::kGateTime, int(kModeSpectrum), sorv_id::kAnalysisParameters,
                  sorv_id::kEditCopy, sorv_id::kSetMarker, sorv_id::kDeleteMarker, sorv_id::kInvert,
                  sorv_id::kScale, sorv_id::kInfo, sorv_id::kMeasureIr, sorv_id::kCalibrate})
        EXPECT_TRUE(ItemEnabled(c)) << c;
    EXPECT_FALSE(ItemEnabled(sorv_id::kRecorderStop));  // no input open
    EXPECT_FALSE(ItemEnabled(sorv_id::kRotate));        // the cursor stands at the first sample
}

// An analysis window registered before the frame is made: its item leaves
// the pending list, follows its enabling rule and runs its opener on the view.
struct RegisteredWindowTest : FrameTest {
    void SetUp() override {
        SorvRegisterAnalysisWindow(
            sorv_id::kEtc,
            [this](CPirView& view, int command) {
                opened.push_back(command);
                openedOnView = &view == frame->PirView();
                return true;
            },
            [this](CPirView&, int) { return enabled; });
        FrameTest::SetUp();
    }
    void TearDown() override {
        FrameTest::TearDown();
        SorvClearAnalysisWindows();
    }
    std::vector<int> opened;
    bool openedOnView = false;
    bool enabled = true;
};

TEST_F(RegisteredWindowTest, RegisteredAnalysisWindowIsEnabledAndOpens) {
    const std::vector<int> pending = SorvPendingCommands();
    EXPECT_EQ(std::count(pending.begin(), pending.end(), sorv_id::kEtc), 0);
    EXPECT_EQ(std::count(pending.begin(), pending.end(), sorv_id::kCsd), 1);
    EXPECT_TRUE(ItemEnabled(sorv_id::kEtc));
    EXPECT_FALSE(ItemEnabled(sorv_id::kCsd));
    enabled = false;
    EXPECT_FALSE(ItemEnabled(sorv_id::kEtc));
    wxCommandEvent e(wxEVT_MENU, CommandId(sorv_id::kEtc));
    frame->GetEventHandler()->ProcessEvent(e);
    EXPECT_EQ(opened, std::vector<int>{sorv_id::kEtc});
    EXPECT_TRUE(openedOnView);
}

TEST_F(FrameTest, AudioDevicesFromEveryMenuAndTheToolbar) {
    for (int mode : {kModeImpulseResponse, kModeSpectrum, kModeFr2}) {
        frame->SwitchMode(mode);
        SorvDeviceSetupGet()->useMic = 1;
        EXPECT_TRUE(ItemEnabled(sorv_id::kAudioDevices)) << mode;
        EXPECT_TRUE(ItemChecked(sorv_id::kAudioDevices)) << mode;
        SorvDeviceSetupGet()->useMic = 0;
        EXPECT_FALSE(ItemChecked(sorv_id::kAudioDevices)) << mode;
        EXPECT_TRUE(HasTool(sorv_id::kAudioDevices));
        bool opened = false;
        testgui::OnNextModal([&](wxDialog& d) {
            opened = d.GetTitle() == wxS("Audio Devices Setup");
            d.EndModal(wxID_CANCEL);
        });
        wxCommandEvent command(wxEVT_MENU, CommandId(sorv_id::kAudioDevices));
        frame->GetEventHandler()->ProcessEvent(command);
        EXPECT_TRUE(opened) << mode;
    }
}

TEST_F(FrameTest, SwitchingModesChangesMenuToolbarBarsAndPane) {
    struct Case {
        int mode;
        int menuProbe;  // an item only this mode's menu has
        const char* pane;
        bool b140, b159;
    };
    const Case cases[] = {
        {kModeSpectrum, sorv_id::kScalePsd, " Spectrum Analyzer", true, false},
        {kModeFr2, sorv_id::kTargetGenerate, " Frequency response 2Ch", false, true},
        {kModeFr1, sorv_id::kTargetGenerate, " Frequency response 1Ch", false, true},
        {kModeImpulseResponse, sorv_id::kLoadAndSum, " Impulse Response", false, false},
    };
    for (const Case& c : cases) {
        Doc().leftChannel[0] = 1.0f;
        Doc().rightChannel[5] = 2.0f;
        frame->SwitchMode(c.mode);
        testgui::Pump(20);
        EXPECT_EQ(frame->Mode(), c.mode);
        EXPECT_TRUE(HasItem(c.menuProbe)) << c.mode;
        EXPECT_EQ(Pane(3), c.pane);
        EXPECT_EQ(Shown(140), c.b140) << c.mode;
        EXPECT_EQ(Shown(159), c.b159) << c.mode;
        const bool ir = c.mode == kModeImpulseResponse;
        EXPECT_EQ(Shown(158), ir);
        EXPECT_EQ(Shown(1078), ir);
        EXPECT_EQ(Shown(218), !ir);
        EXPECT_EQ(HasTool(sorv_id::kMeasureIr), ir);
        EXPECT_EQ(HasTool(sorv_id::kRecorderRun), !ir);
        EXPECT_EQ(HasItem(sorv_id::kLoadAndSum), ir);
        EXPECT_TRUE(ItemChecked(c.mode));
        EXPECT_EQ(Doc().leftChannel[0], 0.0f) << "channel buffers cleared";
        EXPECT_EQ(Doc().rightChannel[5], 0.0f);
        EXPECT_EQ(Doc().GetViewsVector().size(), 1u);
        if (c.mode == kModeSpectrum) {
            EXPECT_NE(dynamic_cast<CVamView*>(frame->ActiveView()), nullptr);
        } else if (c.mode == kModeFr1) {
            EXPECT_NE(dynamic_cast<CCorrView*>(frame->ActiveView()), nullptr);
            if (HasItem(sorv_id::kCrossCorrelation)) {
                EXPECT_FALSE(ItemEnabled(sorv_id::kCrossCorrelation)) << "not the single-channel view's";
            }
        } else if (c.mode == kModeFr2) {
            EXPECT_NE(dynamic_cast<CCtfView*>(frame->ActiveView()), nullptr);
            // The dual-channel view's cross-correlation, while no input is open.
            EXPECT_TRUE(HasItem(sorv_id::kCrossCorrelation));
            EXPECT_TRUE(ItemEnabled(sorv_id::kCrossCorrelation));
        }
    }
    // The current mode again changes nothing: same view, buffers kept.
    wxView* view = frame->ActiveView();
    Doc().leftChannel[0] = 1.0f;
    frame->SwitchMode(kModeImpulseResponse);
    EXPECT_EQ(frame->ActiveView(), view);
    EXPECT_EQ(Doc().leftChannel[0], 1.0f);
}

TEST_F(FrameTest, AViewThatCannotBeMadeLeavesTheOldMode) {
    frame->makeView = [](int, wxDocument*) -> wxView* { return nullptr; };
    Doc().leftChannel[0] = 1.0f;
    wxView* view = frame->ActiveView();
    frame->SwitchMode(kModeSpectrum);
    EXPECT_EQ(frame->Mode(), kModeImpulseResponse);
    EXPECT_EQ(frame->ActiveView(), view);
    EXPECT_EQ(Pane(3), " Impulse Response");
    EXPECT_TRUE(Shown(158));
    EXPECT_FALSE(Shown(140));
    EXPECT_TRUE(HasItem(sorv_id::kLoadAndSum));
    EXPECT_EQ(Doc().leftChannel[0], 1.0f);
}

TEST_F(FrameTest, GetZeroAndTheDelayEdits) {
    FillDocument(4800);
    Press(sorv_id::kGetDelay);
    ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
    EXPECT_EQ(testgui::RecordedBoxes()[0].text, "Set marker at zero delay point!");
    CPirView* v = frame->PirView();
    v->nav.cursor = 300;
    v->nav.marker = 60;  // marker before the cursor: the absolute distance
    Press(sorv_id::kGetDelay);
    EXPECT_FLOAT_EQ(SorvPirAnalysisParamsGet()->phaseDelayMs, 5.0f);
    EXPECT_EQ(Edit(sorv_id::kPhaseDelay)->GetValue().utf8_string(), "5.000");
    Press(sorv_id::kZeroDelay);
    EXPECT_EQ(SorvPirAnalysisParamsGet()->phaseDelayMs, 0.0f);

    testgui::RecordedBoxes().clear();
    Edit(sorv_id::kPhaseDelay)->SetValue(wxS("-12.5"));
    EXPECT_FLOAT_EQ(SorvPirAnalysisParamsGet()->phaseDelayMs, -12.5f);
    for (const char* bad : {"1.5x", "1-2", "6000"}) {
        Edit(sorv_id::kPhaseDelay)->SetValue(wxString::FromUTF8(bad));
        EXPECT_FLOAT_EQ(SorvPirAnalysisParamsGet()->phaseDelayMs, -12.5f) << bad;
    }
    EXPECT_EQ(testgui::RecordedBoxes().size(), 3u);
    Edit(sorv_id::kPhaseDelay)->SetValue(wxS("-"));  // the start of a number: no message yet
    EXPECT_EQ(testgui::RecordedBoxes().size(), 3u);

    frame->SwitchMode(kModeFr2);
    testgui::RecordedBoxes().clear();
    SorvTfSetupGet()->delayMs = 2.0;
    Edit(sorv_id::kFrDelay)->SetValue(wxS("1.5x"));
    EXPECT_EQ(SorvTfSetupGet()->delayMs, 2.0);
    Edit(sorv_id::kFrDelay)->SetValue(wxS("1-2"));
    EXPECT_EQ(SorvTfSetupGet()->delayMs, 2.0);
    ASSERT_EQ(testgui::RecordedBoxes().size(), 2u);
    EXPECT_EQ(testgui::RecordedBoxes()[0].text, "Please enter valid floating point number");
    Edit(sorv_id::kFrDelay)->SetValue(wxS("3.25"));
    EXPECT_EQ(SorvTfSetupGet()->delayMs, 3.25);
    frame->SetDelayMs(7.5);
    EXPECT_EQ(Edit(sorv_id::kFrDelay)->GetValue().utf8_string(), "7.500");
    // The single-channel mode has no delay.
    frame->SwitchMode(kModeFr1);
    EXPECT_FALSE(Edit(sorv_id::kFrDelay)->IsEnabled());
}

TEST_F(FrameTest, ViewNavigatesByKeysAndBarControls) {
    FillDocument(48000);
    CPirView* v = frame->PirView();
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->Canvas(), nullptr);
    testgui::Pump(50);
    testgui::KeyDown(v->Canvas(), WXK_HOME);
    EXPECT_EQ(v->nav.cursor, 300);
    testgui::KeyDown(v->Canvas(), WXK_INSERT, wxMOD_CONTROL);
    EXPECT_EQ(v->nav.marker, 300);
    testgui::KeyDown(v->Canvas(), WXK_PAGEUP);
    EXPECT_EQ(v->nav.pixelsPerSample, 2);
    Press(kIdZoomMin);
    EXPECT_EQ(v->nav.pixelsPerSample, 1);
    EXPECT_GT(v->nav.samplesPerPixel, 1);
    Press(kIdGainMax);
    EXPECT_EQ(v->nav.gain, 1);
    Press(sorv_id::kCursorMax);
    EXPECT_EQ(v->nav.cursor, v->nav.peakIndex);
    // A click in the plot puts the cursor there.
    const wxRect plot = v->plotRect;
    testgui::Click(v->Canvas(), wxPoint(plot.GetLeft() + 10, plot.GetTop() + 20));
    testgui::Pump(20);
    EXPECT_EQ(v->nav.cursor, v->nav.SampleAtColumn(10));
    testgui::SavePng(testgui::CaptureClient(frame), "main_frame_ir");
}

TEST_F(FrameTest, ViewCommandsReachTheViewThroughTheFrame) {
    SorvGateInMetersSet(0);
    wxCommandEvent gate(wxEVT_MENU, CommandId(kIdGateTime));
    frame->GetEventHandler()->ProcessEvent(gate);
    EXPECT_EQ(SorvGateInMetersGet(), 1);
    EXPECT_TRUE(ItemChecked(kIdGateTime));
    wxCommandEvent bw(wxEVT_MENU, CommandId(kIdBwBackground));
    frame->GetEventHandler()->ProcessEvent(bw);
    EXPECT_EQ(SorvIsBWBkgColorGet(), 1);
    EXPECT_TRUE(ItemChecked(kIdBwBackground));
    frame->GetEventHandler()->ProcessEvent(bw);
    EXPECT_EQ(SorvIsBWBkgColorGet(), 0);
    SorvGateInMetersSet(0);
}

TEST_F(FrameTest, PlacementIsKept) {
    frame->SetSize(wxRect(40, 30, 700, 500));
    testgui::Pump(50);
    const wxRect before = frame->GetRect();
    frame->SavePlacement("Settings");
    std::int32_t r[4] = {};
    ASSERT_TRUE(profile->GetBinary("Settings", "MainFrmPos", r, sizeof r));
    EXPECT_EQ(r[2] - r[0], before.width);
    EXPECT_EQ(r[3] - r[1], before.height);
    frame->SetSize(wxRect(0, 0, 500, 400));
    frame->LoadPlacement("Settings");
    testgui::Pump(50);
    EXPECT_EQ(frame->GetSize(), before.GetSize());
}

TEST_F(FrameTest, SaveAsPirSavesTheDocumentInTheImpulseResponseMode) {
    FillDocument(1000);
    const fs::path path = dir.Path() / "saved.pir";
    SetFileChooser([&](const FileChoice& c, wxWindow*) -> std::optional<fs::path> {
        EXPECT_TRUE(c.save);
        EXPECT_EQ(c.proposedName, "Untitled.pir");
        return path;
    });
    wxCommandEvent e(wxEVT_MENU, CommandId(sorv_id::kSaveAsPir));
    frame->GetEventHandler()->ProcessEvent(e);
    ASSERT_TRUE(fs::exists(path));
    PirFileContent read;
    EXPECT_EQ(PirReadFile(path, PirReadPurpose::kOpen, PirParams{}, read), "");
    EXPECT_EQ(read.params.sampleCount, 1000);
    EXPECT_EQ(read.samples[400], Doc().impulseResponse[400]);
    frame->UpdateTitle();
    EXPECT_EQ(frame->GetTitle().utf8_string(), "saved.pir - Sorv");
    // Disabled in the frequency-response modes.
    frame->SwitchMode(kModeFr1);
    EXPECT_FALSE(ItemEnabled(sorv_id::kSaveAsPir));
    SetFileChooser({});
}

TEST_F(FrameTest, ViewEditCommandsAndAnalysisParametersFromTheFrame) {
    FillDocument(4000);
    CPirView* view = frame->PirView();
    ASSERT_NE(view, nullptr);
    auto menu = [&](int command) {
        wxCommandEvent e(wxEVT_MENU, CommandId(command));
        frame->GetEventHandler()->ProcessEvent(e);
    };
    view->nav.cursor = 500;
    menu(sorv_id::kSetMarker);
    EXPECT_EQ(view->nav.marker, 500);
    menu(sorv_id::kDeleteMarker);
    EXPECT_EQ(view->nav.marker, -1);
    view->nav.cursor = 600;
    Press(sorv_id::kSetButton);
    EXPECT_EQ(view->nav.marker, 600);
    Press(sorv_id::kDelButton);
    EXPECT_EQ(view->nav.marker, -1);
    const float s = Doc().impulseResponse[400];
    Press(sorv_id::kInvertButton);
    EXPECT_EQ(Doc().impulseResponse[400], -s);
    menu(sorv_id::kInvert);
    EXPECT_EQ(Doc().impulseResponse[400], s);

    // Setup > Analysis parameters, then the IR bar shows the new FFT length.
    const PirAnalysisParams before = *SorvPirAnalysisParamsGet();
    testgui::OnNextModal([](wxDialog& d) {
        dynamic_cast<wxChoice*>(d.FindWindow(1074))->SetSelection(4);  // 16384
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        d.GetEventHandler()->ProcessEvent(ok);
    });
    menu(sorv_id::kAnalysisParameters);
    EXPECT_EQ(SorvPirAnalysisParamsGet()->fftLength, 16384);
    auto* fft = dynamic_cast<wxChoice*>(frame->FindWindow(sorv_id::kIrFftSize));
    ASSERT_NE(fft, nullptr);
    EXPECT_EQ(fft->GetStringSelection(), wxS("16k"));
    *SorvPirAnalysisParamsGet() = before;
}

// Edit > Copy reaches another program: a PNG of the view's size, the picture
// the view renders for the copy.
TEST_F(FrameTest, EditCopyIsReadByAnotherProgramAsAPngOfTheView) {
    FillDocument(4000);
    CPirView* view = frame->PirView();
    ASSERT_NE(view, nullptr);
    auto copy = [&] {
        wxCommandEvent e(wxEVT_MENU, CommandId(sorv_id::kEditCopy));
        frame->GetEventHandler()->ProcessEvent(e);
    };
    EXPECT_TRUE(testgui::CopyAsShownIsPasted(copy, [&] { return view->RenderCopy("", 0, false); },
                                             view->Canvas()->GetClientSize()));
}

// Generator and setup items of this frame open their dialogs by the rules of each mode.
TEST_F(FrameTest, GeneratorAndSetupItemsOpenTheirDialogs) {
    theFrComp.useComp = 1;
    frame->SwitchMode(kModeFr2);  // the real-time modes' menu carries the generator
    testgui::Pump(20);
    for (int c : {sorv_id::kGeneratorConfigure, sorv_id::kGeneratorSaveWav, sorv_id::kFrCompensation,
                  sorv_id::kMeasurementSetup})
        EXPECT_TRUE(ItemEnabled(c)) << c << ": no device open";
    EXPECT_TRUE(ItemChecked(sorv_id::kFrCompensation));
    theFrComp.useComp = 0;
    // The dual-channel mode opens the measurement setup with its dual-channel checks.
    bool dual = false;
    testgui::OnNextModal([&](wxDialog& d) {
        dual = d.GetTitle() == wxS("Frequency Response Measurement Setup") && d.FindWindow(1409)->IsEnabled();
        d.EndModal(wxID_CANCEL);
    });
    wxCommandEvent measurement(wxEVT_MENU, CommandId(sorv_id::kMeasurementSetup));
    frame->GetEventHandler()->ProcessEvent(measurement);
    EXPECT_TRUE(dual);
    // The spectrum analyser opens its own setup.
    frame->SwitchMode(kModeSpectrum);
    testgui::Pump(20);
    EXPECT_TRUE(ItemEnabled(sorv_id::kMeasurementSetup));
    std::string title;
    testgui::OnNextModal([&](wxDialog& d) {
        title = d.GetTitle().utf8_string();
        d.EndModal(wxID_CANCEL);
    });
    frame->GetEventHandler()->ProcessEvent(measurement);
    EXPECT_EQ(title, "Spectrum Analysis Setup");
    testgui::OnNextModal([&](wxDialog& d) {
        title = d.GetTitle().utf8_string();
        d.EndModal(wxID_CANCEL);
    });
    wxCommandEvent configure(wxEVT_MENU, CommandId(sorv_id::kGeneratorConfigure));
    frame->GetEventHandler()->ProcessEvent(configure);
    EXPECT_EQ(title, "Signal Generator Setup");
}

}  // namespace

// File > Print Direct through the toolkit's real printing, to a printer that
// does not exist, on a print server that does not exist (so no page can
// reach a printer of the machine; without a server the toolkit would wait
// for the printer list for ever): the box says the server does not answer. The user presses the toolbar's F2 while the print
// is under way and again after it: the switch destroys the view's windows.
TEST_F(FrameTest, PrintDirectToAMissingPrinterSaysSoAndTheModeSwitches) {
    const fs::path socket = dir.Path() / "no-print-server.sock";
    auto through = std::make_unique<testprint::PrintThroughServer>(socket);
    const wxPrintData before = DirectPrintData();
    DirectPrintData().SetPrinterName(wxS("sorv-test-no-such-printer"));
    // A real click on the tool, placed where the toolkit put it (looked up in
    // the toolkit the program loaded).
    auto pressF2 = [this] {
        using NthItem = void* (*)(void*, int);
        using Translate = int (*)(void*, void*, int, int, int*, int*);
        using Extent = int (*)(void*);
        const auto nth = reinterpret_cast<NthItem>(dlsym(RTLD_DEFAULT, "gtk_toolbar_get_nth_item"));
        const auto translate = reinterpret_cast<Translate>(dlsym(RTLD_DEFAULT, "gtk_widget_translate_coordinates"));
        const auto width = reinterpret_cast<Extent>(dlsym(RTLD_DEFAULT, "gtk_widget_get_allocated_width"));
        const auto height = reinterpret_cast<Extent>(dlsym(RTLD_DEFAULT, "gtk_widget_get_allocated_height"));
        ASSERT_TRUE(nth && translate && width && height);
        wxToolBar* bar = frame->GetToolBar();
        const int pos = bar->GetToolPos(CommandId(kModeFr2));
        ASSERT_GE(pos, 0);
        void* item = nth(bar->GTKGetToolbar(), pos);
        ASSERT_NE(item, nullptr);
        int x = 0, y = 0;
        ASSERT_TRUE(translate(item, bar->GTKGetToolbar(), 0, 0, &x, &y));
        testgui::RealClick(bar, wxPoint(x + width(item) / 2, y + height(item) / 2));
    };
    wxCommandEvent fr1(wxEVT_MENU, CommandId(kModeFr1));
    frame->GetEventHandler()->ProcessEvent(fr1);
    ASSERT_EQ(frame->Mode(), kModeFr1);
    testgui::Pump(50);
    bool pressed = false;
    wxTimer meanwhile;
    meanwhile.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        pressed = true;
        pressF2();
    });
    meanwhile.StartOnce(300);
    wxCommandEvent print(wxEVT_MENU, CommandId(sorv_id::kFilePrintDirect));
    frame->GetEventHandler()->ProcessEvent(print);
    EXPECT_TRUE(testgui::PumpUntil([&] { return pressed; }));
    pressF2();
    EXPECT_EQ(frame->Mode(), kModeFr2);
    DirectPrintData() = before;
    through.reset();
    ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
    EXPECT_EQ(testgui::RecordedBoxes()[0].text,
              "Could not print: the print server (" + socket.string() + ") does not answer.");
}

// Printing to a print server of the test's own, with the queues named (the
// first its default), from fresh printer settings (the toolkit's settings are
// shared by every copy: the program's come back untouched at the end), in
// Mode > Single channel - frequency response.
struct ServedPrintTest : FrameTest {
    void Serve(const std::vector<std::string>& queues, bool firstIsDefault = true, bool described = false) {
        before = ProgramPrintData();
        beforeDirect = DirectPrintData();
        ProgramPrintData() = wxPrintData();
        DirectPrintData() = wxPrintData();
        server = std::make_unique<testprint::PrintServer>(dir.Path() / "print-server", queues, firstIsDefault,
                                                          described);
        ASSERT_TRUE(server->Running()) << "no print server of the test's own (cupsd) could be started";
        through = std::make_unique<testprint::PrintThroughServer>(*server);
        Menu(kModeFr1);
        ASSERT_EQ(frame->Mode(), kModeFr1);
        testgui::Pump(50);
    }
    void TearDown() override {
        if (before) ProgramPrintData() = *before;
        if (beforeDirect) DirectPrintData() = *beforeDirect;
        through.reset();
        server.reset();
        FrameTest::TearDown();
    }
    void Menu(int command) {
        wxCommandEvent e(wxEVT_MENU, CommandId(command));
        frame->GetEventHandler()->ProcessEvent(e);
    }
    // What a toolkit dialog showed while a command ran.
    struct Answered {
        int shown = 0;       // how many times one showed
        std::string opened;  // page set-up: the paper it opened on; print dialog: the printer chosen
        bool landscape = false;  // page set-up: it opened on landscape
    };
    // File > Print Setup, answered in the toolkit's page set-up with real
    // keys once it has shown a while: its paper list (Alt+P) stepped from the
    // top (Home, Down...) to `paper` (the toolkit's name, "iso_a5"), its
    // orientations (Tab from there, then Down...) to landscape when asked,
    // then its Apply (Alt+A). With no paper, nothing is touched.
    Answered PageSetUp(const std::string& paper = {}, bool landscape = false) {
        using Get = void* (*)(void*);
        using Name = const char* (*)(void*);
        using Orientation = int (*)(void*);
        const auto setupOf = reinterpret_cast<Get>(dlsym(RTLD_DEFAULT, "gtk_page_setup_unix_dialog_get_page_setup"));
        const auto paperOf = reinterpret_cast<Get>(dlsym(RTLD_DEFAULT, "gtk_page_setup_get_paper_size"));
        const auto nameOf = reinterpret_cast<Name>(dlsym(RTLD_DEFAULT, "gtk_paper_size_get_name"));
        const auto orientationOf = reinterpret_cast<Orientation>(dlsym(RTLD_DEFAULT, "gtk_page_setup_get_orientation"));
        Answered answered;
        if (!setupOf || !paperOf || !nameOf || !orientationOf) {
            ADD_FAILURE() << "the toolkit's page set-up cannot be read";
            return answered;
        }
        constexpr int kLandscape = 1;  // GTK_PAGE_ORIENTATION_LANDSCAPE
        int looks = 0, steps = 0, turns = 0;
        void* shown = nullptr;
        wxTimer answer;
        answer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            void* d = testgui::ShownToolkitWindow("GtkPageSetupUnixDialog");
            if (d != shown) {
                shown = d;
                looks = 0;
                if (d) ++answered.shown;
            }
            if (!d || ++looks % 10 != 5) return;
            void* setup = setupOf(d);
            void* size = paperOf(setup);
            const std::string now = size && nameOf(size) ? nameOf(size) : "";
            if (looks == 5) {
                answered.opened = now;
                answered.landscape = orientationOf(setup) == kLandscape;
            }
            if (!paper.empty() && now != paper && steps <= 40) {
                testgui::RealKeyInto(d, "alt+p");
                testgui::RealKeyInto(d, steps++ ? "Down" : "Home");
            } else if (!paper.empty() && landscape && orientationOf(setup) != kLandscape && turns <= 8) {
                if (!turns++) {
                    testgui::RealKeyInto(d, "alt+p");
                    testgui::RealKeyInto(d, "Tab");
                } else {
                    testgui::RealKeyInto(d, "Down");
                }
            } else {
                testgui::RealKeyInto(d, "alt+a");
            }
        });
        answer.Start(50);
        Menu(sorv_id::kPrintSetup);
        return answered;
    }
    // File > Print..., its Print (Return) once a printer is chosen: how
    // many times the dialog showed and the printer it had chosen.
    Answered PrintThroughDialog() {
        Answered answered;
        answered.shown = PrintDialogAnswered({"Return"}, &answered.opened);
        return answered;
    }
    int AnswerPrintDialog(const std::function<void(void*, const std::string&, int)>& look);
    int PrintDialogAnswered(const std::vector<std::string>& keys, std::string* chosen = nullptr);
    int PrintDialogChoosing(const std::vector<std::string>& printers, const std::string& copies);
    // One box said `text`, and the server, still answering, took nothing.
    void ExpectOneBoxAndNothingSent(const std::string& text) {
        ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
        EXPECT_EQ(testgui::RecordedBoxes()[0].text, text);
        ASSERT_TRUE(server->Answers());
        EXPECT_EQ(server->Jobs(), std::vector<std::string>{});
        EXPECT_TRUE(server->Documents().empty());
    }
    std::unique_ptr<testprint::PrintServer> server;
    std::unique_ptr<testprint::PrintThroughServer> through;
    std::optional<wxPrintData> before, beforeDirect;
};

// The default queue refuses jobs (cupsreject, with its reason): File > Print
// Direct says so in one box, naming the printer and the reason, and no job
// reaches the server.
TEST_F(ServedPrintTest, PrintDirectToAQueueThatRefusesJobsSaysSoAndPrintsNothing) {
    ASSERT_NO_FATAL_FAILURE(Serve({"refusing", "taking"}));
    ASSERT_TRUE(server->Reject("refusing", "Paper store closed"));
    Menu(sorv_id::kFilePrintDirect);
    testgui::Pump(200);
    ExpectOneBoxAndNothingSent("Could not print: the printer \"refusing\" does not accept jobs (Paper store closed).");
}

// File > Print Setup, Apply with nothing changed ("Format for: Any Printer"),
// then File > Print...: the print dialog has the server's default printer
// chosen, as without Print Setup, and its Print (Return) makes one job there.
TEST_F(ServedPrintTest, PrintSetupKeepsThePrinterThePrintDialogChooses) {
    ASSERT_NO_FATAL_FAILURE(Serve({"office", "other"}));

    EXPECT_EQ(PageSetUp().shown, 1);
    const Answered print = PrintThroughDialog();
    EXPECT_EQ(print.shown, 1);
    EXPECT_EQ(print.opened, "office") << "the print dialog chose no printer";
    EXPECT_TRUE(testgui::RecordedBoxes().empty());
    EXPECT_EQ(server->Jobs("office").size(), 1u);
    EXPECT_EQ(server->Jobs().size(), 1u);
    const std::vector<std::string> documents = server->Documents();
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0].rfind("%PDF", 0), 0u);
}

// The page set up stays whatever printed last: File > Print Setup, A5
// landscape chosen in the toolkit's page set-up, Apply; File > Print Direct;
// File > Print..., Print; File > Print Setup again, which opens on A5
// landscape, and its Apply with nothing touched; Print Direct. The server
// gets three pages, each A5 (148 x 210 mm) as poppler's pdfinfo reads the
// documents, with the graph turned as pdftoppm draws them.
TEST_F(ServedPrintTest, PrintSetupKeepsThePageAfterAPrintThroughTheDialog) {
    ASSERT_NO_FATAL_FAILURE(Serve({"office"}));
    const auto printed = [this](std::size_t documents) {
        return testgui::PumpUntil([&] { return server->Documents().size() >= documents; }, 30000);
    };
    const Answered first = PageSetUp("iso_a5", true);
    ASSERT_EQ(first.shown, 1);
    Menu(sorv_id::kFilePrintDirect);
    EXPECT_TRUE(printed(1)) << "Print Direct sent nothing";
    EXPECT_EQ(PrintThroughDialog().shown, 1);
    EXPECT_TRUE(printed(2)) << "the print dialog's Print sent nothing";
    const Answered again = PageSetUp();
    EXPECT_EQ(again.shown, 1);
    EXPECT_EQ(again.opened, "iso_a5") << "Print Setup forgot the paper";
    EXPECT_TRUE(again.landscape) << "Print Setup forgot the orientation";
    Menu(sorv_id::kFilePrintDirect);
    EXPECT_TRUE(printed(3)) << "Print Direct sent nothing";
    EXPECT_TRUE(testgui::RecordedBoxes().empty());

    const std::vector<std::string> documents = server->Documents();
    ASSERT_EQ(documents.size(), 3u);
    // GTK prints a landscape page on the sheet upright, the picture turned.
    const double a5[] = {148 / 25.4 * 72, 210 / 25.4 * 72};
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const fs::path pdf = dir.Path() / ("page-" + std::to_string(i) + ".pdf");
        std::ofstream(pdf, std::ios::binary) << documents[i];
        const auto [width, height] = testprog::PdfPageSize(pdf);
        EXPECT_NEAR(width, a5[0], 1.0) << "document " << i;
        EXPECT_NEAR(height, a5[1], 1.0) << "document " << i;
        const auto [across, down] = testprog::PdfDarkExtent(pdf);
        EXPECT_GT(down, across) << "document " << i << ": the graph is not turned (portrait)";
    }
}

// File > Print..., its dialog answered by `look` every 50 ms while it shows:
// the dialog, the printer it has chosen ("" none yet) and how many looks that
// dialog has had (1 the first). The number of dialogs shown.
int ServedPrintTest::AnswerPrintDialog(const std::function<void(void*, const std::string&, int)>& look) {
    using Selected = void* (*)(void*);
    using Name = const char* (*)(void*);
    const auto selected = reinterpret_cast<Selected>(dlsym(RTLD_DEFAULT, "gtk_print_unix_dialog_get_selected_printer"));
    const auto name = reinterpret_cast<Name>(dlsym(RTLD_DEFAULT, "gtk_printer_get_name"));
    EXPECT_TRUE(selected && name);
    if (!selected || !name) return 0;
    int dialogs = 0, looks = 0;
    void* shown = nullptr;
    wxTimer answer;
    answer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        void* d = testgui::ShownToolkitPrintDialog();
        if (d != shown) {
            shown = d;
            looks = 0;
            if (d) ++dialogs;
        }
        if (!d) return;
        void* printer = selected(d);
        look(d, printer && name(printer) ? name(printer) : "", ++looks);
    });
    answer.Start(50);
    Menu(sorv_id::kFilePrint);
    answer.Stop();
    testgui::Pump(200);
    return dialogs;
}

// File > Print... answered with keys once the dialog has chosen a printer
// (its name in `chosen`): each of `keys` typed a few looks after the one
// before, the last again while the dialog stays; none chosen for 20 s, its
// Cancel (Escape). The number of dialogs shown.
int ServedPrintTest::PrintDialogAnswered(const std::vector<std::string>& keys, std::string* chosen) {
    std::size_t typed = 0;
    return AnswerPrintDialog([&](void* d, const std::string& printer, int looks) {
        if (looks == 1) typed = 0;
        if (!printer.empty() && chosen) *chosen = printer;
        if (looks % 10 != 5) return;
        if (printer.empty() && looks > 400) testgui::RealKeyInto(d, "Escape");
        else if (!printer.empty()) testgui::RealKeyInto(d, keys[std::min(typed++, keys.size() - 1)].c_str());
    });
}

// File > Print... answered with real keys: Tab into its printer list, then
// for each of `printers` in turn (the toolkit's names: "Print to File") Home
// and Down until it is chosen; then its Copies (Alt+S), all its text, the
// digits of `copies` and Print (Return). Not done in 20 s: its Cancel
// (Escape). The number of dialogs shown.
int ServedPrintTest::PrintDialogChoosing(const std::vector<std::string>& printers, const std::string& copies) {
    int steps = 0;
    std::size_t target = 0;
    return AnswerPrintDialog([&](void* d, const std::string& now, int looks) {
        if (looks == 1) steps = 0, target = 0;
        if (looks % 4 != 2) return;
        if (looks > 400) {
            testgui::RealKeyInto(d, "Escape");
        } else if (target < printers.size()) {
            if (steps > 0 && now == printers[target]) {
                ++target;
                steps = 0;
            } else if (steps <= 20) {
                if (looks == 2) testgui::RealKeyInto(d, "Tab");
                testgui::RealKeyInto(d, steps++ ? "Down" : "Home");
            }
        } else {
            for (const char* key : {"alt+s", "ctrl+a"}) testgui::RealKeyInto(d, key);
            for (const char digit : copies) testgui::RealKeyInto(d, std::string(1, digit).c_str());
            testgui::RealKeyInto(d, "Return");
        }
    });
}

// File > Print Direct never writes a file: it prints on the printer, and
// with the copies, of the last print to a printer (at first the server's
// default printer, one copy), and a print to a file changes neither. File >
// Print... to "Print to File" with 3 copies, after choosing the second
// printer, writes the file; Print Direct then makes one job on the default
// printer with 1 copy and no file. Print... to the second printer with 2
// copies; Print Direct: there, 2 copies. Another print to a file, with 4
// copies; Print Direct: still the second printer, 2 copies. Each job's queue
// and copies read from the server's spool, its copies counted as the job's
// copies times its document's pages.
TEST_F(ServedPrintTest, PrintDirectPrintsAsTheLastPrintToAPrinterNeverToAFile) {
    ASSERT_NO_FATAL_FAILURE(Serve({"office", "other"}));
    const fs::path folder = dir.Path() / "saved";
    fs::create_directories(folder);
    NoteFileDialogChoice(folder / "measured.pir");
    const fs::path file = folder / "output.pdf";
    const auto folderHolds = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        return names;
    };
    const auto pages = [&](const std::string& document) {
        const fs::path pdf = dir.Path() / "job.pdf";
        std::ofstream(pdf, std::ios::binary) << document;
        return testprog::PdfPages(pdf);
    };
    // The server's jobs once `count` are there (and a while more, for any
    // job too many): each its queue and copies.
    const auto jobs = [&](std::size_t count) {
        testgui::PumpUntil([&] { return server->TakenJobs().size() >= count; }, 30000);
        testgui::Pump(500);
        std::vector<std::pair<std::string, int>> taken;
        for (const auto& job : server->TakenJobs()) taken.emplace_back(job.queue, job.copies * pages(job.document));
        return taken;
    };
    using Jobs = std::vector<std::pair<std::string, int>>;
    const auto toFile = [&](const std::string& copies) {
        EXPECT_EQ(PrintDialogChoosing({"other", "Print to File"}, copies), 1);
        EXPECT_EQ(testprog::PdfPages(file), std::stoi(copies)) << "the print to a file";
        fs::remove(file);
    };

    toFile("3");
    Menu(sorv_id::kFilePrintDirect);
    EXPECT_EQ(jobs(1), (Jobs{{"office", 1}})) << "Print Direct after a print to a file";
    EXPECT_EQ(folderHolds(), std::vector<std::string>{}) << "Print Direct wrote a file";

    EXPECT_EQ(PrintDialogChoosing({"other"}, "2"), 1);
    EXPECT_EQ(jobs(2), (Jobs{{"office", 1}, {"other", 2}})) << "the print dialog's print to the second printer";
    Menu(sorv_id::kFilePrintDirect);
    EXPECT_EQ(jobs(3), (Jobs{{"office", 1}, {"other", 2}, {"other", 2}})) << "Print Direct after it";

    toFile("4");
    Menu(sorv_id::kFilePrintDirect);
    EXPECT_EQ(jobs(4), (Jobs{{"office", 1}, {"other", 2}, {"other", 2}, {"other", 2}}))
        << "Print Direct after another print to a file";
    EXPECT_EQ(folderHolds(), std::vector<std::string>{}) << "Print Direct wrote a file";
    EXPECT_TRUE(testgui::RecordedBoxes().empty());
}

// File > Print... with a choice of its Job tab, then its Print (Alt+P): the
// server holds that job. File > Print Direct then prints at once: its job is
// printed (sent on to the queue's device) while the dialog's stays held.
// The Job tab is reached from the page range's All Pages (Alt+A) by
// Ctrl+Page Down, past Page Setup; its choices: "On hold" (Alt+H), and
// "At:" (Alt+T) with a time two hours ahead typed into its box, which takes
// the keyboard's focus.
TEST_F(ServedPrintTest, PrintDirectPrintsAtOnceAfterADialogPrintHeldOrTimed) {
    ASSERT_NO_FATAL_FAILURE(Serve({"office"}, true, true));
    // The server's jobs of a kind, by their names ("office-1").
    const auto jobs = [&](const std::string& which) {
        std::set<std::string> names;
        for (const std::string& line : server->Jobs({}, which)) names.insert(line.substr(0, line.find(' ')));
        return names;
    };
    // The job that came after `known`, once one has ("" none within 30 s).
    const auto next = [&](const std::set<std::string>& known) {
        std::string job;
        testgui::PumpUntil([&] {
            for (const std::string& name : jobs("all"))
                if (!known.count(name)) job = name;
            return !job.empty();
        }, 30000);
        return job;
    };
    const std::time_t later = std::time(nullptr) + 2 * 3600;
    std::tm local{};
    localtime_r(&later, &local);
    char time[6] = "";
    std::strftime(time, sizeof time, "%H:%M", &local);
    std::vector<std::string> at = {"alt+t", "ctrl+a"};  // the box takes the keyboard's focus
    for (const char c : std::string(time)) at.push_back(c == ':' ? "shift+colon" : std::string(1, c));
    struct Choice {
        const char* name;
        std::vector<std::string> keys;
    };
    for (const Choice& choice : {Choice{"On hold", {"alt+h"}}, Choice{"At", at}}) {
        SCOPED_TRACE(choice.name);
        std::vector<std::string> keys = {"alt+a", "ctrl+Page_Down", "ctrl+Page_Down"};
        keys.insert(keys.end(), choice.keys.begin(), choice.keys.end());
        keys.push_back("alt+p");
        std::set<std::string> known = jobs("all");
        EXPECT_EQ(PrintDialogAnswered(keys), 1);
        const std::string held = next(known);
        ASSERT_FALSE(held.empty()) << "the print dialog's Print sent nothing";
        known.insert(held);
        Menu(sorv_id::kFilePrintDirect);
        const std::string direct = next(known);
        ASSERT_FALSE(direct.empty()) << "Print Direct sent nothing";
        EXPECT_TRUE(testgui::PumpUntil([&] { return jobs("completed").count(direct) > 0; }, 30000))
            << "Print Direct's job was not printed";
        EXPECT_EQ(jobs("not-completed").count(held), 1u) << "the dialog's job was not held";
    }
    EXPECT_TRUE(testgui::RecordedBoxes().empty());
}

// "Pages:" ticked (Alt+E) with its box left empty, or naming a page the
// one-page graph does not have, then Print (Alt+P): one box says so, and no
// job reaches the server.
TEST_F(ServedPrintTest, PrintDialogsPagesWithNoPageOfTheGraphSaysSoAndPrintsNothing) {
    ASSERT_NO_FATAL_FAILURE(Serve({"office"}));
    for (const std::vector<std::string>& keys : {std::vector<std::string>{"alt+e", "alt+p"},
                                                 std::vector<std::string>{"alt+e", "5", "alt+p"}}) {
        SCOPED_TRACE(keys.size() == 2 ? "no page" : "page 5");
        testgui::RecordedBoxes().clear();
        EXPECT_EQ(PrintDialogAnswered(keys), 1);
        ExpectOneBoxAndNothingSent("Could not print: \"Pages:\" in the print dialog names no page to print (there is 1 page).");
    }
}

// The print dialog's Preview (Alt+V): the program's own preview shows, with
// nothing said, no job, and no preview file of the toolkit's left in the
// temporary folder (this machine has no PDF viewer for it).
TEST_F(ServedPrintTest, PrintDialogsPreviewShowsTheProgramsPreviewAndLeavesNoFile) {
    ASSERT_NO_FATAL_FAILURE(Serve({"office"}));
    using TmpDir = const char* (*)();
    const auto tmpDir = reinterpret_cast<TmpDir>(dlsym(RTLD_DEFAULT, "g_get_tmp_dir"));
    ASSERT_TRUE(tmpDir);
    auto pdfs = [&] {
        std::vector<fs::path> found;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(tmpDir(), ec))
            if (e.path().extension() == ".pdf") found.push_back(e.path());
        std::sort(found.begin(), found.end());
        return found;
    };
    const std::vector<fs::path> before = pdfs();
    EXPECT_EQ(PrintDialogAnswered({"alt+v"}), 1);
    wxPreviewFrame* preview = nullptr;
    testgui::PumpUntil([&] {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* f = dynamic_cast<wxPreviewFrame*>(w); f && f->IsShown()) preview = f;
        return preview != nullptr;
    }, 5000);
    EXPECT_NE(preview, nullptr) << "the program's preview did not show";
    testgui::Pump(1000);
    EXPECT_EQ(pdfs(), before);
    EXPECT_TRUE(testgui::RecordedBoxes().empty());
    EXPECT_EQ(server->Jobs(), std::vector<std::string>{});
    if (preview) {
        preview->Destroy();
        testgui::Pump(100);
    }
}

// No printer chosen in this run and a print server with no default printer:
// File > Print Direct says to choose one and prints on none of its printers.
TEST_F(ServedPrintTest, PrintDirectWithNoDefaultPrinterSaysSoAndPrintsNothing) {
    ASSERT_NO_FATAL_FAILURE(Serve({"office", "other"}, false));
    Menu(sorv_id::kFilePrintDirect);
    testgui::Pump(200);
    ExpectOneBoxAndNothingSent(
        "Could not print: no printer is chosen and the print server has no default printer. Choose one in File > "
        "Print....");
}

// The print server stops after a print went well: the next File > Print
// Direct, and File > Print... with its Print, say that it does not answer.
TEST_F(ServedPrintTest, PrintAfterTheServerStoppedSaysItDoesNotAnswer) {
    ASSERT_NO_FATAL_FAILURE(Serve({"office"}));
    Menu(sorv_id::kFilePrintDirect);
    testgui::Pump(200);
    EXPECT_TRUE(testgui::RecordedBoxes().empty());
    EXPECT_EQ(server->Jobs("office").size(), 1u);
    const std::string silent = "Could not print: the print server (" + server->Socket().string() + ") does not answer.";
    server->Stop();
    Menu(sorv_id::kFilePrintDirect);
    testgui::Pump(200);
    ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
    EXPECT_EQ(testgui::RecordedBoxes()[0].text, silent);
}

// Page set-up sets the page, not the printer: whatever printer its "Format
// for" names, the printer the program prints with stays.
TEST_F(FrameTest, PrintSetupKeepsTheProgramsPrinter) {
    const wxPrintData before = ProgramPrintData();
    ProgramPrintData() = wxPrintData();
    ProgramPrintData().SetPrinterName(wxS("office"));
    SetPrintSetupRunner([](wxPrintData& data, wxWindow*) {
        data.SetPrinterName(wxS("other"));
        data.SetOrientation(wxLANDSCAPE);
        return true;
    });
    wxCommandEvent setup(wxEVT_MENU, CommandId(sorv_id::kPrintSetup));
    frame->GetEventHandler()->ProcessEvent(setup);
    SetPrintSetupRunner({});
    EXPECT_EQ(ProgramPrintData().GetPrinterName(), wxS("office"));
    EXPECT_EQ(ProgramPrintData().GetOrientation(), wxLANDSCAPE);
    ProgramPrintData() = before;
}

namespace {

// The file dialogs of a run start in the user's home folder, then in the
// folder of the file last opened or saved through any of them; printing to a
// file proposes its file there too.
TEST_F(FrameTest, FileDialogsStartWhereTheLastFileWasSaved) {
    const char* oldHome = std::getenv("HOME");
    const std::string keptHome = oldHome ? oldHome : "";
    const fs::path home = dir.Path() / "home", saved = dir.Path() / "measured";
    fs::create_directories(home);
    fs::create_directories(saved);
    setenv("HOME", home.c_str(), 1);
    FillDocument(4800);
    std::vector<fs::path> folders;
    std::optional<fs::path> answer;
    SetFileChooser([&](const FileChoice& c, wxWindow*) {
        folders.push_back(FileDialogFolder(c));
        return answer;
    });
    auto command = [this](int id) {
        wxCommandEvent e(wxEVT_MENU, id);
        frame->GetEventHandler()->ProcessEvent(e);
    };
    command(wxID_OPEN);  // cancelled
    answer = saved / "first.pir";
    command(CommandId(sorv_id::kFileSaveAs));
    EXPECT_TRUE(fs::exists(saved / "first.pir"));
    answer.reset();
    command(CommandId(sorv_id::kLoadAndSum));
    command(wxID_OPEN);
    EXPECT_EQ(folders, (std::vector<fs::path>{home, home, saved, saved}));
    std::optional<fs::path> printFile;
    frame->SwitchMode(kModeFr1);
    SetPrintRunner([&](wxWindow*, wxPrintout&, bool) { printFile = plat::PrintFileOf(ProgramPrintData()); });
    command(CommandId(sorv_id::kFilePrint));
    SetPrintRunner({});
    EXPECT_EQ(printFile, saved / "output.pdf");
    SetFileChooser({});
    if (oldHome) setenv("HOME", keptHome.c_str(), 1);
    else unsetenv("HOME");
}

}  // namespace
