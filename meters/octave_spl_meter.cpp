/*
 * Turns blocks of input samples into octave band levels, a broadband level and noise ratings.
 * Start prepares filters and averagers for the present settings; block messages then lead through
 * MeterBlockMessage to ProcessBlock, which writes its results to the caller's record. Filter and
 * averager state carries over from block to block. A new rate, user time or band time weighting
 * takes effect only with the next Start, which computes the coefficients. The functions at the end
 * format a record as text.
 */
#include "meters/octave_spl_meter.h"

#include <algorithm>

#include "meters/meter_text.h"
#include "meters/noise_rating.h"
#include "meters/octave_spl_data.h"
#include "audio/measure_start.h"

const double kOctaveSplBands[10] = {31.5, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};

// BandMeterLevelReadout compares these values for equality to choose the time letter, so a
// constant changed here has to change there too. An index outside 0 to 2 gives the user time.
double OctSplTimeConstant(int timeIndex, double userTime) {
    switch (timeIndex) {
        case 0: return 1.0;
        case 1: return 0.125;
        case 2: return 0.035;
        default: return userTime;
    }
}

// The block buffer is allocated once at its largest size, so a run needs no allocation. The
// filters are designed for the default rate, and Start repeats this for the rate then set.
OctaveSplEngine::OctaveSplEngine() : block_(new float[MeterStream::kMaxBlock]) {
    SetCoefficients(fs);
    DesignFilters(fs);
    ResetMeasurement();
}

void OctaveSplEngine::SetCoefficients(int rate) {
    pole_ = MeterHighPassPole(rate);
    xPrev_ = yPrev_ = 0;
    SetTimeWeightingCoefficients(rate, userTime, &slow_, &fast_, &impulse_, &linear_);
    slow_.Reset();
    fast_.Reset();
    impulse_.Reset();
    linear_.Reset();
    // Each band has only the averager of the chosen time weighting, while the broadband level runs
    // all four kinds.
    bands_.SetAveragers(rate, userTime, timeIndex);
}

void OctaveSplEngine::DesignFilters(int rate) {
    aFilter_.Design('A', rate);
    cFilter_.Design('C', rate);
    bands_.Design(kOctaveSplBands, 1, rate);
}

void OctaveSplEngine::ResetMeasurement() {
    xPrev_ = yPrev_ = 0;
    aFilter_.Reset();
    cFilter_.Reset();
    linear_.Reset();
    impulse_.Reset();
    fast_.Reset();
    slow_.Reset();
    bands_.Reset();
    // The mean squares are kept outside the bank and the averagers, so resetting those does not
    // clear them.
    std::fill(bandMeanSquare, bandMeanSquare + kBands, 0.0);
    msLinear_ = msImpulse_ = msFast_ = msSlow_ = 0;
}

void OctaveSplEngine::ProcessBlock(const float* x, int n, float offsetDb, COctaveSplData& record) {
    const int weighting = std::clamp(weightingIndex, 0, 2);
    double xp = xPrev_, yp = yPrev_;
    for (int i = 0; i < n; ++i) {
        const double xi = x[i];
        // Removes DC: a constant input adds no difference, and the output shrinks by the pole each
        // sample. From a cleared state, 0.5 and 0.5 give 0.5 and then 0.5 times the pole.
        const double y = xi - xp + pole_ * yp;
        xp = xi;
        yp = y;
        // The bands take the signal before the frequency weighting, so A or C changes the
        // broadband level but not the band levels or the ratings.
        bands_.Process(static_cast<float>(y), bandMeanSquare);
        const double w = weighting == 0 ? aFilter_.Process(y) : weighting == 1 ? cFilter_.Process(y) : y;
        const double s = w * w;
        msFast_ = fast_.Add(s);
        msSlow_ = slow_.Add(s);
        msImpulse_ = impulse_.Add(s);
        msLinear_ = linear_.Add(s);
    }
    // Saved so that the next block continues the high-pass without a jump at the boundary.
    xPrev_ = xp;
    yPrev_ = yp;

    levelLinear = MeterLevelDb(msLinear_, offsetDb);
    levelImpulse = MeterLevelDb(msImpulse_, offsetDb);
    levelFast = MeterLevelDb(msFast_, offsetDb);
    levelSlow = MeterLevelDb(msSlow_, offsetDb);
    for (int k = 0; k < kBands; ++k) record.bandLevels[k] = MeterLevelDb(bandMeanSquare[k], offsetDb);
    // Has to follow the band levels, from which the ratings are computed.
    record.ComputeRatings();
    // In the order of timeIndex, not that of the lines above: index 2 picks levelImpulse and index
    // 3 levelLinear.
    const float levels[4] = {levelSlow, levelFast, levelImpulse, levelLinear};
    record.level = levels[std::clamp(timeIndex, 0, 3)];
    record.weighting = "ACZ"[weighting];
}

bool OctaveSplEngine::Start(MeterStream& s, plat::WindowHandle w, const MeterInput& in, COctaveSplData& record) {
    SetCoefficients(fs);
    DesignFilters(fs);
    // A record read from a file may hold other bands: a run that starts
    // measures the meter's own; one the device refuses leaves the record as it was.
    return audio::StartMeasurement([&] { return s.Start(fs, in.sampleFormat, w); }, [&] {
        ResetMeasurement();
        record.bandCount = kBands;
        std::copy(kOctaveSplBands, kOctaveSplBands + kBands, record.bandFreqs);
        blockCounter = 0;
        // Fixed for the whole run, so the time letter of the read-out matches the averagers set up
        // above.
        record.timeConstant = OctSplTimeConstant(timeIndex, userTime);
    });
}

void OctaveSplEngine::Stop(MeterStream& s) { s.Stop(); }

bool OctaveSplEngine::OnBlockMessage(MeterStream& s, const MeterInput& in, float left, float right,
                                     COctaveSplData& record, bool* repaint) {
    return MeterBlockMessage(s, in, left, right, peakLeft, peakRight, block_.get(), blockCounter, repaint,
                             [&](const float* x, int n, float offset) { ProcessBlock(x, n, offset, record); });
}

std::string BandMeterLevelReadout(int weighting, double timeConstant, double level) {
    std::string text = MeterFormat("L%c", char(weighting));
    // The comparisons are exact: a 'C' record with 0.125 and 71.3 reads "LCF 71.30 dB", with 10 s
    // "LC 71.30 dB".
    if (timeConstant == 1.0) text += 'S';
    else if (timeConstant == 0.125) text += 'F';
    else if (timeConstant == 0.035) text += 'I';
    return text + MeterFormat(" %.2f dB", level);
}

std::string OctSplLevelReadout(const COctaveSplData& r) {
    return BandMeterLevelReadout(r.weighting, r.timeConstant, r.level);
}

// Only RC and NCB carry flags; the others pass 0. An unknown scheme reads like None.
std::string OctSplRatingReadout(const COctaveSplData& r, int scheme) {
    switch (scheme) {
        case kRatingNR: return NoiseRatingReadout(scheme, r.nr, 0);
        case kRatingNC: return NoiseRatingReadout(scheme, r.nc, 0);
        case kRatingPNC: return NoiseRatingReadout(scheme, r.pnc, 0);
        case kRatingRC: return NoiseRatingReadout(scheme, r.rc, r.rcFlags);
        case kRatingNCB: return NoiseRatingReadout(scheme, r.ncb, r.ncbFlags);
        default: return NoiseRatingReadout(kRatingNone, 0, 0);
    }
}

std::string OctSplInfoText(const COctaveSplData& r) {
    std::string text = "Octave band SPL data:\r\n";
    // Keeps the loop inside the record's arrays whatever count the record holds.
    const int n = std::clamp<int>(r.bandCount, 0, COctaveSplData::kMaxBands);
    for (int b = 0; b < n; ++b) text += MeterFormat("%7.1f%7.2f\r\n", r.bandFreqs[b], r.bandLevels[b]);
    text += "Integration time:" + MeterIntegrationTimeText(r.timeConstant) + "\r\n";
    text += MeterFormat("SPL = %.2f dB\r\n", r.level);
    text += "Noise rating: \r\n";
    text += NoiseRatingInfoLine(kRatingNR, r.nr, 0) + "\r\n";
    text += NoiseRatingInfoLine(kRatingNC, r.nc, 0) + "\r\n";
    text += NoiseRatingInfoLine(kRatingPNC, r.pnc, 0) + "\r\n";
    text += NoiseRatingInfoLine(kRatingRC, r.rc, r.rcFlags) + "\r\n";
    return text + NoiseRatingInfoLine(kRatingNCB, r.ncb, r.ncbFlags);
}
