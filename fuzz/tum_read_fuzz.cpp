// Tumo's .tum reader, as File > Open and Overlay > Load use it, over any
// bytes. A refusal leaves the curve, the overlay and the note as they were
// and says why; an accepted curve is whole (count in range, cursor on a
// point, finite values, positive ascending frequencies) and encodes to a file
// that decodes to the same curve and note, and encodes again to the same bytes.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "tumo/tumo_doc_model.h"
#include "tumo/tumo_file.h"

using fuzz::Require;

namespace {

// Two curves alike to the bit, the points beyond the count included.
bool SameCurve(const TumoCurve& a, const TumoCurve& b) {
    return a.count == b.count && a.cursor == b.cursor && a.fftLength == b.fftLength &&
           a.pointsPerOctave == b.pointsPerOctave &&
           std::memcmp(&a.sampleRate, &b.sampleRate, sizeof a.sampleRate) == 0 &&
           std::memcmp(a.magnitude, b.magnitude, sizeof a.magnitude) == 0 &&
           std::memcmp(a.phase, b.phase, sizeof a.phase) == 0 &&
           std::memcmp(a.frequency, b.frequency, sizeof a.frequency) == 0;
}

// What a refusal must leave as it was, compared in place: encoding both
// documents for each input would cost more than reading the file.
bool SameDocument(const TumoDocModel& a, const TumoDocModel& b) {
    return SameCurve(a.curve, b.curve) && SameCurve(a.overlay, b.overlay) && a.note == b.note &&
           a.newData == b.newData;
}

void RequireWhole(const TumoCurve& c) {
    Require(c.count >= 0 && c.count <= kTumoCurvePoints, "an accepted count out of range");
    Require(c.count == 0 ? c.cursor == 0 : c.cursor >= 0 && c.cursor < c.count, "an accepted cursor off the curve");
    Require(std::isfinite(c.sampleRate), "an accepted rate that is not finite");
    for (int i = 0; i < c.count; ++i) {
        Require(std::isfinite(c.magnitude[i]) && std::isfinite(c.phase[i]), "an accepted value that is not finite");
        Require(c.frequency[i] > 0 && (i == 0 || c.frequency[i] > c.frequency[i - 1]),
                "accepted frequencies that do not rise");
    }
}

// The documents are made once: their sample arrays (1 MiB) are out of a
// file's reach, so each input only sets back what a file can change.
void SetBack(TumoDocModel& d, const TumoDocModel& start) {
    d.curve = start.curve;
    d.overlay = start.overlay;
    d.note = start.note;
    d.newData = start.newData;
}

const TumoDocModel& DocStart() {
    // A document with a curve, an overlay and a note of its own.
    static const TumoDocModel start = [] {
        TumoDocModel d;
        d.curve.magnitude[4] = 8.0f;
        d.note = "before";
        d.SetAsOverlay();
        d.newData = true;
        return d;
    }();
    return start;
}

const TumoDocModel& OtherStart() {
    static const TumoDocModel start = [] {
        TumoDocModel d;
        d.SetAsOverlay();
        return d;
    }();
    return start;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    static TumoDocModel doc, other;

    SetBack(doc, DocStart());
    const std::string message = doc.Open(bytes);
    if (!message.empty()) {
        Require(SameDocument(doc, DocStart()), "a refused .tum file changed the document");
    } else {
        Require(!doc.newData, "an opened file left the new-data flag");
        RequireWhole(doc.curve);
        const std::string saved = doc.Save();
        TumoCurve again;
        std::string note;
        Require(TumDecode(saved, again, &note).empty(), "a saved curve does not read");
        Require(TumEncode(again, note) == saved, "a saved curve does not read to the same curve");
    }

    SetBack(other, OtherStart());
    const std::string overlayMessage = other.LoadOverlay(bytes);
    if (!overlayMessage.empty()) {
        Require(SameDocument(other, OtherStart()), "a refused overlay changed the document");
    } else {
        RequireWhole(other.overlay);
        Require(other.note.empty(), "an overlay load took a note");
    }
    return 0;
}
