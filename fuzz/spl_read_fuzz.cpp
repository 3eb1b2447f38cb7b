// The .spl reader, CSplHistory::ReadFile, over a file of any bytes. A refusal
// leaves the history as it was; an accepted file writes back a file that
// reads again to the same bytes.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "meters/spl_history.h"

using fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto input = fuzz::WorkDir() / "in.spl", output = fuzz::WorkDir() / "out.spl";
    static const bool quiet = (fuzz::RecordMessageBoxes(), true);
    (void)quiet;
    fuzz::WriteInput(input, data, size);

    fuzz::ClearBoxes();
    CSplHistory h;
    h.note = "before";
    const std::string before = h.FileBytes();
    if (!h.ReadFile(input)) {
        Require(h.FileBytes() == before, "a refused .spl file changed the history");
        return 0;
    }
    const std::string bytes = h.FileBytes();
    Require(h.WriteFile(output) != 0, "an accepted .spl history cannot be written back");
    CSplHistory again;
    Require(again.ReadFile(output) != 0 && again.FileBytes() == bytes,
            "the written-back .spl file does not read to the same history");
    // Cursor and time reads stay within the logs.
    (void)h.CursorTime();
    (void)h.IsEmpty();
    return 0;
}
