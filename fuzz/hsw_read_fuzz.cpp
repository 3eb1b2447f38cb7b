// Korvo's .hsw reader, as File > Open and Overlay > Load use it, over any
// bytes. A refusal leaves the curve, the overlays, the work record, the undo
// list and the note as they were; an accepted curve is whole (counts within
// the points, the cursor on a point, settings in range, finite values and
// positive rising frequencies) and encodes to a file that decodes to
// the same curve and note, and encodes again to the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/fuzz_support.h"
#include "korvo/core/korvo_doc_model.h"
#include "korvo/core/korvo_hsw.h"

using fuzz::Require;

namespace {

std::string Image(const KorvoDocModel& d) {
    std::string s = HswEncode(d.current, d.note) + d.current.GetFileName() + "|" + HswEncode(d.overlayWork, "") +
                    d.overlayWork.GetFileName() + "|" + std::to_string(d.undoList.size());
    for (const KorvoData& o : d.overlays) s += HswEncode(o, "") + o.GetFileName() + std::to_string(o.colorIndex);
    return s;
}

void RequireWhole(const KorvoData& c) {
    Require(c.count >= 0 && c.count <= KorvoData::kMaxPoints, "an accepted count out of range");
    for (int k : {c.distCount, c.d3Count, c.d4Count, c.d5Count, c.d6Count})
        Require(k >= 0 && k <= c.count, "an accepted harmonic count beyond the points");
    Require(c.count == 0 ? c.cursor == 0 : c.cursor >= 0 && c.cursor < c.count, "an accepted cursor off the curve");
    Require(std::isfinite(c.micSensitivity) && c.micSensitivity > 0 && c.resolution >= 1 &&
                (c.channels == 1 || c.channels == 2),
            "an accepted setting out of range");
    auto finite = [](const float* v, int n) { return std::all_of(v, v + n, [](float x) { return std::isfinite(x); }); };
    for (int i = 0; i < c.count; ++i)
        Require(std::isfinite(c.freq[i]) && c.freq[i] > (i == 0 ? 0.0f : c.freq[i - 1]),
                "an accepted frequency not positive and rising");
    Require(finite(c.magnDb, c.count) && finite(c.phaseDeg, c.count) && finite(c.thdDb, c.distCount) &&
                finite(c.d2Db, c.distCount) && finite(c.d3Db, c.d3Count) && finite(c.d4Db, c.d4Count) &&
                finite(c.d5Db, c.d5Count) && finite(c.d6Db, c.d6Count),
            "an accepted value that is not finite");
}

// What a document holds before the file: a curve, an overlay, an undo copy and a note.
std::unique_ptr<KorvoDocModel> Document() {
    auto d = std::make_unique<KorvoDocModel>();
    for (int i = 0; i < 5; ++i) d->current.PushPoint(100.0f * float(i + 1), 80.0f, 0.0f);
    d->current.SetFileName("before.hsw");
    d->SetAsOverlay();
    d->ScaleLevel(1.0f, false);
    d->note = "before";
    return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    auto doc = Document();
    const std::string before = Image(*doc);
    bool newer = false;
    const std::string message = doc->Open(bytes, "input.hsw", &newer);
    if (!message.empty()) {
        Require(Image(*doc) == before, "a refused .hsw file changed the document");
    } else {
        RequireWhole(doc->current);
        Require(doc->undoList.empty(), "an opened file kept the undo list");
        Require(doc->current.GetFileName() == "input.hsw", "an opened curve is not named after its file");
        const std::string saved = HswEncode(doc->current, doc->note);
        auto again = std::make_unique<KorvoData>();
        std::string note;
        Require(HswDecode(saved, *again, &note).error.empty(), "a saved curve does not read");
        Require(HswEncode(*again, note) == saved, "a saved curve does not read to the same curve");
    }

    auto other = Document();
    const std::string overlayBefore = Image(*other);
    const std::string overlayMessage = other->LoadOverlay(bytes, "overlay.hsw", &newer);
    Require(overlayMessage == message, "Open and Overlay > Load judge a file apart");
    if (!overlayMessage.empty()) {
        Require(Image(*other) == overlayBefore, "a refused overlay changed the document");
    } else {
        Require(other->overlays.size() == 2, "an accepted overlay was not appended");
        RequireWhole(other->overlays.back());
        Require(other->overlays.back().IsShown(), "a loaded overlay is hidden");
        Require(other->note == "before", "an overlay load changed the note");
    }
    return 0;
}
