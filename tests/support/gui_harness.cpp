#include "tests/support/gui_harness.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/image.h>

#include "platform/messages.h"

namespace testgui {

namespace fs = std::filesystem;

void Pump(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        for (int i = 0; i < 50; ++i) {
            if (wxTheApp) wxTheApp->ProcessPendingEvents();
            plat::DispatchPostedMessages();
            if (wxTheApp) wxTheApp->Yield(true);
        }
        if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < end);
}

bool PumpUntil(const std::function<bool()>& pred, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= end) return pred();
        Pump(5);
    }
    return true;
}

wxDialog* InnermostModal() {
    for (auto node = wxTopLevelWindows.GetLast(); node; node = node->GetPrevious()) {
        auto* d = dynamic_cast<wxDialog*>(node->GetData());
        if (d && d->IsModal()) return d;
    }
    return nullptr;
}

namespace {

void TryModal(std::function<void(wxDialog&)> action, int triesLeft) {
    if (wxDialog* d = InnermostModal()) {
        action(*d);
        return;
    }
    if (triesLeft > 0)
        wxTheApp->CallAfter([action = std::move(action), triesLeft] { TryModal(action, triesLeft - 1); });
}

void SendKey(wxWindow* w, wxEventType type, int keyCode, int modifiers) {
    wxKeyEvent ev(type);
    ev.m_keyCode = keyCode;
    ev.m_controlDown = modifiers & wxMOD_CONTROL;
    ev.m_shiftDown = modifiers & wxMOD_SHIFT;
    ev.m_altDown = modifiers & wxMOD_ALT;
    ev.SetEventObject(w);
    ev.SetId(w->GetId());
    w->GetEventHandler()->ProcessEvent(ev);
}

}  // namespace

void OnNextModal(std::function<void(wxDialog&)> action) {
    wxTheApp->CallAfter([action = std::move(action)] { TryModal(action, 1000); });
}

void KeyDown(wxWindow* w, int keyCode, int modifiers) { SendKey(w, wxEVT_KEY_DOWN, keyCode, modifiers); }
void KeyUp(wxWindow* w, int keyCode, int modifiers) { SendKey(w, wxEVT_KEY_UP, keyCode, modifiers); }
void Char(wxWindow* w, int keyCode, int modifiers) { SendKey(w, wxEVT_CHAR, keyCode, modifiers); }


void Press(wxWindow& parent, int id) {
    wxWindow* button = parent.FindWindow(id);
    if (!button) {
        ADD_FAILURE() << "no control " << id << " to press";
        return;
    }
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(e);
}
void Click(wxWindow* w, wxPoint at, bool doubleClick) {
    for (wxEventType t : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent ev(t);
        ev.SetPosition(at);
        ev.SetEventObject(w);
        ev.m_leftDown = t == wxEVT_LEFT_DOWN;
        w->GetEventHandler()->ProcessEvent(ev);
    }
    if (doubleClick) {
        wxMouseEvent ev(wxEVT_LEFT_DCLICK);
        ev.SetPosition(at);
        ev.SetEventObject(w);
        w->GetEventHandler()->ProcessEvent(ev);
    }
}

bool ColourNear(const wxImage& img, int x, int y, const wxColour& c, int radius) {
    for (int yy = y - radius; yy <= y + radius; ++yy)
        for (int xx = x - radius; xx <= x + radius; ++xx) {
            if (xx < 0 || yy < 0 || xx >= img.GetWidth() || yy >= img.GetHeight()) continue;
            if (std::abs(img.GetRed(xx, yy) - c.Red()) < 40 && std::abs(img.GetGreen(xx, yy) - c.Green()) < 40 &&
                std::abs(img.GetBlue(xx, yy) - c.Blue()) < 40)
                return true;
        }
    return false;
}

int CountColourNear(const wxImage& img, const wxColour& c, int tolerance) {
    int n = 0;
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x)
            if (std::abs(img.GetRed(x, y) - c.Red()) < tolerance && std::abs(img.GetGreen(x, y) - c.Green()) < tolerance &&
                std::abs(img.GetBlue(x, y) - c.Blue()) < tolerance)
                ++n;
    return n;
}

void RestoreTopWindow(wxWindow* previous) {
    bool live = false;
    for (wxWindow* w : wxTopLevelWindows) live = live || (w == previous && !w->IsBeingDeleted());
    wxTheApp->SetTopWindow(live ? previous : nullptr);
}

wxBitmap CaptureClient(wxWindow* w) {
    w->Update();
    Pump(20);
    const wxSize size = w->GetClientSize();
    wxBitmap bmp(std::max(1, size.x), std::max(1, size.y), 24);
    wxClientDC src(w);
    wxMemoryDC dst(bmp);
    dst.Blit(0, 0, size.x, size.y, &src, 0, 0);
    dst.SelectObject(wxNullBitmap);
    return bmp;
}

fs::path SavePng(const wxBitmap& bmp, const std::string& name) {
    fs::path dir;
    if (const char* d = std::getenv("TEST_OUTPUT_DIR"); d && *d) dir = d;
    else dir = fs::temp_directory_path() / "sorv-test-output";
    std::error_code ec;
    fs::create_directories(dir, ec);
    fs::path file = dir / (name + ".png");
    bmp.ConvertToImage().SaveFile(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_PNG);
    return file;
}

namespace {
std::vector<RecordedBox> gBoxes;
std::atomic<int> gAnswer{wxOK};
}  // namespace

std::vector<RecordedBox>& RecordedBoxes() { return gBoxes; }
void SetBoxAnswer(int answer) { gAnswer = answer; }
int BoxAnswer() { return gAnswer; }

TempDir::TempDir() {
    std::random_device rd;
    path_ = fs::temp_directory_path() / ("sorv-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

ModalFace ShowModalAndRead(wxDialog& dlg) {
    ModalFace face;
    OnNextModal([&face](wxDialog& shown) {
        face.title = shown.GetTitle().utf8_string();
        for (wxWindow* w : shown.GetChildren())
            if (auto* t = dynamic_cast<wxStaticText*>(w)) face.texts.push_back(t->GetLabel().utf8_string());
        face.hasOk = dynamic_cast<wxButton*>(shown.FindWindow(wxID_OK)) != nullptr;
        shown.EndModal(wxID_OK);
    });
    face.result = dlg.ShowModal();
    return face;
}

}  // namespace testgui
