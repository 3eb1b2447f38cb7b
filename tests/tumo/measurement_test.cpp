// Tumo's measurement end to end on the pumped virtual loopback: the left
// input hears a reference resistor and a load (the loopback's divider FIR),
// the right one the generator. Both modes must read the load's impedance as
// the analogue network's closed form gives it; averaging ends the FFT run;
// Stop keeps a late record out of the curve; swapped inputs warn once.
#include "tumo/tumo_measurement.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/event.h>

#include "audio/loopback_network.h"
#include "audio/wave_device.h"
#include "korvo/core/korvo_sweep.h"
#include "tests/support/loopback_fixture.h"
#include "tumo/tumo_calibration.h"
#include "tumo/tumo_capture.h"
#include "tumo/tumo_generator.h"
#include "tumo/tumo_records.h"
#include "tumo/tumo_tsp.h"

namespace {

using cd = std::complex<double>;

LoopbackNetwork Net(const char* text) {
    LoopbackNetwork n;
    std::string error;
    EXPECT_TRUE(LoopbackParseNetwork(text, n, error)) << error;
    return n;
}

// Forwards the engine's message to it, as the main frame does.
struct Forwarder : wxEvtHandler {
    Forwarder() : target(this) {
        Bind(plat::EVT_POSTED_MESSAGE, [this](plat::PostedMessageEvent&) {
                if (measurement) measurement->OnRecordComplete();
            }, int(UM_RECORD_COMPLETE));
    }
    TumoMeasurement* measurement = nullptr;
    plat::PostTarget target;
};

class TumoMeasure : public testaudio::LoopbackTest {
protected:
    static constexpr double kRref = 100.0;

    void SetUp() override {
        LoopbackTest::SetUp();
        ASSERT_EQ(TumoBuffersAlloc(), 1);
        TumoSetRecordDefaults();
        TumoGeneratorReset();
        // Exact samples both ways, so only the network shapes the signal.
        TumoDeviceSetupGet()->format = 5;
        TumoMeasureSetupGet()->genFormat = 5;
        TumoMeasureSetupGet()->ReferenceResistor = float(kRref);
        TumoMeasureSetupGet()->IntraDelay = 0.0f;
        TumoMeasurement::Hooks hooks;
        hooks.newDocument = [this] { doc.New(); };
        hooks.frameReady = [this] {
            ++frames;
            const TumoMeasureSetup& s = *TumoMeasureSetupGet();
            estimator.Process({doc.left.data(), doc.right.data(), s.FFTLength, s.SampleRate, s.AvgType,
                               s.ReferenceResistor, s.RefChannel, s.LowCutOffHz, s.HighCutOffHz},
                              *TumoCalibrationGet(), doc.curve);
        };
        hooks.showLevels = [this](float l, float r) { levels.emplace_back(l, r); };
        hooks.warn = [this](const std::string& text) { warnings.push_back(text); };
        hooks.resetAverages = [this] { estimator.RequestReset(); };
        measurement = std::make_unique<TumoMeasurement>(doc, hooks);
        rx.measurement = measurement.get();
    }
    void TearDown() override {
        rx.measurement = nullptr;
        measurement.reset();
        TumoPlayStop();
        TumoRecStop();
        TumoRecordsReset();
        LoopbackTest::TearDown();
    }
    void UseNetwork(const LoopbackNetwork& net, int rate) {
        audio::LoopbackSettings s = lb.Settings();
        s.right.invert = false;
        s.left.hasNetwork = true;
        s.left.network = net;
        s.networkRref = kRref;
        lb.SetSettings(s);
        load = net;
    }
    // The load's impedance at f from its equivalent circuit.
    cd Expected(double f) const {
        const double w = 2 * std::numbers::pi * f;
        switch (load.kind) {
        case LoopbackNetwork::Resistor: return load.r;
        case LoopbackNetwork::SeriesRL: return cd(load.r, w * load.l);
        case LoopbackNetwork::Driver: {
            const double ws = 2 * std::numbers::pi * load.fs, res = load.re * load.qms / load.qes;
            return cd(load.re, w * load.le) + res / cd(1.0, load.qms * (w / ws - ws / w));
        }
        }
        return 0;
    }
    // Pumps until the run ends (bounded).
    void RunToEnd(std::int64_t limit) {
        for (std::int64_t done = 0; measurement->Running() && done < limit; done += 4096) Run(4096);
    }
    static double PhaseDeg(cd z) { return std::atan(z.imag() / z.real()) * 180 / std::numbers::pi; }

    TumoDocModel doc;
    TumoImpedanceEstimator estimator;
    std::unique_ptr<TumoMeasurement> measurement;
    Forwarder rx;
    LoopbackNetwork load;
    std::vector<std::pair<float, float>> levels;
    std::vector<std::string> warnings;
    int frames = 0;
};

}  // namespace

TEST_F(TumoMeasure, FftModeReadsTheLoadAndLinearAveragingStopsAtMaxAverages) {
    struct Case {
        const char* net;
        int rate;
        double magTol, phaseTol;
    };
    for (const Case& c : {Case{"R 8", 48000, 0.002, 0.1}, Case{"RL 6 0.001", 48000, 0.002, 0.1},
                          Case{"TS 6 50 4 0.5 0.0003", 48000, 0.002, 0.1}, Case{"TS 6 50 4 0.5", 44100, 0.002, 0.1},
                          Case{"TS 6 36.2728 5.51378 0.689222 0.0003", 96000, 0.002, 0.1},
                          Case{"TS 6 50 4 0.5 0.0003", 8000, 0.002, 0.1}}) {
        SCOPED_TRACE(c.net);
        TumoMeasureSetup& s = *TumoMeasureSetupGet();
        s.SampleRate = c.rate;
        s.FFTLength = 32768;
        s.AvgType = 1;
        s.NumAverages = 3;
        s.LowCutOffHz = 20;
        s.HighCutOffHz = std::min(20000.0f, float(c.rate) / 2.2f);
        UseNetwork(Net(c.net), c.rate);
        frames = 0;
        ASSERT_TRUE(measurement->Start(rx.target.Handle()));
        EXPECT_TRUE(audio::WaveIsOutputOpen());
        RunToEnd(20 * 32768);
        EXPECT_FALSE(measurement->Running());
        EXPECT_EQ(frames, 3);
        EXPECT_EQ(measurement->FrameCount(), 3);
        EXPECT_EQ(estimator.Averages(), 3);
        EXPECT_FALSE(audio::WaveIsOutputOpen());
        EXPECT_FALSE(audio::WaveIsInputOpen());
        ASSERT_FALSE(levels.empty());
        EXPECT_GT(levels.back().second, levels.back().first);  // the reference side is the larger
        const int n = s.FFTLength;
        for (int k = int(20.0 * n / c.rate) + 1; k < int(double(s.HighCutOffHz) * n / c.rate); k += 37) {
            const double f = double(k) * c.rate / n;
            const cd z = Expected(f);
            ASSERT_NEAR(estimator.BinMagnitude()[std::size_t(k)], std::abs(z), c.magTol * std::abs(z)) << f;
            ASSERT_NEAR(estimator.BinPhase()[std::size_t(k)], PhaseDeg(z), c.phaseTol) << f;
        }
        if (std::string(c.net) == "R 8") {
            ASSERT_GT(doc.curve.count, 100);
            for (int i = 0; i < doc.curve.count; ++i) {
                ASSERT_NEAR(doc.curve.magnitude[i], 8.0, 0.016) << doc.curve.frequency[i];
                ASSERT_NEAR(doc.curve.phase[i], 0.0, 0.2) << doc.curve.frequency[i];
            }
        }
        EXPECT_EQ(doc.acq.fftLength, 32768);
        EXPECT_EQ(doc.acq.sampleRate, c.rate);
    }
}

// The added-mass estimate from two FFT-mode runs on the loopback: the driver
// in free air, then with 10 g on its cone (its fs, Qms and Qes lowered by
// sqrt(Mms / (Mms + 10 g))). The estimate works on the curve's grid points,
// so its own error depends on where they fall: through the loopback it must
// be what the closed-form curves on the same grid give, and over 10 Hz to
// 1 kHz (a Thiele-Small range) Mms, Vas and Le are the driver's within 2 %.
TEST_F(TumoMeasure, AddedMassEstimateThroughTheLoopbackIsTheClosedFormCurvesOne) {
    TumoMeasureSetup& s = *TumoMeasureSetupGet();
    s.SampleRate = 48000;
    s.FFTLength = 65536;
    s.AvgType = 1;
    s.NumAverages = 1;
    s.LowCutOffHz = 10;
    const char* nets[2] = {"TS 6 50 4 0.5 0.0003", "TS 6 36.2728 5.51378 0.689222 0.0003"};
    for (float high : {1000.0f, 20000.0f}) {
        SCOPED_TRACE(high);
        s.HighCutOffHz = high;
        TumoCurve measured[2], model[2];
        for (int i = 0; i < 2; ++i) {
            UseNetwork(Net(nets[i]), s.SampleRate);
            estimator.RequestReset();
            ASSERT_TRUE(measurement->Start(rx.target.Handle()));
            RunToEnd(20 * 65536);
            ASSERT_GT(doc.curve.count, 100);
            measured[i] = model[i] = doc.curve;
            for (int p = 0; p < model[i].count; ++p) {
                const cd z = Expected(model[i].frequency[p]);
                model[i].magnitude[p] = float(std::abs(z));
                model[i].phase[p] = float(PhaseDeg(z));
            }
        }
        TspEstimate e[2];
        for (int k = 0; k < 2; ++k) {
            const TumoCurve* c = k == 0 ? measured : model;
            TspModel tsp(TspMethod::AddedMass, c[1], &c[0]);
            const std::string summary = tsp.SummaryText();
            ASSERT_FALSE(tsp.BadData()) << summary;
            e[k] = tsp.Calculate({6, 15, 10});
            ASSERT_EQ(e[k].state, kTspElectrical | kTspMechanical | kTspVoiceCoil) << e[k].message;
        }
        for (auto field : {&TspResults::Fs, &TspResults::Qms, &TspResults::Qes, &TspResults::Mms, &TspResults::Vas,
                           &TspResults::Le})
            EXPECT_NEAR(e[0].r.*field, e[1].r.*field, 0.003 * std::fabs(e[1].r.*field));
        EXPECT_NEAR(e[0].r.Le, 0.0003, 0.01 * 0.0003);
        if (high == 1000.0f) {
            // The driver's own: Vas 40 L for D 15 cm, Cms = Vas / (rho c^2 Sd^2), Mms = 1 / ((2 pi fs)^2 Cms).
            const double sd = std::numbers::pi * 0.075 * 0.075, cms = 0.040 / (140449.5 * sd * sd);
            const double mms = 1 / (std::pow(2 * std::numbers::pi * 50, 2) * cms);
            EXPECT_NEAR(e[0].r.Mms, mms, 0.02 * mms);
            EXPECT_NEAR(e[0].r.Vas, 0.040, 0.02 * 0.040);
        }
    }
}

TEST_F(TumoMeasure, FftModeWithoutAveragingRunsUntilStop) {
    TumoMeasureSetup& s = *TumoMeasureSetupGet();
    s.AvgType = 0;
    s.NumAverages = 1;
    UseNetwork(Net("R 8"), 48000);
    ASSERT_TRUE(measurement->Start(rx.target.Handle()));
    for (int i = 0; i < 100 && frames < 5; ++i) Run(32768);
    EXPECT_GE(frames, 5);
    EXPECT_TRUE(measurement->Running());
    measurement->Stop();
    EXPECT_FALSE(measurement->Running());
    EXPECT_FALSE(audio::WaveIsInputOpen());
    const int before = frames;
    measurement->OnRecordComplete();  // a record already on its way
    EXPECT_EQ(frames, before);
}

TEST_F(TumoMeasure, SteppedSineReadsTheLoadAtEveryGeneratedFrequency) {
    struct Case {
        const char* net;
        float low, high;
        double magTol, phaseTol;
    };
    const int rate = 8000;
    for (const Case& c : {Case{"R 8", 100, 141, 0.002, 0.2}, Case{"RL 6 0.001", 1000, 2000, 0.005, 0.5},
                          Case{"TS 6 50 4 0.5 0.0003", 40, 80, 0.005, 0.5}}) {
        SCOPED_TRACE(c.net);
        TumoMeasureSetup& s = *TumoMeasureSetupGet();
        s.SteppedSineMode = 1;
        s.SampleRate = rate;
        s.LowCutOffHz = c.low;
        s.HighCutOffHz = c.high;
        s.IntgTime = 0.001f;
        s.TransitTime = 0.0f;
        UseNetwork(Net(c.net), rate);
        warnings.clear();
        ASSERT_TRUE(measurement->Start(rx.target.Handle()));
        const int steps = int(measurement->Frequencies().size());
        RunToEnd(std::int64_t(steps) * 20000);
        EXPECT_FALSE(measurement->Running());
        EXPECT_TRUE(warnings.empty());
        ASSERT_EQ(doc.curve.count, steps);
        EXPECT_EQ(doc.curve.cursor, steps - 1);
        for (int i = 0; i < doc.curve.count; ++i) {
            const double f = doc.curve.frequency[i];
            const cd z = Expected(f);
            ASSERT_NEAR(doc.curve.magnitude[i], std::abs(z), c.magTol * std::abs(z)) << f;
            ASSERT_NEAR(doc.curve.phase[i], PhaseDeg(z), c.phaseTol) << f;
        }
        EXPECT_FALSE(audio::WaveIsOutputOpen());
    }
}

TEST_F(TumoMeasure, StopMidStepStoresNothingAndSwappedInputsWarnOnce) {
    TumoMeasureSetup& s = *TumoMeasureSetupGet();
    s.SteppedSineMode = 1;
    s.SampleRate = 8000;
    s.LowCutOffHz = 200;
    s.HighCutOffHz = 300;
    s.IntgTime = 0.001f;
    s.TransitTime = 0.0f;
    UseNetwork(Net("R 8"), 8000);
    ASSERT_TRUE(measurement->Start(rx.target.Handle()));
    Run(2048);  // part of the first record
    measurement->Stop();
    EXPECT_FALSE(audio::WaveIsOutputOpen());
    EXPECT_FALSE(audio::WaveIsInputOpen());
    measurement->OnRecordComplete();
    Run(8192);
    EXPECT_EQ(doc.curve.count, 0);

    // The left input (the loudspeaker side here) named the reference.
    s.RefChannel = 0;
    ASSERT_TRUE(measurement->Start(rx.target.Handle()));
    RunToEnd(200000);
    EXPECT_GT(doc.curve.count, 3);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], kTumoExchangeChannelsText);
}

TEST_F(TumoMeasure, AStepThatDoesNotFitRefusesTheRunWithItsMessage) {
    TumoMeasureSetup& s = *TumoMeasureSetupGet();
    s.SteppedSineMode = 1;
    s.IntgTime = 4.0f;
    s.TransitTime = 2.0f;
    EXPECT_FALSE(measurement->Start(rx.target.Handle()));
    EXPECT_FALSE(measurement->Running());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], kTumoStepTooLongText);
    EXPECT_FALSE(audio::WaveIsOutputOpen());

    warnings.clear();
    s.IntgTime = 0.2f;
    s.LowCutOffHz = 1000;
    s.HighCutOffHz = 500;
    EXPECT_FALSE(measurement->Start(rx.target.Handle()));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], kTumoStartAboveStopText);
}

TEST_F(TumoMeasure, AStepThatCannotStartEndsTheRunWithThePointsSoFar) {
    TumoMeasureSetup& s = *TumoMeasureSetupGet();
    s.SteppedSineMode = 1;
    s.SampleRate = 8000;
    s.LowCutOffHz = 200;
    s.HighCutOffHz = 400;
    s.IntgTime = 0.001f;
    s.TransitTime = 0.0f;
    UseNetwork(Net("R 8"), 8000);
    // The owner's pause: the output refuses to open from the third step on.
    TumoMeasurement::Hooks hooks;
    hooks.newDocument = [this] { doc.New(); };
    hooks.pause = [this](int ms) {
        EXPECT_EQ(ms, 10);
        if (doc.curve.count == 2) lb.FailOpen(audio::WaveDir::Out, audio::kWaveErrAllocated);
        measurement->NextStep();
    };
    measurement = std::make_unique<TumoMeasurement>(doc, hooks);
    rx.measurement = measurement.get();
    ASSERT_TRUE(measurement->Start(rx.target.Handle()));
    RunToEnd(200000);
    EXPECT_FALSE(measurement->Running());
    EXPECT_EQ(doc.curve.count, 2);
    EXPECT_FALSE(audio::WaveIsOutputOpen());
    EXPECT_FALSE(audio::WaveIsInputOpen());
    EXPECT_EQ(boxes.size(), 1u);  // the device's error text
    lb.FailOpen(audio::WaveDir::Out, 0);
}

// Through the loopback in both modes: a short (the load side silent) reads
// 0 ohm, an open load (both inputs the generator) stores nothing and says
// so, a resistor reads itself.
TEST_F(TumoMeasure, AShortReadsZeroAndAnOpenLoadStoresNothingInBothModes) {
    enum Load { Short, Open, Resistor };
    for (bool stepped : {false, true}) {
        for (Load load : {Short, Open, Resistor}) {
            SCOPED_TRACE(std::to_string(stepped) + " " + std::to_string(int(load)));
            TumoMeasureSetup& s = *TumoMeasureSetupGet();
            s.SteppedSineMode = stepped ? 1 : 0;
            s.SampleRate = 8000;
            s.FFTLength = 32768;
            s.AvgType = 1;
            s.NumAverages = 1;
            s.LowCutOffHz = stepped ? 200 : 20;
            s.HighCutOffHz = stepped ? 300 : 3000;
            s.IntgTime = 0.001f;
            s.TransitTime = 0.0f;
            audio::LoopbackSettings ls = lb.Settings();
            ls.left = {};
            ls.right = {};
            if (load == Short) ls.left.gainDb = -200;
            if (load == Resistor) {
                ls.left.hasNetwork = true;
                ls.left.network = Net("R 8");
                ls.networkRref = kRref;
            }
            lb.SetSettings(ls);
            warnings.clear();
            estimator.RequestReset();
            ASSERT_TRUE(measurement->Start(rx.target.Handle()));
            RunToEnd(40 * 32768);
            EXPECT_FALSE(measurement->Running());
            if (load == Open) {
                EXPECT_EQ(doc.curve.count, 0);
                if (stepped) EXPECT_EQ(warnings, std::vector<std::string>{kTumoNoCurrentText});
                else EXPECT_TRUE(estimator.NoCurrent());
                continue;
            }
            EXPECT_FALSE(estimator.NoCurrent());
            ASSERT_GT(doc.curve.count, 3);
            for (int i = 0; i < doc.curve.count; ++i)
                ASSERT_NEAR(doc.curve.magnitude[i], load == Short ? 0.0 : 8.0, 0.02) << doc.curve.frequency[i];
        }
    }
}

namespace {

// Receives the calibration capture's messages as the calibration dialog does.
struct CaptureReceiver : wxEvtHandler {
    CaptureReceiver() : target(this) {
        Bind(plat::EVT_POSTED_MESSAGE, [this](plat::PostedMessageEvent&) { ++periods; }, int(UM_RECORD_COMPLETE));
        Bind(plat::EVT_POSTED_MESSAGE, [this](plat::PostedMessageEvent&) {
                ended = true;
                TumoRecStop();
                TumoPlayStop();
            }, int(UM_CAPTURE_END));
    }
    int periods = 0;
    bool ended = false;
    plat::PostTarget target;
};

// The right input 1 dB low and 3 frames late: calibrated from the summed
// capture of four pink periods, both modes then read an 8-ohm resistor right
// with either input as the reference, where the uncalibrated readings are off.
TEST_F(TumoMeasure, CalibrationCorrectsTheRightInputsGainAndDelayInBothModes) {
    const int rate = 48000, n = 32768;
    TumoMeasureSetup& s = *TumoMeasureSetupGet();
    s.SampleRate = rate;
    s.FFTLength = n;
    s.LowCutOffHz = 20;
    s.HighCutOffHz = 20000;
    for (int ref : {1, 0}) {
        SCOPED_TRACE(ref);
        audio::LoopbackSettings ls = lb.Settings();
        ls.left = {};
        ls.right = {};
        ls.right.gainDb = -1.0;
        ls.right.delay = 3;
        lb.SetSettings(ls);

        // Both inputs on the generator.
        TumoCalibrationClear(*TumoCalibrationGet());
        CaptureReceiver rx2;
        TumoSetNoiseLevel(0.0f);
        TumoSetPinkCorner(100.0f);
        ASSERT_EQ(TumoPinkNoisePeriodic(n, TumoGenBuffer(), rate), 1);
        ASSERT_EQ(TumoPlayLoop(2, 2, TumoGenBuffer(), n, rate), 1);
        ASSERT_EQ(TumoFftCaptureStart(2, rate, n, 4, rx2.target.Handle()), 1);
        for (int i = 0; i < 40 && !rx2.ended; ++i) Run(n / 4);
        ASSERT_TRUE(rx2.ended);
        EXPECT_EQ(rx2.periods, 4);
        float* held = TumoGenBuffer() + n;
        const TumoCalResult r = TumoCalibrationCompute(TumoCaptureLeft(), TumoCaptureRight(), n, rx2.periods, held);
        ASSERT_TRUE(r.taken);
        EXPECT_FALSE(r.warn);
        EXPECT_NEAR(20 * std::log10(r.ratio), 1.0, 0.005);
        TumoCalibrationStore(held, n, rate, r.ratio, *TumoCalibrationGet());

        // The resistor behind the reference resistor, on the input that is not the reference.
        audio::LoopbackChannel& load = ref == 1 ? ls.left : ls.right;
        load.hasNetwork = true;
        load.network = Net("R 8");
        ls.networkRref = kRref;
        lb.SetSettings(ls);
        s.RefChannel = ref;

        for (bool calibrated : {true, false}) {
            SCOPED_TRACE(calibrated);
            if (!calibrated) TumoCalibrationClear(*TumoCalibrationGet());
            s.SteppedSineMode = 0;
            s.AvgType = 1;
            s.NumAverages = 2;
            s.LowCutOffHz = 20;
            s.HighCutOffHz = 20000;
            estimator.RequestReset();
            ASSERT_TRUE(measurement->Start(rx.target.Handle()));
            RunToEnd(20 * n);
            ASSERT_GT(doc.curve.count, 100);
            double worstMag = 0, worstPhase = 0;
            for (int i = 0; i < doc.curve.count; ++i) {
                worstMag = std::max(worstMag, std::fabs(doc.curve.magnitude[i] - 8.0));
                worstPhase = std::max(worstPhase, std::fabs(double(doc.curve.phase[i])));
            }
            if (calibrated) {
                EXPECT_LE(worstMag, 0.016);
                EXPECT_LE(worstPhase, 0.2);
            } else {
                EXPECT_GT(worstMag, 0.5);
            }

            // Stepped sine up to 15 kHz, where three frames turn the channels by far more than 90 degrees.
            s.SteppedSineMode = 1;
            s.LowCutOffHz = 10000;
            s.HighCutOffHz = 15000;
            warnings.clear();
            ASSERT_TRUE(measurement->Start(rx.target.Handle()));
            const int steps = int(measurement->Frequencies().size());
            RunToEnd(std::int64_t(steps) * 40000);
            EXPECT_TRUE(warnings.empty());
            ASSERT_EQ(doc.curve.count, steps);
            EXPECT_GE(doc.curve.frequency[steps - 1], 14000.0f);
            for (int i = 0; i < doc.curve.count && calibrated; ++i) {
                EXPECT_NEAR(doc.curve.magnitude[i], 8.0, 0.016) << doc.curve.frequency[i];
                EXPECT_NEAR(doc.curve.phase[i], 0.0, 0.2) << doc.curve.frequency[i];
            }
            if (!calibrated) EXPECT_GT(std::fabs(doc.curve.phase[0]), 5.0);
        }
    }
}

}  // namespace

// Inputs that hold nothing to measure with: both silent (the generator's
// signal lost on the way), or a value that is no number on the load side. In
// both modes the first record stops the run with one message and leaves the
// curve empty.
TEST_F(TumoMeasure, SilentInputsOrSamplesThatAreNoNumbersStopTheRunAndStoreNothing) {
    struct Case {
        const char* what;
        int stepped;
        bool silent;
        const char* text;
    };
    for (const Case& c : {Case{"silent, FFT", 0, true, kTumoNoSignalText},
                          Case{"silent, stepped", 1, true, kTumoNoSignalText},
                          Case{"no number, FFT", 0, false, kKorvoNonFiniteText},
                          Case{"no number, stepped", 1, false, kKorvoNonFiniteText}}) {
        SCOPED_TRACE(c.what);
        TumoMeasureSetup& s = *TumoMeasureSetupGet();
        s.SteppedSineMode = c.stepped;
        s.SampleRate = 8000;
        s.FFTLength = 32768;
        s.AvgType = 1;
        s.NumAverages = 3;
        s.LowCutOffHz = 200;
        s.HighCutOffHz = 400;
        s.IntgTime = 0.001f;
        s.TransitTime = 0.0f;
        UseNetwork(Net("R 8"), 8000);
        audio::LoopbackSettings ls = lb.Settings();
        if (c.silent) {
            ls.left.gainDb = ls.right.gainDb = -200;
        } else {
            ls.left.polynomial = {1e300};  // any sound past float's range: infinite samples
        }
        lb.SetSettings(ls);
        warnings.clear();
        frames = 0;
        ASSERT_TRUE(measurement->Start(rx.target.Handle()));
        RunToEnd(40 * 32768);
        EXPECT_FALSE(measurement->Running());
        EXPECT_FALSE(audio::WaveIsOutputOpen());
        EXPECT_FALSE(audio::WaveIsInputOpen());
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0], c.text);
        EXPECT_EQ(frames, 0) << "no spectrum reached the view";
        EXPECT_FALSE(doc.newData);
        if (c.stepped) EXPECT_EQ(doc.curve.count, 0);
        ls.left.gainDb = ls.right.gainDb = 0;
        ls.left.polynomial.clear();
        lb.SetSettings(ls);
    }
}
