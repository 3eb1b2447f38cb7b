// Every file reader of Sorv (and the document reader Korvo and Tumo open their
// files with), given a named pipe where a file should be: each comes back at
// once, without waiting for a writer, with the message it gives for a file
// that does not exist.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <wx/app.h>

#include "analyzer/overlay_record.h"
#include "audio/cal_file.h"
#include "audio/driver_loopback.h"
#include "audio/fr_comp.h"
#include "audio/wavfile.h"
#include "decay/directivity_data.h"
#include "meters/octave_spl_data.h"
#include "meters/spl_history.h"
#include "meters/third_oct_2ch_data.h"
#include "meters/third_oct_spl_data.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "shell/core/ir_exchange.h"
#include "shell/core/pir_file.h"
#include "shell/core/target_fr_curve.h"
#include "shell/ui/doc_frame.h"
#include "shell/ui/path.h"
#include "tests/support/named_pipe.h"

namespace fs = std::filesystem;

namespace {

// A reader's outcome: whether it took the file, and what it said.
struct Outcome {
    bool taken = false;
    std::string said;
    // Compares both the flag and the text, so a pipe and a missing file must agree on each.
    bool operator==(const Outcome&) const = default;
};

// Merges the two ways a reader can report, a returned message and message boxes, into one text: a
// returned "a" with one box "b" gives "a | b". The boxes are cleared so that the next read starts
// with none.
std::string Said(std::vector<std::string>& boxes, std::string returned = {}) {
    std::string s = std::move(returned);
    for (const std::string& b : boxes) s += (s.empty() ? "" : " | ") + b;
    boxes.clear();
    return s;
}

// Each reader is run twice on one path, first with a pipe there and then with nothing. The
// expected message is therefore never spelled out: whatever the reader says about a missing file
// is what it must say about the pipe.
TEST(ReaderPipe, EveryReaderRefusesANamedPipeAtOnceWithItsOpenMessage) {
    std::vector<std::string> boxes;
    // The hook answers OK at once, so a reader that reports through a box cannot stall the test.
    // It holds a reference to the local list and must be removed before this function ends.
    plat::SetMessageBoxHook([&boxes](const std::string& text, const std::string&, long) {
        boxes.push_back(text);
        return plat::kBoxOk;
    });
    using Read = std::function<Outcome(const fs::path&)>;
    // The readers of a record's ReadFile, and PirReadFile for each purpose.
    auto readFileOf = [&boxes]<class Record>(Record*) -> Read {
        // The pointer argument only carries the type and is never dereferenced. A new Record is
        // made for each read, so nothing from the pipe run can colour the run on the missing file.
        return [&boxes](const fs::path& p) {
            Record r;
            const bool ok = r.ReadFile(p) != 0;
            return Outcome{ok, Said(boxes)};
        };
    };
    auto pirFor = [&boxes](PirReadPurpose purpose) -> Read {
        return [&boxes, purpose](const fs::path& p) {
            PirFileContent c;
            const std::string m = PirReadFile(p, purpose, PirParams{}, c);
            // PirReadFile returns its message, and an empty one means success.
            return Outcome{m.empty(), Said(boxes, m)};
        };
    };
    // Each entry turns its reader's own convention (a bool, a nonzero int, a result code or an
    // empty message) into an Outcome. A new reader needs just one more entry here.
    const std::vector<std::pair<const char*, Read>> readers = {
        {".pir open", pirFor(PirReadPurpose::kOpen)},
        {".pir load and sum", pirFor(PirReadPurpose::kSum)},
        {".pir overlay", pirFor(PirReadPurpose::kOverlay)},
        {".pir of a directivity series", pirFor(PirReadPurpose::kDirectivity)},
        {".spl history", readFileOf(static_cast<CSplHistory*>(nullptr))},
        {".oc1 octave levels", readFileOf(static_cast<COctaveSplData*>(nullptr))},
        {".oc3 third-octave levels", readFileOf(static_cast<CThirdOctSplData*>(nullptr))},
        {".VL3 two-channel levels", readFileOf(static_cast<CThirdOct2ChData*>(nullptr))},
        {".dpf directivity", readFileOf(static_cast<CDirectivityData*>(nullptr))},
        {".tim import", [&](const fs::path& p) {
             IrImport r;
             const std::string m = IrReadTimFile(p, r);
             return Outcome{m.empty(), Said(boxes, m)};
         }},
        {"target response", [&](const fs::path& p) {
             CTargetFrCurve curve;
             const bool ok = curve.LoadFromFile(p, true);
             return Outcome{ok, Said(boxes)};
         }},
        {".wav", [&](const fs::path& p) {
             WavFile w;
             const int rc = w.OpenRead(p);
             // The result code becomes part of the text, so two different failure codes count as
             // different outcomes.
             return Outcome{rc == kWavOk, Said(boxes, std::to_string(rc))};
         }},
        {".cal", [&](const fs::path& p) {
             CalRecord r;
             const int rc = CalFileRead(p, r);
             // As with the .wav reader, the code itself is compared, not just the fact of failure.
             return Outcome{rc == kCalOk, Said(boxes, std::to_string(rc))};
         }},
        {"loopback impulse .wav", [&](const fs::path& p) {
             std::vector<double> taps;
             std::string error;
             const bool ok = audio::LoopbackReadImpulse(p, taps, error);
             return Outcome{ok, Said(boxes, error)};
         }},
        {".mic compensation", [&](const fs::path& p) {
             CFrCompCurve curve;
             std::string message;
             const bool ok = curve.LoadMic(p, &message) != 0;
             return Outcome{ok, Said(boxes, message)};
         }},
        {".ovs overlay", [&](const fs::path& p) {
             CSpectrumOverlay o;
             std::string message;
             const bool ok = o.LoadOvs(p, message);
             return Outcome{ok, Said(boxes, message)};
         }},
        {".ovf overlay", [&](const fs::path& p) {
             CSpectrumOverlay o;
             std::string message;
             const bool ok = o.LoadOvf(p, message);
             return Outcome{ok, Said(boxes, message)};
         }},
        {"Korvo's and Tumo's documents", [&](const fs::path& p) {
             std::string bytes;
             const bool ok = ReadDocumentFile(p, 1 << 20, bytes);
             return Outcome{ok, Said(boxes)};
         }},
        {"file information", [&](const fs::path& p) {
             CPath path(p.string());
             const bool ok = path.QueryFileInfo();
             return Outcome{ok, Said(boxes)};
         }},
    };
    for (const auto& reader : readers) {
        // Names the reader in any failure below, as all entries share the same checks.
        SCOPED_TRACE(reader.first);
        const Read& read = reader.second;
        testpipe::NamedPipe pipe;
        ASSERT_TRUE(pipe.Made());
        Outcome onPipe;
        // Expected rather than asserted, so that one waiting reader does not keep the remaining
        // ones from being tried.
        EXPECT_TRUE(pipe.ReturnsAtOnce([&] { onPipe = read(pipe.Path()); })) << "waited for a writer";
        // With the pipe gone, the same path names a missing file. Keeping the path matters because
        // a message that quotes it would otherwise differ.
        pipe.Remove();
        const Outcome missing = read(pipe.Path());
        // Equality alone would also hold if both reads were accepted; this makes refusal part of
        // the check.
        EXPECT_FALSE(missing.taken);
        EXPECT_EQ(onPipe, missing);
    }
    // Removes the hook, whose captured list is about to go out of scope.
    plat::SetMessageBoxHook({});
}

// The settings file: a pipe in its place is not waited on; it is unreadable,
// the defaults stand, and the file is kept aside at the next save.
TEST(ReaderPipe, ASettingsFileThatIsAPipeIsNotWaitedOn) {
    // The pipe is created at the place where the profile below will look for its settings file.
    testpipe::NamedPipe pipe(fs::path("SorvSoftware") / "Piped.conf");
    ASSERT_TRUE(pipe.Made());
    plat::Profile profile("SorvSoftware", "Piped", pipe.Dir());
    // Without this match the profile would look at some other path, and the load could fail
    // without ever touching the pipe.
    ASSERT_EQ(profile.FilePath(), pipe.Path());
    // Starts as true, so the false expected below has to come from Load itself.
    bool loaded = true;
    EXPECT_TRUE(pipe.ReturnsAtOnce([&] { loaded = profile.Load(); }));
    EXPECT_FALSE(loaded);
    // After a failed load the profile can still be queried, and returns the default passed by the
    // caller.
    EXPECT_EQ(profile.GetInt("Settings", "Anything", 17), 17);
}

}  // namespace
