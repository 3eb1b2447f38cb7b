// The toolkit-free side of message boxes and posted messages: what computation
// code gets when no toolkit service is installed, and with a replacement.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/help.h"
#include "platform/message_box.h"
#include "platform/post.h"

namespace fs = std::filesystem;

namespace {

TEST(MessageBoxCore, WithoutAServiceTheTextGoesToStderrWithTheMostCautiousAnswer) {
    // The name set here becomes the prefix of the stderr line checked below, "Korvo: ".
    plat::SetProgramName("Korvo");
    struct Case {
        long style;
        int answer;
    };
    // A style of 0 counts as a plain OK box. With Yes and No the answer is No, and once Cancel is
    // offered it wins over No.
    const Case cases[] = {
        {0, plat::kBoxOk},
        {plat::kBoxOk | plat::kBoxIconError, plat::kBoxOk},
        {plat::kBoxYesNo | plat::kBoxIconQuestion, plat::kBoxNo},
        {plat::kBoxYesNo | plat::kBoxCancel, plat::kBoxCancel},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(plat::MessageBox("Cannot open the file !", c.style), c.answer);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Korvo: Cannot open the file !\n");
    }
    // The name outlives this test, and the next one expects "Sorv" as the default caption.
    plat::SetProgramName("Sorv");
}

TEST(MessageBoxCore, TheTestHookWinsOverTheServiceAndGetsTheResolvedCaptionAndStyle) {
    std::vector<std::string> shown;
    plat::SetMessageBoxService([&](const std::string& text, const std::string& caption, long, wxWindow*) {
        shown.push_back("service " + caption + " " + text);
        return plat::kBoxYes;
    });
    EXPECT_EQ(plat::MessageBox("a"), plat::kBoxYes);
    long seenStyle = 0;
    plat::SetMessageBoxHook([&](const std::string& text, const std::string& caption, long style) {
        shown.push_back("hook " + caption + " " + text);
        seenStyle = style;
        return plat::kBoxNo;
    });
    // The style passed is 0, yet the hook sees OK with the information icon: defaults are filled
    // in before the hook is called.
    EXPECT_EQ(plat::MessageBox("b", 0, nullptr, "Title"), plat::kBoxNo);
    EXPECT_EQ(seenStyle, plat::kBoxOk | plat::kBoxIconInformation);
    // An empty hook uninstalls it, so the next box reaches the service again.
    plat::SetMessageBoxHook({});
    EXPECT_EQ(plat::MessageBox("c"), plat::kBoxYes);
    // The service holds a reference to the local `shown`, so it must go before the test returns.
    plat::SetMessageBoxService({});
    EXPECT_EQ(shown, (std::vector<std::string>{"service Sorv a", "hook Title b", "service Sorv c"}));
}

TEST(PostCore, APostWithoutADeliveryServiceIsDroppedAndAnInstalledOneGetsIt) {
    EXPECT_FALSE(plat::PostMessage(5, 0xA000, 1, 2));
    struct Recorder : plat::MessagePoster {
        std::vector<std::uint64_t> seen;
        // Flattens each message to four numbers; the result depends on the target, which shows
        // that PostMessage passes it on.
        bool Post(plat::WindowHandle t, unsigned msg, std::uintptr_t w, std::intptr_t l) override {
            seen.insert(seen.end(), {t, msg, w, static_cast<std::uint64_t>(l)});
            return t == 5;
        }
    } recorder;
    plat::SetMessagePoster(&recorder);
    EXPECT_TRUE(plat::PostMessage(5, 0xA000, 1, 2));
    EXPECT_FALSE(plat::PostMessage(6, 0xA001));
    EXPECT_FALSE(plat::PostMessage(plat::kNoWindow, 0xA002));  // never reaches the service
    // The recorder is a local registered by address, so it is taken out before it goes out of
    // scope.
    plat::SetMessagePoster(nullptr);
    EXPECT_FALSE(plat::PostMessage(5, 0xA003));
    // Two messages of four numbers each; the second has zeros for its omitted arguments.
    EXPECT_EQ(recorder.seen, (std::vector<std::uint64_t>{5, 0xA000, 1, 2, 6, 0xA001, 0, 0}));
}

TEST(HelpLookup, TheManualIsTheLowerCaseProgramNameAndAMissingOneIsNotFound) {
    EXPECT_EQ(plat::HelpFileName("Tumo"), "tumo.html");
    EXPECT_FALSE(plat::FindHelpFile("NoSuchProgramHere").has_value());
    EXPECT_FALSE(plat::ExecutableDir().empty());
}

// A manual put in any folder the not-found message names is the one found;
// the first folder named wins.
TEST(HelpLookup, AManualInAnyFolderTheMessageNamesIsFound) {
    const std::string program = "HelpLookupProbe" + std::to_string(::getpid());
    const std::string text = plat::HelpNotFoundText(program);
    std::vector<fs::path> named;
    // Each newline starts a folder, so the text before the first is skipped. In "x\n/a\n/b", `at`
    // 1 and `end` 4 give "/a"; then `end` is npos, the rest "/b" is taken and the loop ends.
    for (std::size_t at = text.find('\n'); at != std::string::npos;) {
        const std::size_t end = text.find('\n', at + 1);
        named.emplace_back(text.substr(at + 1, end == std::string::npos ? end : end - at - 1));
        at = end;
    }
    ASSERT_EQ(named.size(), 3u) << text;
    EXPECT_EQ(named[0], fs::canonical("/proc/self/exe").parent_path());
    const fs::path manual = plat::HelpFileName(program);
    std::vector<fs::path> made;
    // Goes from the last folder to the first, leaving the earlier manuals in place, so each find
    // shows that the newly filled folder beats those after it.
    for (std::size_t i = named.size(); i-- > 0;) {
        std::error_code ec;
        if (!fs::exists(named[i])) {
            fs::create_directories(named[i], ec);
            made.push_back(named[i]);
        }
        std::ofstream(named[i] / manual) << "<html></html>";
        EXPECT_EQ(plat::FindHelpFile(program), named[i] / manual) << i;
    }
    for (const fs::path& folder : named) fs::remove(folder / manual);
    EXPECT_FALSE(plat::FindHelpFile(program).has_value());
    // Only the folders made here go, with the share folders they needed.
    for (const fs::path& folder : made) {
        std::error_code ec;
        // Climbs from the made folder, removing empty ones, and stops at the first that holds
        // something, cannot be read, or is the parent of the executable's folder.
        for (fs::path p = folder; p != named[0].parent_path() && fs::is_empty(p, ec); p = p.parent_path())
            fs::remove(p, ec);
    }
}

}  // namespace
