// What the room windows' GUI tests share beside the frame fixture.
#pragma once

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include "shell/core/pir_file.h"
#include "shell/vam_doc.h"
#include "tests/room/room_test_support.h"
#include "tests/support/gui_harness.h"

namespace roomtest {

// The text on the clipboard, empty when there is none.
inline std::string ClipboardText() {
    std::string text;
    if (wxTheClipboard->Open()) {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data)) text = data.GetText().utf8_string();
        wxTheClipboard->Close();
    }
    return text;
}

// The texts of the message boxes recorded since the records were last cleared.
inline std::vector<std::string> SaidTexts() {
    std::vector<std::string> texts;
    for (const auto& box : testgui::RecordedBoxes()) texts.push_back(box.text);
    return texts;
}

// What the room windows say of a response without signal.
inline const std::vector<std::string> kSaidNoSignal = {"Error: No signal in the impulse response!"};

// An impulse response file of these samples at rate.
inline void WritePir(const std::filesystem::path& file, int rate, const std::vector<float>& s) {
    PirParams p;
    p.sampleRateKhz = rate / 1000.0f;
    p.sampleRate = rate;
    p.sampleCount = int(s.size());
    p.micSensVPa = 1.0f;
    p.contentKind = 1;
    const auto bytes = PirEncode(p, s, "");
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// An impulse response file: exponentially decaying noise (60 dB in t60
// seconds) after 200 samples of silence.
// t60 0: every sample 0 (a response without signal).
inline void WriteDecayingPir(const std::filesystem::path& file, int rate, int count, double t60) {
    std::vector<float> s(std::size_t(count), 0.0f);
    std::mt19937 rng(3);
    std::normal_distribution<float> g(0.0f, 0.3f);
    for (int i = 200; i < count && t60 > 0; ++i)
        s[std::size_t(i)] = g(rng) * float(std::pow(10.0, -3.0 * (i - 200) / rate / t60));
    WritePir(file, rate, s);
}

// What the room windows say of a response that holds no decay to evaluate.
inline const std::vector<std::string> kSaidNoDecay = {
    "Error: No decay to evaluate in the impulse response!\nValues that could not be evaluated read \" - \"."};

// What they say of a response that decays over too short a range, above
// its noise or before its end, for some decay times.
inline const std::vector<std::string> kSaidShortDecay = {
    "Error: The decay above the record's noise or before its end is too short for some decay times!\n"
    "Each needs its range and 10 dB more (EDT 20 dB, T20 35 dB, T30 45 dB); those read \" - \"."};

// What the windows with decay values say, once, of a record of that kind.
inline std::vector<std::string> SaidOf(RecordKind kind) {
    if (kind == RecordKind::kNoDecay || kind == RecordKind::kFloorOnly) return kSaidNoDecay;
    if (kind == RecordKind::kSilent) return kSaidNoSignal;
    return {};
}

// The record written as short.pir in folder and opened in the document;
// then the recorded boxes are cleared.
inline bool OpenRecord(CVamDoc& doc, const std::filesystem::path& folder, const ShortRecord& r) {
    const std::filesystem::path file = folder / "short.pir";
    WritePir(file, 48000, r.samples);
    const bool opened = doc.OnOpenDocument(wxString::FromUTF8(file.string()));
    testgui::RecordedBoxes().clear();
    return opened;
}

}  // namespace roomtest
