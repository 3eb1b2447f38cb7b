// The compensation curve's .mic reader, CFrCompCurve::LoadMic, over a file of
// any bytes, then every use the analyses make of a curve. A refusal leaves the
// curve empty (the reader clears it first) with a message; an accepted file
// holds at least five knots in ascending frequency, and its spline, bin
// tables and plot points stay within their arrays.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/fr_comp.h"
#include "fuzz/fuzz_support.h"

using fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto path = fuzz::WorkDir() / "curve.mic";
    fuzz::WriteInput(path, data, size);

    CFrCompCurve curve;
    curve.x = curve.y = {1.0f, 2.0f};  // a previous curve: the load replaces it
    curve.fileName = "previous.mic";
    std::string message;
    if (!curve.LoadMic(path, &message)) {
        Require(!curve.Loaded() && curve.fileName.empty() && curve.y.empty(), "a refused .mic file left a curve");
        Require(!message.empty(), "a refused .mic file gave no message");
        Require(curve.DbAt(1000.0f) == 0.0f, "an empty curve compensates");
        return 0;
    }
    Require(curve.x.size() >= 5 && curve.x.size() == curve.y.size(), "an accepted curve of fewer than 5 knots");
    Require(std::is_sorted(curve.x.begin(), curve.x.end()), "an accepted curve out of frequency order");
    Require(curve.fileName == path.string(), "the accepted file's name was not kept");

    // Bin tables of the smallest and a common FFT size, plot points and cursor.
    for (int n : {4, 1024}) {
        std::vector<float> table(static_cast<std::size_t>(n / 2), 1.0f);
        curve.MakeBinGains(table.data(), n, 48000.0f);
        curve.MakeBinDb(table.data(), n, 44100.0f);
        Require(table.front() == 0.0f && table.back() == 0.0f, "the bin table's ends are not zero");
    }
    const std::vector<float> freqs = {0.0f, curve.x.front(), 1000.0f, curve.x.back(), 1e6f};
    std::vector<float> values = {0.0f, 10.0f, -300.0f, 199.0f, 500.0f};
    curve.SubtractFromCurve(freqs.data(), values.data(), static_cast<int>(values.size()));
    Require(values[2] == -300.0f && values[4] == 500.0f, "values outside +-200 dB were changed");
    curve.MakePlotPoints(64);
    Require(curve.plotX.size() == 64 && curve.plotY.size() == 64, "plot points of another count");
    curve.CursorRight(1000);
    Require(curve.cursor == static_cast<int>(curve.x.size()) - 1, "the cursor ran past the last knot");
    curve.CursorLeft(1000);
    Require(curve.cursor == 0, "the cursor ran before the first knot");
    const int at = curve.CursorToFrequency(1000.0f);
    Require(at >= -1 && at < static_cast<int>(curve.x.size()), "the cursor left the knots");
    return 0;
}
