/*
 * Turns blocks of input samples into sound levels and passes them on to a level history and a
 * graph. OnBlockMessage takes one block along the whole path: it notes the peak, reads the
 * measuring channel, lets ProcessBlock filter and average it, and hands the results to Cadence,
 * which logs them and advances the clock. Filter state and extremes carry over from block to
 * block, so a new run needs the reset that Start makes.
 */
#include "meters/spl_meter.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "meters/spl_history.h"
#include "meters/spl_view_model.h"
#include "platform/message_box.h"
#include "audio/measure_start.h"

SplMeterEngine::SplMeterEngine() : block_(new float[MeterStream::kMaxBlock]) {
    SetCoefficients(fs);
    DesignWeightingFilters(fs);
}

void SplMeterEngine::SetCoefficients(int rate) {
    pole_ = MeterHighPassPole(rate);
    SetTimeWeightingCoefficients(rate, 0, &slow_, &fast_, &impulse_, &leqAvg_);
    SetTimeWeightingCoefficients(rate, 0, nullptr, nullptr, nullptr, &lieqAvg_);
}

void SplMeterEngine::DesignWeightingFilters(int rate) {
    aFilter_.Design('A', rate);
    cFilter_.Design('C', rate);
}

void SplMeterEngine::ResetMeasurement() {
    xPrev_ = yPrev_ = 0;
    aFilter_.Reset();
    cFilter_.Reset();
    leqAvg_.Reset();
    lieqAvg_.Reset();
    impulse_.Reset();
    fast_.Reset();
    slow_.Reset();
    cPeakSquare = 0;
    overload = false;
    msLeq = msLieq = msI = msF = msS = 0;
    leq = lieq = li = -200;
    lf = ls = lcpk = lcpkSecond = lcpkMax = -200;
    secondEnded_ = false;
    // The extremes start crossed, so a first level of 65 dB becomes both minimum and maximum.
    // blockCounter is not reset here: Start does that itself, and a restart during a run keeps its
    // count.
    liMin = lfMin = lsMin = 200;
    liMax = lfMax = lsMax = -100;
    elapsed = 0;
    elapsedBlocks_ = 0;
}

void SplMeterEngine::ProcessBlock(const float* x, int n, float offsetDb) {
    const int levelIndex = MeterLetterIndex("ACZ", levelLetter);
    const int leqIndex = MeterLetterIndex("ACZ", leqLetter);
    double cMax = 0;
    double xp = xPrev_, yp = yPrev_;
    for (int i = 0; i < n; ++i) {
        const double xi = x[i];
        // A constant input makes xi - xp zero, leaving y to shrink by the factor pole_ per sample;
        // that is how DC is removed.
        const double y = xi - xp + pole_ * yp;
        xp = xi;
        yp = y;
        const double a = aFilter_.Process(y);
        const double c = cFilter_.Process(y);
        // The order must follow "ACZ": the letter 'C' has index 1 and so picks c * c.
        const double squares[3] = {a * a, c * c, y * y};
        if (squares[1] > cMax) cMax = squares[1];
        const double s = squares[levelIndex];
        msF = fast_.Add(s);
        msS = slow_.Add(s);
        msI = impulse_.Add(s);
        msLeq = leqAvg_.Add(squares[leqIndex]);
        // LIeq averages the impulse-weighted output, so msI must be updated first.
        msLieq = lieqAvg_.Add(msI);
    }
    xPrev_ = xp;
    yPrev_ = yp;
    cPeakSquare = cMax;

    leq = MeterLevelDb(msLeq, offsetDb);
    lieq = MeterLevelDb(msLieq, offsetDb);
    li = MeterLevelDb(msI, offsetDb);
    lf = MeterLevelDb(msF, offsetDb);
    ls = MeterLevelDb(msS, offsetDb);
    lcpk = MeterLevelDb(cMax, offsetDb);
    // The extremes see one value per block, the level after its last sample.
    liMax = std::max(liMax, li);
    liMin = std::min(liMin, li);
    lfMax = std::max(lfMax, lf);
    lfMin = std::min(lfMin, lf);
    lsMax = std::max(lsMax, ls);
    lsMin = std::min(lsMin, ls);
    // The second's peak starts again from the first block after a second's end.
    lcpkSecond = secondEnded_ ? lcpk : std::max(lcpkSecond, lcpk);
    secondEnded_ = false;
    lcpkMax = std::max(lcpkMax, lcpk);
}

void SplMeterEngine::NotePeak(float measuringPeak) {
    if (measuringPeak > 0.98f) overload = true;
}

// A tenth of a second, cut to whole samples: 44100 / 10 = 4410 and 4410 / 44100 = 0.1 s, while a
// rate of 11025 would give 1102 / 11025, just under 0.1 s.
double SplMeterEngine::BlockDuration() const { return fs > 0 ? double(fs / 10) / fs : 0.1; }

bool SplMeterEngine::Cadence(CSplHistory* history, SplViewModel* graph) {
    // An elapsed time equal to loggingTime is still logged; only later blocks take the other
    // branch.
    const bool logging = recordHistory && history && !(elapsed > loggingTime);
    ++blockCounter;
    if (logging) {
        // Blocks 1 to 9 also leave elapsed at 0. Block 10 writes the first fast entry and, since
        // 10 % 10 is 0, the first second entry as well.
        if (blockCounter < 10) return false;  // the averagers warm up
        history->AppendFast(lf);
        if (graph) graph->lf = lf;
        history->lieq = lieq;
        if (blockCounter % 10 == 0) {
            history->AppendSecond(leq, ls, li, lcpkSecond, overload ? 1 : 0);
            if (graph) graph->SetLevels(leq, ls, li, lcpkSecond);
            history->SetStatistics(lsMax, lsMin, lfMax, lfMin, liMax, liMin, lcpkMax);
            secondEnded_ = true;
            overload = false;
        }
    } else {
        if (graph) graph->lf = lf;
        if (blockCounter % 10 == 0) {
            if (graph) graph->SetLevels(leq, ls, li, lcpkSecond);
            secondEnded_ = true;
            overload = false;
        }
    }
    elapsed = double(++elapsedBlocks_) * BlockDuration();
    return blockCounter % 5 == 0;
}

bool SplMeterEngine::Start(MeterStream& s, plat::WindowHandle w, const MeterInput& in, CSplHistory* history) {
    static constexpr const char* kNoHistoryText =
        "No available memory for full history record!\nPlease use shorter integration time!";
    SetCoefficients(fs);
    DesignWeightingFilters(fs);
    const double delta = BlockDuration();
    // A logging time the history cannot hold: said before the input opens, and the run goes without.
    if (recordHistory && history && !history->Holds(loggingTime, 10 * delta, delta)) {
        plat::MessageBox(kNoHistoryText);
        recordHistory = false;
    }
    // The history (logged or read from a file) is replaced only by a run
    // whose input opened; one the device refuses leaves it as it was.
    return audio::StartMeasurement([&] { return s.Start(fs, in.sampleFormat, w); }, [&] {
        ResetMeasurement();
        blockCounter = 0;
        if (!recordHistory || !history) return;
        // A failure here does not end the run: with recordHistory cleared, Cadence takes its
        // branch without logging.
        if (!history->Begin(leqLetter, levelLetter, loggingTime, 10 * delta, delta)) {
            recordHistory = false;
            plat::MessageBox(kNoHistoryText);
            return;
        }
        history->startTime = std::int64_t(std::time(nullptr));
        history->recordedTime = 0;
        history->active = 1;
    });
}

void SplMeterEngine::RestartLogging(CSplHistory& history) {
    SetCoefficients(fs);
    ResetMeasurement();
    DesignWeightingFilters(fs);
    history.secondCount = 0;
    history.fastCount = 0;
    history.recordedTime = 0;
    history.startTime = std::int64_t(std::time(nullptr));
}

void SplMeterEngine::Stop(MeterStream& s, CSplHistory* history) {
    s.Stop();
    // Only a run's own history is finished: a history read from a file is
    // never cut by closing the meter.
    if (recordHistory && history && history->active) {
        // Once cleared, a second Stop does not finish the history again.
        history->active = 0;
        history->Finish();
    }
}

bool SplMeterEngine::OnBlockMessage(MeterStream& s, const MeterInput& in, float peakLeft, float peakRight,
                                    CSplHistory* history, SplViewModel* graph, bool* repaint, bool* stopped) {
    if (repaint) *repaint = false;
    if (stopped) *stopped = false;
    if (!s.Running()) return false;
    this->peakLeft = peakLeft = std::max(peakLeft, 1e-5f);
    this->peakRight = peakRight = std::max(peakRight, 1e-5f);
    // The same limit as in Cadence. Stop finishes the history here, and a block still read below
    // is not appended to it, because Cadence sees elapsed past loggingTime.
    if (stopOnLogged && recordHistory && history && loggingTime < elapsed) {
        Stop(s, history);
        if (stopped) *stopped = true;
    }
    const int channel = in.micChannel == 0 ? 0 : 1;
    // Comes before Cadence, so a second that ends with this block carries its overload.
    NotePeak(channel == 0 ? peakLeft : peakRight);
    if (!s.ReadBlock(channel, block_.get(), nullptr)) return false;
    const float offset = MeterSplOffsetDb(in.fullScaleMv[channel], in.gain[channel], in.micSensMvPa);
    ProcessBlock(block_.get(), s.BlockLength(), offset);
    const bool paint = Cadence(history, graph);
    if (repaint) *repaint = paint;
    return true;
}
