// The Thiele-Small dialogs from the Analyze menu over curves of the driver
// model: Calculate TSP shows the parameters, Copy to Clipboard copies them,
// Export in .CSV file writes tsp.csv in the chosen decimal format, OK stores
// the inputs; without an overlay the third input is disabled and the text
// asks for one; refusals keep the dialog and its text.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/textctrl.h>

#include "res/tumo/tumo_ids.h"
#include "shell/ui/command_ids.h"
#include "tests/room/room_gui_support.h"
#include "tests/tumo/driver_model.h"
#include "tests/tumo/tumo_frame_fixture.h"
#include "tumo/tumo_tsp_dlg.h"

using namespace tumo_id;

namespace {

using TumoFrame = tumotest::TumoFrame;

// Drives the two estimation dialogs as a user would, through the menu and their buttons. Each test
// puts model curves into the document and registers a handler for the next modal dialog before it
// calls Menu, because that handler does its work while the dialog is open. The handler copies
// texts and states into locals, which are checked once Menu has returned. The control lookup gives
// null for a wrong id, and the text helper needs one that exists.
wxTextCtrl* Edit(wxWindow& w, int id) { return dynamic_cast<wxTextCtrl*>(w.FindWindow(id)); }
std::string Text(wxWindow& w, int id) { return Edit(w, id)->GetValue().utf8_string(); }

TEST_F(TumoFrame, ClosedBoxCalculatesCopiesExportsAndStoresItsInputs) {
    ASSERT_TRUE(Start());
    Doc().model.curve = tumotest::ModelCurve(tumotest::Driver{});
    Doc().model.overlay = tumotest::ModelCurve(tumotest::InBox(0.020), 60);
    TumoSetDecimalSep(',');
    EXPECT_TRUE(Enabled(CommandId(kTspClosedBox)));
    chosen = dir.Path() / "driver.csv";
    std::string summary, result, copied;
    bool thirdEnabled = false;
    testgui::OnNextModal([&](wxDialog& d) {
        auto& dlg = dynamic_cast<CDlgEstTspBox&>(d);
        // Read before Calculate is pressed, because the result replaces the summary in the same
        // text field.
        summary = Text(dlg, CDlgEstTsp::kText);
        thirdEnabled = Edit(dlg, CDlgEstTsp::kVolume)->IsEnabled();
        Edit(dlg, CDlgEstTsp::kRe)->SetValue(wxS("6"));
        // Has to match the 0.020 cubic metres the overlay was modelled with, as Vas is worked out
        // from this volume.
        Edit(dlg, CDlgEstTsp::kVolume)->SetValue(wxS("20"));
        testgui::Press(dlg, CDlgEstTsp::kCalculate);
        result = Text(dlg, CDlgEstTsp::kText);
        testgui::Press(dlg, CDlgEstTsp::kCopy);
        copied = roomtest::ClipboardText();
        testgui::Press(dlg, CDlgEstTsp::kExportCsv);
        testgui::Press(dlg, wxID_OK);
    });
    Menu(CommandId(kTspClosedBox));
    // A search from position 0 that must return 0 is a starts-with test. The peak is Re (1 + Qms /
    // Qes) = 6 (1 + 4 / 0.5) = 54 ohm.
    EXPECT_EQ(summary.rfind("Impedance data:\r\nZ1max =  54.00 ohm\r\nFso1 = 50.0 Hz\r\n", 0), 0u) << summary;
    // With Vas at 40 liters and a box of 20, the resonance rises by sqrt(1 + 40 / 20) = 1.732,
    // from 50 to 86.6 Hz. The shift is taken from the higher one: 36.6 / 86.6 = 42.3 %. Both Q
    // values rise by the same factor, so the peak stays at 54 ohm.
    EXPECT_NE(summary.find("Overly data:\r\nZ2max =  54.00 ohm\r\nFso2 = 86.6 Hz\r\n"), std::string::npos) << summary;
    EXPECT_NE(summary.find("Frequency shift = 42.3 %"), std::string::npos) << summary;
    EXPECT_TRUE(thirdEnabled);
    EXPECT_EQ(result.rfind("Fs  = 50.00 Hz\r\nRe  = 6.00 ohms[dc]\r\nQt  = 0.44\r\n", 0), 0u) << result;
    EXPECT_NE(result.find("Vas = 40.00 liters\r\n"), std::string::npos) << result;
    EXPECT_NE(result.find("Box volume = 20.00 liters\r\nDiameter= 15.00 cm\r\n"), std::string::npos) << result;
    EXPECT_EQ(copied, result);
    EXPECT_EQ(lastChoice.proposedName, "tsp.csv");
    EXPECT_EQ(lastChoice.defaultExt, "csv");
    EXPECT_TRUE(lastChoice.save);
    const std::string csv = testgui::ReadAll(*chosen);
    // With a decimal comma the fields are parted by semicolons, or 50,00 would read as two fields.
    // The text in the dialog keeps its decimal points.
    EXPECT_EQ(csv.rfind("Parameter; Value; Dim\r\nFs; 50,00; Hz\r\nRe; 6,00; ohms[dc]\r\n", 0), 0u) << csv;
    // The blank after the dash belongs to the closed-box Qms row; the added-mass table has none
    // there.
    EXPECT_NE(csv.find("\r\nQms; 4,00; - \r\nMms; 11,11; grams\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\r\nVas; 40,00; liters\r\n"), std::string::npos) << csv;
    EXPECT_TRUE(testgui::RecordedBoxes().empty()) << LastBox();
    const TumoTspSetup& setup = *TumoTspSetupGet();
    EXPECT_EQ(setup.TspResistor, 6.0f);
    EXPECT_EQ(setup.TspDiameter, 15.0f);
    EXPECT_EQ(setup.boxVolume, 20.0f);
    EXPECT_EQ(setup.TspMass, 10.0f);
}

TEST_F(TumoFrame, AddedMassWithoutAnOverlayGivesTheElectricalPartAndRefusesWhatItCannot) {
    ASSERT_TRUE(Start());
    Doc().model.curve = tumotest::ModelCurve(tumotest::Driver{});
    Doc().model.overlay.count = 0;
    // A copy, not a reference, so the comparison at the end is with the values from before the
    // dialog.
    const TumoTspSetup before = *TumoTspSetupGet();
    // The folder does not exist, so creating the file must fail. The first export never gets that
    // far, since nothing has been calculated yet.
    chosen = dir.Path() / "missing" / "tsp.csv";
    std::string summary, afterRefusal, result;
    // Both start at the opposite of what is expected, so a handler that never ran cannot pass.
    bool massEnabled = true, stayedOpen = false;
    std::vector<std::string> boxes;
    testgui::OnNextModal([&](wxDialog& d) {
        auto& dlg = dynamic_cast<CDlgEstTspMass&>(d);
        EXPECT_EQ(dlg.GetTitle(), wxS("Loudspeaker Parameters - Added Mass Method"));
        summary = Text(dlg, CDlgEstTsp::kText);
        massEnabled = Edit(dlg, CDlgEstTsp::kMass)->IsEnabled();
        testgui::Press(dlg, CDlgEstTsp::kExportCsv);
        boxes.push_back(LastBox());
        // Re above the curve's minimum: nothing computed, the summary stays.
        Edit(dlg, CDlgEstTsp::kRe)->SetValue(wxS("7"));
        testgui::Press(dlg, CDlgEstTsp::kCalculate);
        boxes.push_back(LastBox());
        afterRefusal = Text(dlg, CDlgEstTsp::kText);
        // Out of range: the range message, the dialog stays.
        Edit(dlg, CDlgEstTsp::kRe)->SetValue(wxS("0"));
        testgui::Press(dlg, wxID_OK);
        // Asked before Cancel is pressed, while the answer still tells whether OK closed the
        // dialog.
        stayedOpen = dlg.IsModal();
        // Taken right after the press, before a later message can take its place.
        boxes.push_back(LastBox());
        Edit(dlg, CDlgEstTsp::kRe)->SetValue(wxS("6"));
        testgui::Press(dlg, CDlgEstTsp::kCalculate);
        result = Text(dlg, CDlgEstTsp::kText);
        testgui::Press(dlg, CDlgEstTsp::kExportCsv);
        boxes.push_back(LastBox());
        testgui::Pump(50);
        testgui::SavePng(testgui::CaptureClient(&dlg), "tumo_tsp_added_mass");
        testgui::Press(dlg, wxID_CANCEL);
    });
    Menu(CommandId(kTspAddedMass));
    EXPECT_FALSE(massEnabled);
    EXPECT_TRUE(summary.find("Overly") == std::string::npos) << summary;
    // Stops here if the handler did not get through, since the lines below index all four entries.
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0], kTspNotCalculated);
    EXPECT_EQ(boxes[1], kTspReTooHigh);
    EXPECT_EQ(afterRefusal, summary);
    EXPECT_TRUE(stayedOpen);
    EXPECT_NE(boxes[2].find("0.01"), std::string::npos) << boxes[2];
    EXPECT_EQ(result.rfind("Thiele-Small parameters:\r\n\r\nFs  = 50.00 Hz\r\n", 0), 0u) << result;
    // Without an overlay the calculation ends after the electrical part, so the hint follows Qms
    // directly.
    EXPECT_NE(result.find("Qms = 4.00\r\n\r\nLoad overlay data,\r\nto calculate all parameters!\r\n"), std::string::npos)
        << result;
    EXPECT_EQ(boxes[3], "Cant create file");
    EXPECT_EQ(*TumoTspSetupGet(), before);  // Cancel stores nothing
}

}  // namespace
