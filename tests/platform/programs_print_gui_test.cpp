// Sorv printing to a print server of the test's own (a private cupsd, never
// the machine's print service), driven with keys through the display server
// as a user drives it: Print Direct to a queue that refuses jobs shows one
// box and sends nothing; File > Print Setup, Apply, then File > Print... and
// Return makes one job on the server's default printer; the print dialog's
// Preview shows the program's preview and leaves no file behind.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/print_server.h"
#include "tests/support/program_runner.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWindowMs = 30000;

// Sorv started with its printing sent to `server` (and the environment
// entries `more`); ended with the object.
class Sorv {
public:
    Sorv(const fs::path& root, const testprint::PrintServer& server, std::vector<std::string> more = {})
        : pid_(testprog::StartProgram(fs::path(SORV_BIN_DIR) / "sorv", root, WithServer(server, std::move(more)))) {
        if (pid_ > 0 && testprog::WaitUntilTerminateIsCaught(pid_, testprog::kReadyWaitMs))
            main_ = testprog::FindWindow(pid_, " - Sorv$", testprog::kReadyWaitMs);
        if (!main_.empty()) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    ~Sorv() {
        if (pid_ > 0) testprog::TerminateAndWait(pid_);
    }
    Sorv(const Sorv&) = delete;
    Sorv& operator=(const Sorv&) = delete;

    bool Ready() const { return !main_.empty(); }
    pid_t Pid() const { return pid_; }
    // Mode > Single channel - frequency response, then the File menu's item
    // of `key`, until the window titled `title` shows (a menu that opens
    // slower than the keys come loses them: they go again).
    bool InSingleChannelMode(const std::string& key, const std::string& title) const {
        return testprog::TypeKeysUntil(main_, {"alt+m", "s", "alt+f", key},
                                       [&] { return !testprog::FindWindow(pid_, title, 0).empty(); }, 90000, 20000);
    }
    // Keys typed into the window titled `title` ("" the main window) again
    // every few seconds while it shows, until it is gone; false when it
    // never showed or stayed.
    bool AnswerUntilGone(const std::string& title, const std::vector<std::string>& keys) const {
        std::string window = testprog::FindWindow(pid_, title, kWindowMs);
        if (window.empty()) return false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWindowMs);
        while (std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::seconds(2));
            if (testprog::FindWindow(pid_, title, 0).empty()) return true;
            testprog::TypeKeys(window, keys);
        }
        return testprog::FindWindow(pid_, title, 0).empty();
    }

private:
    static std::vector<std::string> WithServer(const testprint::PrintServer& server, std::vector<std::string> more) {
        more.insert(more.begin(), server.Environment());
        return more;
    }
    pid_t pid_;
    std::string main_;
};

fs::path NewRoot(const char* what) {
    return fs::temp_directory_path() / (std::string(what) + "-" + std::to_string(std::random_device{}()));
}

// The folder of a test, removed at its end.
struct Folder {
    fs::path path;
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

TEST(ProgramsPrint, SorvPrintDirectToAQueueThatRefusesJobsShowsOneBoxAndSendsNothing) {
    ASSERT_TRUE(std::getenv("DISPLAY")) << "the programs need a display (run under xvfb-run)";
    const Folder root{NewRoot("print-refused")};
    testprint::PrintServer server(root.path / "print-server", {"refusing"});
    ASSERT_TRUE(server.Running()) << "no print server of the test's own (cupsd) could be started";
    ASSERT_TRUE(server.Reject("refusing", "Paper store closed"));
    Sorv sorv(root.path, server);
    ASSERT_TRUE(sorv.Ready()) << "no main window";
    // File > Print Direct: the box (titled as the program), answered; no second one follows.
    EXPECT_TRUE(sorv.InSingleChannelMode("d", "^Sorv$")) << "no message box";
    EXPECT_TRUE(testprog::AnswerWindow(sorv.Pid(), "^Sorv$", {"Return"}, kWindowMs));
    EXPECT_TRUE(testprog::FindWindow(sorv.Pid(), "^Sorv$", 3000).empty()) << "a second box";
    ASSERT_TRUE(server.Answers());
    EXPECT_EQ(server.Jobs(), std::vector<std::string>{});
}

TEST(ProgramsPrint, SorvPrintSetupApplyThenPrintMakesOneJobOnTheDefaultPrinter) {
    ASSERT_TRUE(std::getenv("DISPLAY")) << "the programs need a display (run under xvfb-run)";
    const Folder root{NewRoot("print-setup")};
    testprint::PrintServer server(root.path / "print-server", {"office", "other"});
    ASSERT_TRUE(server.Running()) << "no print server of the test's own (cupsd) could be started";
    Sorv sorv(root.path, server);
    ASSERT_TRUE(sorv.Ready()) << "no main window";
    // File > Print Setup..., then its Apply.
    ASSERT_TRUE(sorv.InSingleChannelMode("r", "^Page Setup$")) << "no page set-up";
    ASSERT_TRUE(sorv.AnswerUntilGone("^Page Setup$", {"alt+a"})) << "the page set-up stayed";
    // File > Print..., then its Print.
    ASSERT_TRUE(sorv.InSingleChannelMode("p", "^Print$")) << "no print dialog";
    const bool printed = sorv.AnswerUntilGone("^Print$", {"Return"});
    if (!printed) sorv.AnswerUntilGone("^Print$", {"Escape"});
    EXPECT_TRUE(printed) << "the print dialog did not print (no printer chosen)";
    // The job reaches the server once the page is drawn and sent.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWindowMs);
    while (printed && server.Jobs().empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(server.Jobs("office").size(), 1u);
    EXPECT_EQ(server.Jobs().size(), 1u);
}

// File > Print..., then the dialog's Preview (Alt+V) on a desktop without a
// PDF viewer: the program's own preview shows, and the program's temporary
// folder (TMPDIR) holds no preview file of the toolkit's.
TEST(ProgramsPrint, SorvPrintDialogsPreviewShowsItsOwnPreviewAndLeavesNoFile) {
    ASSERT_TRUE(std::getenv("DISPLAY")) << "the programs need a display (run under xvfb-run)";
    const Folder root{NewRoot("print-preview")};
    const fs::path temporary = root.path / "tmp";
    fs::create_directories(temporary);
    testprint::PrintServer server(root.path / "print-server", {"office"});
    ASSERT_TRUE(server.Running()) << "no print server of the test's own (cupsd) could be started";
    Sorv sorv(root.path, server, {"TMPDIR=" + temporary.string()});
    ASSERT_TRUE(sorv.Ready()) << "no main window";
    ASSERT_TRUE(sorv.InSingleChannelMode("p", "^Print$")) << "no print dialog";
    const bool answered = sorv.AnswerUntilGone("^Print$", {"alt+v"});
    if (!answered) sorv.AnswerUntilGone("^Print$", {"Escape"});
    EXPECT_TRUE(answered) << "the print dialog stayed";
    EXPECT_FALSE(testprog::FindWindow(sorv.Pid(), "^Print Preview$", kWindowMs).empty()) << "no preview";
    std::vector<std::string> left;
    for (const auto& e : fs::recursive_directory_iterator(temporary))
        if (e.path().extension() == ".pdf") left.push_back(e.path().string());
    EXPECT_EQ(left, std::vector<std::string>{});
    EXPECT_TRUE(testprog::FindWindow(sorv.Pid(), "^Sorv$", 0).empty()) << "a message box";
    EXPECT_EQ(server.Jobs(), std::vector<std::string>{});
}

}  // namespace
