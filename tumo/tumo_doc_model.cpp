/*
 * Holds the document's state and leaves the .tum format to TumDecode and TumEncode, which work
 * directly on the curve and note kept here. The overlay is a second curve that counts as absent
 * when its count is 0, so removing it needs no clearing of its points.
 */
#include "tumo/tumo_doc_model.h"

#include <algorithm>
#include <iterator>

#include "tumo/tumo_file.h"

TumoDocModel::TumoDocModel()
    : left(std::size_t(kTumoChannelLength), 0.0f), right(std::size_t(kTumoChannelLength), 0.0f), acq(*TumoAcqInfoGet()) {
    curve.Reset();
    overlay.Reset();
    overlay.count = 0;
}

void TumoDocModel::New() {
    std::fill(left.begin(), left.end(), 0.0f);
    std::fill(right.begin(), right.end(), 0.0f);
    curve.cursor = 0;
    curve.SetGrid(48000.0f, 32768, 5.0f, 20000.0f);
    std::fill(std::begin(curve.magnitude), std::end(curve.magnitude), 0.0f);
    std::fill(std::begin(curve.phase), std::end(curve.phase), 0.0f);
    note.clear();
}

std::string TumoDocModel::Open(const std::string& bytes) {
    std::string message = TumDecode(bytes, curve, &note);
    // After a refusal the old curve is still in place, so newData keeps its value too.
    if (message.empty()) newData = false;
    return message;
}

std::string TumoDocModel::Save() const { return TumEncode(curve, note); }

std::string TumoDocModel::LoadOverlay(const std::string& bytes) { return TumDecode(bytes, overlay, nullptr); }

void TumoDocModel::SetAsOverlay() { overlay.CopyFrom(curve); }

void TumoDocModel::DeleteOverlay() { overlay.count = 0; }
