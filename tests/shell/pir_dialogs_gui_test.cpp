// The document dialogs: analysis parameters, file information and scaling.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "shell/core/expr_parser.h"
#include "shell/pir_dialogs.h"
#include "shell/vam_doc.h"
#include "tests/support/gui_harness.h"

namespace {

using testgui::Press;

// Hands back the texts of the message boxes recorded so far and empties the shared record, so each
// check sees only the boxes raised since the previous call. Comparing the whole vector checks the
// number of boxes as well as their text.
std::vector<std::string> Boxes() {
    std::vector<std::string> t;
    for (auto& b : testgui::RecordedBoxes()) t.push_back(b.text);
    testgui::RecordedBoxes().clear();
    return t;
}


// Finds a child control by id and casts it to the wanted class. A missing id and a control of
// another class both give null, and the streamed id tells which lookup failed.
template <class T>
T* Ctrl(wxDialog& d, int id) {
    auto* w = dynamic_cast<T*>(d.FindWindow(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
}

// Three dialogs run in turn on the same params, each starting from what the one before left there:
// unchanged after Cancel, equal to the defaults after Default and OK, then edited field by field.
TEST(PirAnalParDlg, DefaultOkCancelAndRanges) {
    // The record of boxes is shared between tests, so leftovers from an earlier one would show up
    // in the first Boxes() below.
    testgui::RecordedBoxes().clear();
    PirAnalysisParams params, defaults;
    // The FFT length and gate 2 differ from the defaults checked below (16384 against 4096, 250
    // against 200), so pressing Default visibly changes the controls.
    params.fftLength = 16384;
    params.gateWindow = 2;
    params.etcWindow = 3;
    params.spectrumWindow = 7;
    params.gateWarning = 0;
    params.gate1Ms = 10.5f;
    params.gate2Ms = 250.0f;
    params.phaseDelayMs = -1.25f;
    const PirAnalysisParams before = params;

    // Cancel after edits and Default: nothing changes.
    testgui::OnNextModal([](wxDialog& d) {
        // Pending events are handled first so that the dialog is drawn before its picture is
        // taken.
        testgui::Pump(100);
        testgui::SavePng(testgui::CaptureClient(&d), "analysis_parameters_dialog");
        EXPECT_EQ(Ctrl<wxChoice>(d, kIdAnalFftLength)->GetStringSelection(), wxS("16384"));
        EXPECT_EQ(Ctrl<wxChoice>(d, kIdAnalGateWindow)->GetStringSelection(), wxS("Hann 25.0%"));
        EXPECT_EQ(Ctrl<wxChoice>(d, kIdAnalEtcWindow)->GetStringSelection(), wxS("Causal"));
        EXPECT_EQ(Ctrl<wxChoice>(d, kIdAnalSpectrumWindow)->GetStringSelection(), wxS("Exponential"));
        EXPECT_FALSE(Ctrl<wxCheckBox>(d, kIdAnalGateWarning)->GetValue());
        EXPECT_EQ(Ctrl<wxTextCtrl>(d, kIdAnalGate1)->GetValue(), wxS("10.5"));
        EXPECT_EQ(Ctrl<wxTextCtrl>(d, kIdAnalPhaseDelay)->GetValue(), wxS("-1.25"));
        Press(d, kIdAnalDefault);
        EXPECT_EQ(Ctrl<wxChoice>(d, kIdAnalFftLength)->GetStringSelection(), wxS("4096"));
        EXPECT_EQ(Ctrl<wxTextCtrl>(d, kIdAnalGate2)->GetValue(), wxS("200"));
        // By now Default has changed the controls only. Ending the dialog here must leave params
        // equal to the copy taken before.
        d.EndModal(wxID_CANCEL);
    });
    {
        CPirAnalParDlg dlg(nullptr, &params, &defaults);
        EXPECT_EQ(dlg.ShowModal(), wxID_CANCEL);
    }
    EXPECT_EQ(params, before);

    // Default then OK stores the defaults copy.
    testgui::OnNextModal([](wxDialog& d) {
        Press(d, kIdAnalDefault);
        Press(d, wxID_OK);
    });
    {
        CPirAnalParDlg dlg(nullptr, &params, &defaults);
        EXPECT_EQ(dlg.ShowModal(), wxID_OK);
    }
    EXPECT_EQ(params, defaults);

    // Gate 1 of 4 ms is refused and the dialog stays open; 5 ms goes through.
    params.fftLength = 3000;  // not in the list: shown as 1024 and stored as such
    // A refused OK keeps the dialog modal, so one run goes through all three bad fields. Each is
    // corrected before the next is broken, which ties each message to one field: gate 1 at 4, gate
    // 2 at "x", then the phase delay at -5000.5, just outside its lower limit.
    testgui::OnNextModal([](wxDialog& d) {
        EXPECT_EQ(Ctrl<wxChoice>(d, kIdAnalFftLength)->GetStringSelection(), wxS("1024"));
        // ChangeValue sets the text without sending a text event, unlike SetValue, so the value is
        // first judged when OK is pressed.
        Ctrl<wxTextCtrl>(d, kIdAnalGate1)->ChangeValue(wxS("4"));
        Press(d, wxID_OK);
        EXPECT_TRUE(d.IsModal());
        EXPECT_EQ(Boxes(), std::vector<std::string>{"Please enter a number between 5 and 60."});
        Ctrl<wxTextCtrl>(d, kIdAnalGate1)->ChangeValue(wxS("5"));
        Ctrl<wxTextCtrl>(d, kIdAnalGate2)->ChangeValue(wxS("x"));
        Press(d, wxID_OK);
        EXPECT_EQ(Boxes(), std::vector<std::string>{"Please enter a number."});
        Ctrl<wxTextCtrl>(d, kIdAnalGate2)->ChangeValue(wxS("300"));
        Ctrl<wxTextCtrl>(d, kIdAnalPhaseDelay)->ChangeValue(wxS("-5000.5"));
        Press(d, wxID_OK);
        EXPECT_EQ(Boxes(), std::vector<std::string>{"Please enter a number between -5000 and 5000."});
        Ctrl<wxTextCtrl>(d, kIdAnalPhaseDelay)->ChangeValue(wxS("0.5"));
        // The choice's index itself is what gets stored: selection 4 comes back as spectrumWindow
        // 4.
        Ctrl<wxChoice>(d, kIdAnalSpectrumWindow)->SetSelection(4);
        Ctrl<wxCheckBox>(d, kIdAnalGateWarning)->SetValue(false);
        Press(d, wxID_OK);
    });
    {
        CPirAnalParDlg dlg(nullptr, &params, &defaults);
        EXPECT_EQ(dlg.ShowModal(), wxID_OK);
    }
    EXPECT_EQ(params.fftLength, 1024);
    // Exact comparison works here because 5, 300 and 0.5 have exact float values. 5 is also the
    // lower limit, which shows that the range includes its ends.
    EXPECT_EQ(params.gate1Ms, 5.0f);
    EXPECT_EQ(params.gate2Ms, 300.0f);
    EXPECT_EQ(params.phaseDelayMs, 0.5f);
    EXPECT_EQ(params.spectrumWindow, 4);
    EXPECT_EQ(params.gateWarning, 0);
    EXPECT_EQ(params.gatedLength, defaults.gatedLength);  // fields outside the dialog stay
}

TEST(PirInfo, TextsAndNote) {
    auto doc = std::make_unique<CVamDoc>();
    doc->OnNewDocument();
    doc->SetFilename(wxS("/tmp/room.pir"));
    doc->params.sampleRate = 48000;
    doc->params.sampleCount = 24000;
    doc->params.micUsed = 1;
    doc->params.micSensVPa = 0.0125f;
    doc->note = "old note";
    // Cleared after the setup, so that a later IsModified() tells only what a dialog did.
    doc->Modify(false);
    {
        // This dialog is never shown: its constructor alone must fill in the text and the note.
        CPirInfo dlg(nullptr, doc.get());
        // The length is 24000 / 48000 = 0.5 s, shown as 500.000 ms, and 0.0125 V/Pa is shown as
        // 12.5 mV/Pa.
        EXPECT_EQ(dlg.InfoText()->GetLabel().utf8_string(),
                  "File: /tmp/room.pir\n\n Samplerate: 48000 Hz\n Length in samples: 24000\n Length in ms: 500.000 ms\n"
                  " Input Device: Microphone\n Sensitivity: 12.5 mV/Pa");
        EXPECT_EQ(dlg.NoteCtrl()->GetValue(), wxS("old note"));
    }
    // With input 2 the sensitivity line goes away, although micSensVPa is still set. The new
    // length is 1000 / 44100 s, or 22.676 ms.
    doc->params.micUsed = 2;
    doc->params.sampleRate = 44100;
    doc->params.sampleCount = 1000;

    // OK without a change: the note and the modified flag stay.
    testgui::OnNextModal([](wxDialog& d) {
        auto& dlg = dynamic_cast<CPirInfo&>(d);
        testgui::Pump(100);
        testgui::SavePng(testgui::CaptureClient(&dlg), "file_info_dialog");
        EXPECT_EQ(dlg.InfoText()->GetLabel().utf8_string(),
                  "File: /tmp/room.pir\n\n Samplerate: 44100 Hz\n Length in samples: 1000\n Length in ms: 22.676 ms\n"
                  " Input Device: voltage probe");
        Press(d, wxID_OK);
    });
    {
        CPirInfo dlg(nullptr, doc.get());
        EXPECT_EQ(dlg.ShowModal(), wxID_OK);
    }
    EXPECT_FALSE(doc->IsModified());

    // A changed note, left with Escape: nothing stored.
    testgui::OnNextModal([](wxDialog& d) {
        auto& dlg = dynamic_cast<CPirInfo&>(d);
        dlg.NoteCtrl()->SetValue(wxS("first line\nsecond line"));
        // SetValue marks the control as unmodified, so the dirty mark has to come after it to look
        // like typing by the user.
        dlg.NoteCtrl()->MarkDirty();
        // Escape is sent as a char hook event straight to the dialog, which needs no keyboard
        // focus.
        wxKeyEvent esc(wxEVT_CHAR_HOOK);
        esc.m_keyCode = WXK_ESCAPE;
        dlg.GetEventHandler()->ProcessEvent(esc);
    });
    {
        CPirInfo dlg(nullptr, doc.get());
        EXPECT_EQ(dlg.ShowModal(), wxID_CANCEL);
    }
    EXPECT_EQ(doc->note, "old note");
    EXPECT_FALSE(doc->IsModified());

    // A changed note with OK: stored, the document modified.
    testgui::OnNextModal([](wxDialog& d) {
        auto& dlg = dynamic_cast<CPirInfo&>(d);
        dlg.NoteCtrl()->SetValue(wxS("first line\nsecond line"));
        dlg.NoteCtrl()->MarkDirty();
        Press(d, wxID_OK);
    });
    {
        CPirInfo dlg(nullptr, doc.get());
        EXPECT_EQ(dlg.ShowModal(), wxID_OK);
    }
    EXPECT_EQ(doc->note, "first line\nsecond line");
    EXPECT_TRUE(doc->IsModified());
}

// The accepted expression outlives each dialog in SorvScaleExpression(). It is set to "1" at the
// start and again at the end so that neither this test nor a later one depends on the order they
// run in.
TEST(ScallingDlg, KeepsTheLastAcceptedExpression) {
    testgui::RecordedBoxes().clear();
    SorvScaleExpression() = "1";
    // Shows one dialog and runs act inside it. The hook must be set before ShowModal, which
    // returns only once the dialog has ended; factor is then read while the dialog object still
    // exists.
    auto run = [](const std::function<void(CScallingDlg&)>& act, float* factor = nullptr) {
        testgui::OnNextModal([act](wxDialog& d) { act(dynamic_cast<CScallingDlg&>(d)); });
        CScallingDlg dlg(nullptr);
        const int r = dlg.ShowModal();
        if (factor) *factor = dlg.factor;
        return r;
    };
    float factor = 0.0f;
    EXPECT_EQ(run(
                  [](CScallingDlg& d) {
                      testgui::Pump(100);
                      testgui::SavePng(testgui::CaptureClient(&d), "scaling_dialog");
                      EXPECT_EQ(d.ExpressionCtrl()->GetValue(), wxS("1"));
                      // A division by zero, a value above the float maximum of about 3.4e38, a
                      // missing operand and an empty text all get the same message, and the
                      // rejected text stays in the field for correction.
                      for (const char* bad : {"5/0", "1e39", "2+", ""}) {
                          d.ExpressionCtrl()->SetValue(wxString::FromUTF8(bad));
                          Press(d, wxID_OK);
                          EXPECT_TRUE(d.IsModal()) << bad;
                          EXPECT_EQ(Boxes(), std::vector<std::string>{"Syntax error in expression!"}) << bad;
                          EXPECT_EQ(d.ExpressionCtrl()->GetValue(), wxString::FromUTF8(bad));
                      }
                      // The minus sign binds tighter than the power: (-2)^-2 = 1/4 = 0.25. The
                      // other order would give -0.25.
                      d.ExpressionCtrl()->SetValue(wxS("-2^-2"));
                      Press(d, wxID_OK);
                  },
                  &factor),
              wxID_OK);
    EXPECT_EQ(factor, 0.25f);
    // The text is kept as typed, not the number it gives.
    EXPECT_EQ(SorvScaleExpression(), "-2^-2");
    // Cancel keeps the last accepted text, which the next dialog shows.
    EXPECT_EQ(run([](CScallingDlg& d) {
                  EXPECT_EQ(d.ExpressionCtrl()->GetValue(), wxS("-2^-2"));
                  d.ExpressionCtrl()->SetValue(wxS("3"));
                  d.EndModal(wxID_CANCEL);
              }),
              wxID_CANCEL);
    // A third dialog is needed to show that the cancelled "3" was not kept.
    EXPECT_EQ(run([](CScallingDlg& d) {
                  EXPECT_EQ(d.ExpressionCtrl()->GetValue(), wxS("-2^-2"));
                  d.EndModal(wxID_CANCEL);
              }),
              wxID_CANCEL);
    SorvScaleExpression() = "1";
}

}  // namespace
