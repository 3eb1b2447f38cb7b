// Korvo started with the view's windows registered and a flat curve opened
// through File > Open (72 dB, phase 0, D2 at 40 dB, D3 at 32 dB, THD at 41 dB,
// 20 Hz to 20 kHz), optionally with overlays at 62 and 52 dB loaded through
// Overlay > Load; the view's mapping and pixels for the tests. Header-only.
#pragma once

#include <cmath>
#include <memory>
#include <string>

#include <wx/clipbrd.h>
#include <wx/image.h>

#include "korvo/core/korvo_view.h"
#include "korvo/measure/korvo_ovr_mng_dlg.h"
#include "res/korvo/korvo_ids.h"
#include "shell/ui/command_ids.h"
#include "shell/ui/graph_style.h"
#include "tests/korvo/core/korvo_frame_fixture.h"

namespace korvotest {

inline std::string FlatHsw(float level, int n = 60) {
    auto c = std::make_unique<KorvoData>();
    for (int i = 0; i < n; ++i) {
        c->PushPoint(20.0f * std::pow(1000.0f, float(i) / float(n - 1)), level, 0.0f);
        c->SetLastD2(level - 32.0f);
        c->SetLastD3(level - 40.0f);
        c->SetLastThd(level - 31.0f);
    }
    c->cursor = n / 2;
    return HswEncode(*c, "");
}

// The bitmap on the clipboard (a failure when there is none).
inline wxBitmap ClipboardBitmap() {
    wxBitmapDataObject data;
    bool got = false;
    if (wxTheClipboard->Open()) {
        got = wxTheClipboard->GetData(data);
        wxTheClipboard->Close();
    }
    EXPECT_TRUE(got);
    return data.GetBitmap();
}

struct KorvoViewFrame : KorvoFrame {
    void SetUp() override {
        KorvoFrame::SetUp();
        KorvoMeasureRegisterWindows();
    }
    void TearDown() override {
        KorvoFrame::TearDown();
        KorvoClearViewWindows();
    }
    void Load(int overlays = 0) {
        ASSERT_TRUE(Start());
        KorvoSetThickPen(0);
        for (int k = 0; k < overlays; ++k) {
            chosen = File("ovr" + std::to_string(k) + ".hsw", FlatHsw(62.0f - 10.0f * float(k)));
            Menu(CommandId(korvo_id::kOverlayLoad));
        }
        chosen = File("flat72.hsw", FlatHsw(72.0f));
        Menu(wxID_OPEN);
        ASSERT_EQ(Doc().model.current.count, 60);
        ASSERT_EQ(int(Doc().model.overlays.size()), overlays);
        view = dynamic_cast<CKorvoView*>(Doc().GetFirstView());
        ASSERT_NE(view, nullptr);
        frame->SetSize(900, 640);
        testgui::Pump(100);
    }
    wxImage Picture(const std::string& name) {
        view->Repaint();
        testgui::Pump(30);
        const wxBitmap bmp = testgui::CaptureClient(view->Canvas());
        testgui::SavePng(bmp, name);
        return bmp.ConvertToImage();
    }
    wxColour Word(int w) const { return ColorRefToWx(view->Colors().words[std::size_t(w)]); }
    wxColour Overlay(int k) const { return ColorRefToWx(view->Colors().Overlay(k)); }
    int X(double hz) const { return view->Mapper().WorldToPixelX(std::log10(hz)); }
    int Y(double v) const { return view->Mapper().WorldToPixelY(v); }
    bool Near(const wxImage& img, double hz, double v, const wxColour& c) const {
        return testgui::ColourNear(img, X(hz), Y(v), c, 1);
    }

    CKorvoView* view = nullptr;
};

}  // namespace korvotest
