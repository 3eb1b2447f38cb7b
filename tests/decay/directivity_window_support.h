// Driving the directivity window: Tools > Directivity Patterns opened from
// the main frame, its menu commands and spinners as the toolkit sends them,
// the file dialogs answered in turn, and the graph read back after a repaint.
// Header-only.
#pragma once

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/spinbutt.h>

#include "decay/ui/decay_register.h"
#include "decay/directivity_data.h"
#include "decay/ui/directivity_plot_dlg.h"
#include "platform/numbers.h"
#include "res/sorv/sorv_ids.h"
#include "shell/analysis_windows.h"
#include "shell/main_frame.h"
#include "shell/ui/file_chooser.h"
#include "tests/decay/decay_window_support.h"
#include "tests/shell/frame_fixture.h"

namespace dirwin {

namespace fs = std::filesystem;

inline void Command(wxWindow& w, int id) {
    wxCommandEvent e(wxEVT_MENU, id);
    e.SetEventObject(&w);
    w.GetEventHandler()->ProcessEvent(e);
}

inline void Spin(wxWindow& dlg, int id, bool up) {
    wxWindow* spin = dlg.FindWindow(id);
    ASSERT_NE(spin, nullptr) << id;
    wxSpinEvent e(up ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, id);
    e.SetEventObject(spin);
    spin->GetEventHandler()->ProcessEvent(e);
}

inline float FieldValue(const std::string& text) {
    float v = -1;
    EXPECT_TRUE(plat::ParseFloat(text, v)) << text;
    return v;
}

// Answers the file dialogs in turn and keeps what they were asked.
struct Chooser {
    std::deque<fs::path> answers;
    std::vector<FileChoice> asked;
    void Install() {
        SetFileChooser([this](const FileChoice& c, wxWindow*) -> std::optional<fs::path> {
            asked.push_back(c);
            if (answers.empty()) return std::nullopt;
            fs::path p = answers.front();
            answers.pop_front();
            return p;
        });
    }
};

// Tools > Directivity Patterns from the frame; `inWindow` runs once the window has opened.
inline void OpenDirectivity(CMainFrame& frame, const std::function<void(CDlgDirectivityPlot&)>& inWindow) {
    bool ran = false;
    testgui::OnNextModal([&](wxDialog& d) {
        auto* w = dynamic_cast<CDlgDirectivityPlot*>(&d);
        if (!w) {
            ADD_FAILURE() << "unexpected dialog " << d.GetTitle().utf8_string();
            return d.EndModal(wxID_CANCEL);
        }
        ran = true;
        EXPECT_TRUE(testgui::PumpUntil([&] { return w->Ready(); }));
        inWindow(*w);
        if (w->IsModal()) w->EndModal(wxID_CANCEL);
    });
    Command(frame, CommandId(sorv_id::kDirectivity));
    EXPECT_TRUE(ran);
}

// The graph painted again and read back from the screen.
inline wxImage Painted(CDlgDirectivityPlot& d, const std::string& name, const std::function<bool(const wxImage&)>& done) {
    wxImage img;
    testgui::PumpUntil([&] {
        d.graph.Redraw();
        img = testgui::CaptureClient(&d.graph).ConvertToImage();
        return done(img);
    }, 15000);
    testgui::SavePng(wxBitmap(img), name);
    return img;
}

inline bool OnlyBackground(const wxImage& img, const wxColour& bk) {
    return testgui::CountColourNear(img, bk, 8) == img.GetWidth() * img.GetHeight();
}

struct DirectivityWindow : FrameFixture {
    void SetUp() override {
        DecayRegisterWindows();
        saved = *SorvDirectivityParamsGet();
        *SorvDirectivityParamsGet() = DirectivityParams{};
        *SorvDirectivityDataGet() = CDirectivityData{};
        FrameFixture::SetUp();
    }
    void TearDown() override {
        FrameFixture::TearDown();
        SetFileChooser({});
        SorvClearAnalysisWindows();
        *SorvDirectivityParamsGet() = saved;
        *SorvDirectivityDataGet() = CDirectivityData{};
    }
    DirectivityParams saved;
};

}  // namespace dirwin
