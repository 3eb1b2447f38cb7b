// Korvo as the program makes it, its measuring windows registered: every
// enabled item of the main window's menus and of each measuring window's File
// and Edit popups, clicked, does something a user sees: a window or a
// message, a file or print dialog, a changed document, check mark, menu or
// picture. Copy commands write the clipboard.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/menu.h>

#include "korvo/measure/korvo_measure_dlg.h"
#include "tests/korvo/measure/korvo_view_fixture.h"
#include "tests/support/dialog_hooks.h"
#include "tests/support/menu_walk.h"

using namespace korvo_id;
namespace fs = std::filesystem;

namespace {

// The measuring windows keep their menus behind the File and Edit buttons.
const bool kWalkSource = [] {
    testgui::AddMenuSource([](wxWindow& w) {
        testgui::WindowCommands c;
        if (auto* d = dynamic_cast<KorvoMeasureDlg*>(&w)) c.menus = {d->FileMenu(), d->EditMenu()};
        return c;
    });
    return true;
}();

struct KorvoEffectWalk : korvotest::KorvoViewFrame {
    // The overlays the document holds beside its curve.
    std::string Data() {
        std::string s = std::to_string(Doc().model.current.count) + ":";
        for (const KorvoData& o : Doc().model.overlays) s += std::to_string(o.count) + ",";
        return s;
    }
    testgui::EffectProbe Probe(testgui::DialogHooks& hooks) {
        return hooks.ProbeOf(*frame, [this]() -> wxDocument* { return frame->Doc(); },
                             [this]() -> wxWindow* { return view ? view->Canvas() : nullptr; },
                             [this] { return Data(); });
    }
};

TEST_F(KorvoEffectWalk, EveryEnabledCommandOfTheMainWindowHasAnEffect) {
    Load(1);
    const fs::path curve = dir.Path() / "flat72.hsw";
    testgui::DialogHooks hooks;
    testgui::EffectProbe probe = Probe(hooks);
    const auto asks = probe.before;
    probe.before = [&](int id) {
        asks(id);
        // The graph scrolled away from the curve, as a user leaves it, so
        // Fit has a top to set.
        view->model.top = view->FitTop() + 30.0f;
        view->Repaint();
        testgui::Pump(5);
    };
    // After New the curve is opened again, so the rest runs with one.
    probe.restore = [&] {
        if (!Doc().model.current.IsEmpty()) return false;
        manager->CreateDocument(wxString::FromUTF8(curve.string()), wxDOC_SILENT);
        testgui::Pump(5);
        return true;
    };
    // Run needs a sound card the walk does not have.
    EXPECT_EQ(testgui::IdleCommands(*frame, "Korvo", probe, {}, {wxID_EXIT}, {CommandId(kRecordRun)}),
              std::vector<std::string>{});
    testgui::SetBoxAnswer(wxOK);
}

// The walk reports an enabled item that does nothing, and counts a change of
// the document's overlays as an effect: two items planted in a menu of their
// own, one with an empty handler, one that sets the curve as an overlay.
TEST_F(KorvoEffectWalk, APlantedItemThatDoesNothingIsReported) {
    Load(0);
    const int idle = wxWindow::NewControlId(), overlay = wxWindow::NewControlId();
    auto* planted = new wxMenu;
    planted->Append(idle, wxS("Nothing"));
    planted->Append(overlay, wxS("Overlay"));
    frame->GetMenuBar()->Append(planted, wxS("Planted"));
    frame->Bind(wxEVT_MENU, [](wxCommandEvent&) {}, idle);
    frame->Bind(wxEVT_MENU, [this](wxCommandEvent&) { Doc().model.overlays.push_back(Doc().model.current); }, overlay);
    testgui::DialogHooks hooks;
    std::vector<int> others;
    for (const testgui::MenuCommand& c : testgui::EnabledCommands(*frame))
        if (c.id != idle && c.id != overlay) others.push_back(c.id);
    EXPECT_EQ(testgui::IdleCommands(*frame, "Korvo", Probe(hooks), {}, {}, others),
              std::vector<std::string>{"Korvo: Planted > Nothing (id " + std::to_string(idle) + ")"});
    EXPECT_EQ(Doc().model.overlays.size(), 1u);
}

TEST_F(KorvoEffectWalk, EveryEnabledCommandOfTheMeasuringWindowsHasAnEffect) {
    Load(1);
    for (int command : {kDistortionVsAmplitude, kLinearity, kDisplacement}) {
        int walked = 0;
        testgui::VisitModals([&] { Menu(CommandId(command)); },
                             [&](wxDialog& d) {
                                 if (!dynamic_cast<KorvoMeasureDlg*>(&d)) return;
                                 ++walked;
                                 testgui::DialogHooks hooks;
                                 testgui::EffectProbe probe;
                                 probe.state = hooks.State([this]() -> wxDocument* { return frame->Doc(); }, d,
                                                           [this] { return Data(); });
                                 probe.activeView = [&d]() -> wxWindow* { return &d; };
                                 EXPECT_EQ(testgui::IdleCommands(d, d.GetTitle().utf8_string(), probe),
                                           std::vector<std::string>{});
                             },
                             wxID_CANCEL);
        EXPECT_EQ(walked, 1) << command;
    }
}

}  // namespace
