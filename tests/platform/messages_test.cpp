/*
 * Posts messages from worker threads to a window and checks what the window's own thread receives
 * once the event loop runs. A receiver frame holds a post target whose handle the threads use, and
 * its handler appends both parameters to a list that the tests read between pumps. The cases cover
 * order under load, delivery inside a modal loop, and posts to a window already deleted.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

#include <wx/dialog.h>
#include <wx/frame.h>

#include "platform/messages.h"
#include "tests/support/gui_harness.h"

namespace {

constexpr unsigned UM_TEST = 0x713;

class Receiver : public wxFrame {
public:
    Receiver() : wxFrame(nullptr, wxID_ANY, wxS("receiver")), target(this) {
        Bind(plat::EVT_POSTED_MESSAGE, &Receiver::OnMsg, this, UM_TEST);
        Bind(wxEVT_MENU, [this](wxCommandEvent& e) { commands.push_back(e.GetId()); });
    }
    std::vector<std::pair<std::uintptr_t, std::intptr_t>> got;
    std::vector<int> commands;
    plat::PostTarget target;

private:
    void OnMsg(plat::PostedMessageEvent& e) { got.emplace_back(e.GetWParam(), e.GetLParam()); }
};

TEST(PostedMessages, FourThreadsArriveCompleteAndInPerThreadOrder) {
    auto* r = new Receiver;
    const plat::WindowHandle h = r->target.Handle();
    constexpr int kThreads = 4, kPosts = 1000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([h, t] {
            // A failed assertion here leaves just this thread's lambda; the missing messages then
            // make the count of 4000 below fail.
            for (int i = 0; i < kPosts; ++i) ASSERT_TRUE(plat::PostMessage(h, UM_TEST, t, i));
        });
    for (auto& t : threads) t.join();
    ASSERT_TRUE(testgui::PumpUntil([&] { return r->got.size() == kThreads * kPosts; }, 10000));
    std::array<std::intptr_t, kThreads> next{};
    for (auto [thread, seq] : r->got) {
        ASSERT_LT(thread, std::uintptr_t(kThreads));
        // Threads may interleave freely, but each one's numbers must run 0, 1, 2 and so on without
        // gap or repeat.
        EXPECT_EQ(seq, next[thread]++);
    }
    r->Destroy();
    testgui::Pump();
}

TEST(PostedMessages, DeliveredWhileAModalDialogRuns) {
    auto* r = new Receiver;
    wxDialog dlg(nullptr, wxID_ANY, wxS("modal"));
    const plat::WindowHandle dlgTarget = plat::RegisterTarget(&dlg);
    bool receivedInsideModal = false;
    testgui::OnNextModal([&](wxDialog&) {
        // Joining first means the message is already posted before the deferred check is queued.
        std::thread([h = r->target.Handle()] { plat::PostMessage(h, UM_TEST, 7, 8); }).join();
        // The posted message arrives while the dialog's own loop runs; then a
        // posted OK command ends the dialog through the same path.
        wxTheApp->CallAfter([&] {
            testgui::PumpUntil([&] { return !r->got.empty(); });
            receivedInsideModal = !r->got.empty() && dlg.IsModal();
            // OK is posted even if nothing arrived, so the modal loop ends and the flag reports
            // the failure.
            plat::PostCommand(dlgTarget, wxID_OK, wxEVT_BUTTON);
        });
    });
    EXPECT_EQ(dlg.ShowModal(), wxID_OK);
    EXPECT_TRUE(receivedInsideModal);
    plat::UnregisterTarget(dlgTarget);
    r->Destroy();
    testgui::Pump();
}

TEST(PostedMessages, PostingToADestroyedWindowDoesNothing) {
    auto* r = new Receiver;
    const plat::WindowHandle h = r->target.Handle();
    ASSERT_TRUE(plat::PostMessage(h, UM_TEST));
    ASSERT_TRUE(plat::PostCommand(h, 1067));
    // Deleting directly, where Destroy() would defer it, removes the window before the loop can
    // deliver.
    delete r;  // queued messages for it are still pending
    EXPECT_FALSE(plat::IsTargetAlive(h));
    EXPECT_FALSE(plat::PostMessage(h, UM_TEST));
    std::thread([h] {
        for (int i = 0; i < 100; ++i) plat::PostMessage(h, UM_TEST);
    }).join();
    testgui::Pump(20);  // delivering the stale ones must not touch freed memory
    SUCCEED();
}

}  // namespace
