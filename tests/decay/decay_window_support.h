// Driving the decay windows' controls as the toolkit does: a list entry
// picked, a check box ticked, the range spin's arrows. Header-only.
#pragma once

#include <deque>
#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/progdlg.h>
#include <wx/timer.h>

#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/textctrl.h>
#include <wx/choice.h>
#include <wx/spinbutt.h>

#include "decay/ui/decay_dlg.h"
#include "shell/ui/copy_options.h"
#include "shell/ui/command_ids.h"
#include "tests/support/gui_harness.h"

namespace decaytest {

inline void Choose(wxWindow& dlg, int id, int index) {
    auto* c = dynamic_cast<wxChoice*>(dlg.FindWindow(id));
    ASSERT_NE(c, nullptr) << id;
    c->SetSelection(index);
    wxCommandEvent e(wxEVT_CHOICE, id);
    e.SetEventObject(c);
    e.SetInt(index);
    c->GetEventHandler()->ProcessEvent(e);
}

inline void Tick(wxWindow& dlg, int id, bool on) {
    auto* c = dynamic_cast<wxCheckBox*>(dlg.FindWindow(id));
    ASSERT_NE(c, nullptr) << id;
    c->SetValue(on);
    wxCommandEvent e(wxEVT_CHECKBOX, id);
    e.SetEventObject(c);
    e.SetInt(on ? 1 : 0);
    c->GetEventHandler()->ProcessEvent(e);
}

// The range spin's upper (up) or lower arrow.
inline void Spin(wxWindow& dlg, bool up) {
    wxWindow* spin = dlg.FindWindow(DecayDlg::kRangeSpin);
    ASSERT_NE(spin, nullptr);
    wxSpinEvent e(up ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, DecayDlg::kRangeSpin);
    e.SetEventObject(spin);
    spin->GetEventHandler()->ProcessEvent(e);
}

// Drives a chain of modal dialogs (a setup, then its window): every few
// milliseconds (a timer, so the modal loops wait) the innermost modal dialog
// goes to the next step. A step returns false when the dialog is not the one
// it expects; the dialog is then cancelled and the test fails.
class ModalChain : public wxTimer {
public:
    explicit ModalChain(std::deque<std::function<bool(wxDialog&)>> steps) : steps_(std::move(steps)) { Start(10); }
    ~ModalChain() override { Stop(); }
    void Notify() override {
        if (busy_ || steps_.empty()) return;
        wxDialog* d = testgui::InnermostModal();
        // A progress display is never a step; a decay window is taken once it has opened.
        if (!d || dynamic_cast<wxGenericProgressDialog*>(d)) return;
        if (auto* w = dynamic_cast<DecayDlg*>(d); w && !w->Ready()) return;
        busy_ = true;
        const auto step = std::move(steps_.front());
        steps_.pop_front();
        if (!step(*d)) {
            ADD_FAILURE() << "unexpected dialog " << d->GetTitle().utf8_string();
            steps_.clear();
            if (d->IsModal()) d->EndModal(wxID_CANCEL);
        }
        busy_ = false;
    }
    bool Done() const { return steps_.empty(); }

private:
    std::deque<std::function<bool(wxDialog&)>> steps_;
    bool busy_ = false;
};

// A step for a dialog of type D: runs `action`, then ends the dialog with `end`
// when it is still open (0: leaves it).
template <class D>
std::function<bool(wxDialog&)> Step(std::function<void(D&)> action, int end = wxID_CANCEL) {
    return [action = std::move(action), end](wxDialog& d) {
        auto* dlg = dynamic_cast<D*>(&d);
        if (!dlg) return false;
        action(*dlg);
        if (end != 0 && d.IsModal()) d.EndModal(end);
        return true;
    };
}

// The frame's menu command, its setup S (changed by `setup`, then OK) and the
// window W it leads to (`inWindow`, then the window is closed). Fails when the
// window did not open.
template <class S, class W>
void OpenThroughSetup(wxWindow& frame, int command, const std::function<void(S&)>& setup,
                      const std::function<void(W&)>& inWindow) {
    bool shown = false;
    ModalChain chain({Step<S>([&](S& s) {
                          setup(s);
                          testgui::Press(s, wxID_OK);
                      }),
                      Step<W>([&](W& w) {
                          shown = true;
                          inWindow(w);
                      })});
    wxCommandEvent e(wxEVT_MENU, CommandId(command));
    frame.GetEventHandler()->ProcessEvent(e);
    EXPECT_TRUE(shown) << "the window did not open";
}

// The Copy button of a graph dialog with the caption dialog at "Current
// screen size", no caption and no file line; the bitmap the clipboard then
// holds (a null bitmap, and a failure, when it holds none).
inline wxBitmap CopyAtScreenSize(wxWindow& dlg) {
    testgui::OnNextModal([](wxDialog& c) {
        auto* in = dynamic_cast<CUserInpStr*>(&c);
        if (!in) return c.EndModal(wxID_CANCEL);
        in->CaptionCtrl()->ChangeValue(wxS(""));
        in->SizeCtrl()->SetSelection(0);
        in->AddCtrl()->SetValue(false);
        testgui::Press(*in, wxID_OK);
    });
    testgui::Press(dlg, graphcmd::kCopyButton);
    wxBitmapDataObject data;
    bool got = false;
    if (wxTheClipboard->Open()) {
        got = wxTheClipboard->IsSupported(wxDF_BITMAP) && wxTheClipboard->GetData(data);
        wxTheClipboard->Close();
    }
    if (!got) ADD_FAILURE() << "no bitmap on the clipboard";
    return got ? data.GetBitmap() : wxNullBitmap;
}

}  // namespace decaytest
