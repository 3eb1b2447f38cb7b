// libFuzzer target: CSplHistory::ReadFile on any bytes. A read either fails
// and leaves the history as it was, or succeeds and writes back a file that
// reads again to the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/message_box.h"
#include "meters/spl_history.h"

namespace {
std::filesystem::path Scratch(const char* name) {
    const char* tmp = std::getenv("TMPDIR");
    return std::filesystem::path(tmp ? tmp : "/tmp") /
           ("spl_fuzz_" + std::to_string(::getpid()) + "_" + name);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path input = Scratch("in.spl"), output = Scratch("out.spl");
    static const bool once = [] {
        plat::SetMessageBoxHook([](const std::string&, const std::string&, long) { return plat::kBoxOk; });
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove(input, ec);
            std::filesystem::remove(output, ec);
        });
        return true;
    }();
    (void)once;
    if (FILE* f = std::fopen(input.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    CSplHistory h;
    h.note = "before";
    const std::string before = h.FileBytes();
    if (h.ReadFile(input)) {
        const std::string bytes = h.FileBytes();
        if (!h.WriteFile(output)) std::abort();
        CSplHistory again;
        if (!again.ReadFile(output) || again.FileBytes() != bytes) std::abort();
        // Cursor, percentile and time reads stay within the logs.
        (void)h.CursorTime();
        (void)h.IsEmpty();
    } else if (h.FileBytes() != before) {
        std::abort();
    }
    return 0;
}
