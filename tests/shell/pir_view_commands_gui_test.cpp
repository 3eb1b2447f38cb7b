// The impulse-response view's edit commands, its copy bitmap and the analysis
// preparations it runs with the program's buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/textctrl.h>

#include "shell/core/expr_parser.h"
#include "shell/core/pir_analysis.h"
#include "shell/pir_dialogs.h"
#include "shell/pir_view.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/copy_options.h"
#include "shell/ui/graph_fonts.h"
#include "shell/ui/graph_style.h"
#include "shell/vam_doc.h"
#include "tests/support/gui_harness.h"

namespace {

// Calls a CPirView's command handlers, copy renderer and analysis preparations directly on a
// CVamDoc, then checks samples, navigation state, parameter records and message texts. Each test
// begins with Fill, which writes a record into the document and makes the view load it; cursor and
// marker are set by hand afterwards. Dialogs are answered by a callback queued before the command
// runs, and message boxes are recorded for Boxes to collect. Parameter records, buffers and the
// scale expression belong to the whole program, so state left by one test can reach the next
// unless it is reset here.
struct ViewCommands : ::testing::Test {
    void SetUp() override {
        ASSERT_EQ(SorvBuffersAlloc(), 1);
        SorvGraphColorsSetDefaults();
        SorvIsBWBkgColorSet(0);
        SorvOnLoadCursorPosSet(0);
        testgui::RecordedBoxes().clear();
        *SorvPirAnalysisParamsGet() = PirAnalysisParams{};
        doc = std::make_unique<CVamDoc>();
        doc->OnNewDocument();
        view = std::make_unique<CPirView>();
        view->SetDocument(doc.get());
    }
    void TearDown() override {
        // An unmodified document lets its last view go without asking to save. That view takes the
        // document with it, so the pointer is then released rather than deleted a second time.
        doc->Modify(false);
        view.reset();
        (void)doc.release();
        // The expression outlives the dialog, and the scaling test leaves "-(1/2)" in it.
        SorvScaleExpression() = "1";
    }
    // Writes a sawtooth of period 97 running from -0.25 to 0.75. The unequal extremes make a sign
    // change visible, and since 97 does not divide 1000 a wrong rotation cannot match by chance. A
    // contentKind of 1 is an impulse response, 0 a time record.
    void Fill(int count, int contentKind = 1) {
        doc->params.sampleRate = 48000;
        doc->params.sampleRateKhz = 48.0f;
        doc->params.sampleCount = count;
        doc->params.contentKind = contentKind;
        for (int i = 0; i < count; ++i) doc->impulseResponse[std::size_t(i)] = float(i % 97) / 96.0f - 0.25f;
        view->LoadFromDocument();
        // Cleared last, so that a later IsModified can only come from the command under test.
        doc->Modify(false);
    }
    std::vector<float> Samples() const {
        return {doc->impulseResponse.begin(), doc->impulseResponse.begin() + doc->params.sampleCount};
    }
    // Reading empties the list, so each comparison covers just the boxes shown since the previous
    // call.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> t;
        for (auto& b : testgui::RecordedBoxes()) t.push_back(b.text);
        testgui::RecordedBoxes().clear();
        return t;
    }
    static void Run(CPirView& v, void (CPirView::*handler)(wxCommandEvent&)) {
        wxCommandEvent e;
        (v.*handler)(e);
    }
    std::unique_ptr<CVamDoc> doc;
    std::unique_ptr<CPirView> view;
};

TEST_F(ViewCommands, MarkersInvertAndRotate) {
    Fill(1000);
    view->nav.cursor = 100;
    Run(*view, &CPirView::OnSetMarker);
    EXPECT_EQ(view->nav.marker, 100);
    Run(*view, &CPirView::OnDeleteMarker);
    EXPECT_EQ(view->nav.marker, -1);

    const auto before = Samples();
    Run(*view, &CPirView::OnInvert);
    auto after = Samples();
    for (std::size_t i = 0; i < before.size(); ++i) ASSERT_EQ(after[i], -before[i]) << i;
    EXPECT_TRUE(doc->IsModified());
    Run(*view, &CPirView::OnInvert);
    // Changing the sign of a float is exact, so two inversions must restore every sample without a
    // tolerance.
    EXPECT_EQ(Samples(), before);

    view->nav.marker = 700;
    Run(*view, &CPirView::OnRotate);
    after = Samples();
    // The sample at the cursor moves to index 0 and the ones before it wrap to the end: index 0
    // takes old sample 100, index 950 takes old sample 50.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(after[std::size_t(i)], before[std::size_t((i + 100) % 1000)]) << i;
    // Cursor and marker keep their indices although the samples beneath them have moved.
    EXPECT_EQ(view->nav.cursor, 100);
    EXPECT_EQ(view->nav.marker, 700);
    // At sample 0 a rotation changes nothing.
    view->nav.cursor = 0;
    Run(*view, &CPirView::OnRotate);
    EXPECT_EQ(Samples(), after);
}

// Negating turns the range -0.25 to 0.75 into -0.75 to 0.25. The stored peak must follow the
// magnitude of the factor, since a peak that took its sign would turn the drawing scale negative.
TEST_F(ViewCommands, ScaleKeepsThePeakPositive) {
    Fill(2000);
    const float peak = view->nav.peak, norm = view->nav.peakNorm, factor = view->nav.ScaleFactor();
    const auto before = Samples();
    auto scale = [&](const char* text, bool ok) {
        // Queued before OnScale runs, because the handler does not return until its modal dialog
        // has closed.
        testgui::OnNextModal([text, ok](wxDialog& d) {
            auto& dlg = dynamic_cast<CScallingDlg&>(d);
            dlg.ExpressionCtrl()->SetValue(wxString::FromUTF8(text));
            if (ok) {
                // OK goes through the dialog's own button handling, which evaluates and keeps the
                // expression; Cancel just ends the dialog.
                wxCommandEvent e(wxEVT_BUTTON, wxID_OK);
                dlg.GetEventHandler()->ProcessEvent(e);
            } else {
                dlg.EndModal(wxID_CANCEL);
            }
        });
        Run(*view, &CPirView::OnScale);
    };
    scale("-1", true);
    auto after = Samples();
    for (std::size_t i = 0; i < before.size(); ++i) ASSERT_EQ(after[i], -before[i]);
    EXPECT_EQ(view->nav.peak, peak);  // the picture keeps its size
    EXPECT_EQ(view->nav.peakNorm, norm);
    EXPECT_EQ(view->nav.ScaleFactor(), factor);
    EXPECT_TRUE(doc->IsModified());

    scale("2*2", false);  // Cancel: nothing changes
    EXPECT_EQ(Samples(), after);
    // The cancelled "2*2" must not replace the last accepted expression.
    EXPECT_EQ(SorvScaleExpression(), "-1");
    // The steps accumulate: the samples are already negated, so a factor of -0.5 gives +0.5 times
    // the originals. It also shows that 1/2 is a real division, not an integer one giving 0.
    scale("-(1/2)", true);
    after = Samples();
    for (std::size_t i = 0; i < before.size(); ++i) ASSERT_EQ(after[i], before[i] * 0.5f);
    EXPECT_FLOAT_EQ(view->nav.peak, peak * 0.5f);
    EXPECT_FLOAT_EQ(view->nav.peakNorm, peak * 0.5f / 32767.0f);
}

TEST_F(ViewCommands, CopyBitmapGrowsByItsFooterLines) {
    Fill(4000);
    doc->SetFilename(wxS("/tmp/copy.pir"));
    view->clientRect = wxRect(0, 0, 640, 400);
    const wxFont font = theGraphFonts.SmallFont(wxRect(0, 0, 640, 400));
    // A memory DC needs a bitmap selected before it can measure text; one pixel is enough.
    wxBitmap probe(1, 1, 24);
    wxMemoryDC dc(probe);
    dc.SetFont(font);
    const int h = dc.GetTextExtent(wxS("12346")).y;
    dc.SelectObject(wxNullBitmap);

    const wxBitmap none = view->RenderCopy("", 0, false);
    EXPECT_EQ(none.GetWidth(), 640);
    EXPECT_EQ(none.GetHeight(), 400);
    // A caption or the added line alone costs one text height plus a margin of 4. With both, the
    // text height counts twice but the margin once: for h = 12 that is 416 and 428 pixels.
    EXPECT_EQ(view->RenderCopy("caption", 0, false).GetHeight(), 400 + h + 4);
    EXPECT_EQ(view->RenderCopy("", 0, true).GetHeight(), 400 + h + 4);
    const wxBitmap both = view->RenderCopy("Loudspeaker at 1 m", 0, true);
    EXPECT_EQ(both.GetHeight(), 400 + 2 * h + 4);
    testgui::SavePng(both, "pir_view_copy");
    EXPECT_EQ(view->clientRect, wxRect(0, 0, 640, 400));  // the screen's layout is kept

    wxRect preset;
    // Size index 0 follows the view's client rectangle; other indices take their size from this
    // table.
    GetGraphSizeRect(2, &preset);
    const wxBitmap sized = view->RenderCopy("", 2, false);
    EXPECT_EQ(sized.GetWidth(), preset.width);
    EXPECT_EQ(sized.GetHeight(), preset.height);
}

TEST_F(ViewCommands, AnalysisPreparationsUseTheProgramBuffers) {
    Fill(20000);
    view->nav.cursor = 300;
    view->nav.marker = -1;
    // A reference to the program's own record, so the later checks see what PrepareAnalysis wrote
    // into it.
    PirAnalysisParams& p = *SorvPirAnalysisParamsGet();
    p.fftLength = 4096;
    ASSERT_TRUE(view->PrepareAnalysis(32836));
    std::vector<float> want(4096);
    // The expected gate is computed on a copy, leaving the program's record as PrepareAnalysis
    // left it.
    PirAnalysisParams copy = p;
    std::string message;
    ASSERT_TRUE(PirGateSingle(doc->impulseResponse.data(), 20000, 300, -1, copy, want.data(), message, {}));
    EXPECT_TRUE(std::equal(want.begin(), want.end(), SorvSignalBufferHalf2Get()));

    ASSERT_TRUE(view->PrepareAnalysis(37785));
    EXPECT_EQ(p.dualGate, 1);
    // 200 ms at 48 kHz is 9600 samples; 8192 is too short, so the next power of two is taken.
    EXPECT_EQ(p.dualFftLength, 16384);  // gate 2 of 200 ms at 48 kHz

    // The distortion analysis wants a centred sweep response.
    EXPECT_FALSE(view->PrepareAnalysis(37803));
    EXPECT_EQ(Boxes().at(0).rfind("To use this command:", 0), 0u);

    // A time record: the dual gate is refused, the spectrum is the transient one
    // and its axis follows the command.
    Fill(20000, 0);
    view->nav.cursor = 0;
    EXPECT_FALSE(view->PrepareAnalysis(37785));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"To use this analysis, record or import impulse response file!"});
    // Starts from a value neither command sets, so the 2 below must have been written by the
    // command.
    SorvTranSpectrumViewParamsGet()->freqAxisType = 0;
    ASSERT_TRUE(view->PrepareAnalysis(32836));
    EXPECT_EQ(SorvTranSpectrumViewParamsGet()->freqAxisType, 2);
    ASSERT_TRUE(view->PrepareAnalysis(32822));
    EXPECT_EQ(SorvTranSpectrumViewParamsGet()->freqAxisType, 1);
    // From sample 15905 only 4095 samples remain, one fewer than the FFT length of 4096.
    view->nav.cursor = 20000 - 4095;
    EXPECT_FALSE(view->PrepareAnalysis(32822));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"FFT length exceeds number of samples"});

    // A long marker gate with the warning on: Cancel stops, nothing is asked twice.
    Fill(20000, 1);
    view->nav.cursor = 100;
    // The gate includes both ends: 9000 - 100 + 1 = 8901 samples, more than the FFT length of
    // 4096.
    view->nav.marker = 9000;
    testgui::SetBoxAnswer(wxCANCEL);
    EXPECT_FALSE(view->PrepareAnalysis(32822));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Gated length > FFT length!\nUse Gated length = FFT length?"});
    testgui::SetBoxAnswer(wxOK);
    EXPECT_TRUE(view->PrepareAnalysis(32822));
    // Accepting the question shortens the gate to the FFT length.
    EXPECT_EQ(p.gatedLength, 4096);
    Boxes();
}

TEST_F(ViewCommands, DecayHandOversUseTheDocumentsSamples) {
    Fill(10000, 0);
    view->nav.cursor = 2000;
    view->nav.marker = -1;
    CsdSetupChoice choice;
    choice.fftLenIndex = 4;  // 2048
    ASSERT_TRUE(view->PrepareCsd(choice));
    // The record points into the document's own storage, not at a copy, so it holds only as long
    // as that storage does.
    EXPECT_EQ(SorvCsdParamsGet()->firstSample, doc->impulseResponse.data() + 2000);
    // Without a marker the gate runs to the end of the record: 10000 - 2000 = 8000.
    EXPECT_EQ(SorvCsdParamsGet()->gatedLength, 8000);
    EXPECT_EQ(SorvCsdParamsGet()->sampleRate, 48000.0f);
    // Samples 2000 to 3022 inclusive make 1023, one short of half the FFT length of 2048.
    view->nav.marker = 2000 + 1022;
    EXPECT_FALSE(view->PrepareCsd(choice));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Gated time series length < fft_length/2!"});

    // The burst decay needs an impulse response.
    EXPECT_FALSE(view->PrepareBurst());
    EXPECT_EQ(Boxes(), std::vector<std::string>{"To use this analysis, record or import impulse response file!"});
    Fill(10000, 1);
    view->nav.cursor = 100;
    // Both ends count, so 100 to 355 is a gate of 256 samples.
    view->nav.marker = 355;
    ASSERT_TRUE(view->PrepareBurst());
    EXPECT_EQ(SorvBurstDecayParamsGet()->gatedLength, 256);
    EXPECT_EQ(SorvBurstDecayParamsGet()->markerGate, 1);
    EXPECT_EQ(SorvBurstDecayParamsGet()->firstSample, doc->impulseResponse.data() + 100);
}

TEST_F(ViewCommands, CopyGoesThroughTheCaptionDialogToTheClipboard) {
    Fill(4000);
    *SorvUserInpTextGet() = {};
    testgui::OnNextModal([](wxDialog& d) {
        auto& u = dynamic_cast<CUserInpStr&>(d);
        u.CaptionCtrl()->ChangeValue(wxS("front woofer"));
        u.SizeCtrl()->SetSelection(3);
        u.AddCtrl()->SetValue(true);
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        u.GetEventHandler()->ProcessEvent(ok);
    });
    Run(*view, &CPirView::OnEditCopy);
    wxRect preset;
    GetGraphSizeRect(3, &preset);
    ASSERT_TRUE(wxTheClipboard->Open());
    wxBitmapDataObject data;
    const bool got = wxTheClipboard->IsSupported(wxDF_BITMAP) && wxTheClipboard->GetData(data);
    wxTheClipboard->Close();
    // Asserted only after Close, since a failed assertion leaves the test at once and would
    // otherwise keep the clipboard open.
    ASSERT_TRUE(got);
    EXPECT_EQ(data.GetBitmap().GetWidth(), preset.width);
    // The caption and the added line go below the picture, so the height exceeds the preset while
    // the width matches it.
    EXPECT_GT(data.GetBitmap().GetHeight(), preset.height);
}

}  // namespace
