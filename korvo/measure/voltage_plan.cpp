/*
 * Plans measurements that step through a list of voltages, and evaluates the record of each step.
 * The three planning functions fill in tones, crest factor and channel, check the tones against
 * the sample rate, and let PlanVoltages add the voltage list, timing and input scales. A plan is
 * handed out on success; a refusal leaves the caller's plan alone and puts its reason in msg. The
 * analysis functions take the same plan, so they look for amplitudes at the planned tones. They
 * window the samples in place, so a buffer must not be analysed twice.
 */
#include "korvo/measure/voltage_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "korvo/core/korvo_tone.h"
#include "korvo/core/korvo_ui_util.h"

namespace {

constexpr int kAnalysisWindow = 2;

// The highest frequency the sine generator plays at a rate.
bool ToneAboveGenerator(float f, int rate) { return !(static_cast<double>(f) <= rate / 2.1); }

// Returns false so that a check can set its message and fail in one statement.
bool Refuse(std::string& msg, const char* text) {
    msg = text;
    return false;
}

std::string VmaxText(const char* format, float vmax) {
    char text[200];
    std::snprintf(text, sizeof text, format, static_cast<double>(vmax));
    return text;
}

// The step counts: 201 or more, or fewer than 1, end the planning.
bool StepsOk(int n, std::string& msg) {
    // A linear list holds one value more than its steps, so the largest accepted count, 200, fills
    // the 201 places exactly.
    if (n >= kKorvoMaxVoltageSteps) return Refuse(msg, kKorvoTooManyStepsText);
    if (n < 1) return Refuse(msg, kKorvoTooFewStepsText);
    return true;
}

// The lowest start voltage: -100 dB of the full-scale output.
bool StartOk(float start, const KorvoDeviceSetup& d, std::string& msg) {
    // With an output of 1412 mV and a gain of 10 the lowest start is 10 / 100000 = 0.0001 V.
    if (start < d.LineOutFSmV * d.PowerAmpGain / 1412.0f / 100000.0f) return Refuse(msg, kKorvoMinVoltageText);
    return true;
}

bool StopOk(float stop, const KorvoDeviceSetup& d, float crest, const char* format, std::string& msg) {
    const float vmax = KorvoStopVoltageLimit(d, crest);
    // A stop voltage equal to the limit passes; the refusal text names the limit itself.
    if (vmax < stop) {
        msg = VmaxText(format, vmax);
        return false;
    }
    return true;
}

// What the three windows' plannings share after the tone checks: the steps,
// the lowest voltage (where the window has that check), the highest, the
// voltage list, then the step timing at the lower tone and the input scales
// in mV (or V); false when a step's record does not fit the capture buffers.
struct VoltageFields {
    // The callers fill this struct by position. Several neighbours share a type, so a changed
    // order would still compile and swap values silently.
    int n;
    float start, stop;
    bool logarithmic;
    float intgTime, transTime;
    bool lowLimit;       // the -100 dB check of the start voltage
    const char* vmaxFormat;
    bool volts;          // input scales in V, else mV
};
// Needs f1, rate, crest and ioDelay already set in p. The first failing check decides the message,
// and p may be partly filled on failure, which is why the callers pass a local plan.
bool PlanVoltages(KorvoVoltagePlan& p, const KorvoDeviceSetup& d, const VoltageFields& v, std::string& msg) {
    if (!StepsOk(v.n, msg)) return false;
    if (v.lowLimit && !StartOk(v.start, d, msg)) return false;
    if (!StopOk(v.stop, d, p.crest, v.vmaxFormat, msg)) return false;
    p.volts = KorvoVoltageSteps(v.start, v.stop, v.n, v.logarithmic);
    if (!KorvoStepTimingFor(p.f1, p.rate, v.intgTime, v.transTime, p.ioDelay, kKorvoVoltageMinTransient, p.timing))
        return Refuse(msg, kKorvoRecordTooLongText);
    KorvoInputScales(d, p.scaleLeft, p.scaleRight);
    // The scales come in volts; a factor of 1000 makes the samples millivolts.
    if (!v.volts) {
        p.scaleLeft *= 1000.0f;
        p.scaleRight *= 1000.0f;
    }
    return true;
}

// A percentage or ratio with a zero or non-finite result stored as 0.
float Ratio(double num, double den, double scale) {
    // Written so that a NaN denominator is caught together with zero and negative ones.
    if (!(den > 0.0)) return 0.0f;
    const double r = scale * num / den;
    return std::isfinite(r) ? static_cast<float>(r) : 0.0f;
}

float Finite(double x) { return std::isfinite(x) ? static_cast<float>(x) : 0.0f; }

// THD in percent of harmonics 2 to 6 below half the rate: 100 sqrt(S / (S + H1^2)).
// h2, h3: the second and third harmonic when they count.
float Thd(const float* x, int n, float f, int rate, float h1, float* h2, float* h3) {
    double sum = 0.0;
    for (int k = 2; k <= 6; ++k) {
        // Harmonic k counts when k * f lies below half the rate. At 48000 Hz a 5000 Hz tone has
        // harmonics 2 to 4 counted, since the fifth would be at 25000 Hz.
        if (!(f < static_cast<float>(rate) / (2 * k))) continue;
        float a = 0.0f;
        KorvoToneAmplitude(x, static_cast<float>(k) * f, rate, n, &a);
        sum += static_cast<double>(a) * a;
        // Left unwritten when the harmonic does not count, so the caller must preset the value.
        if (k == 2 && h2) *h2 = a;
        if (k == 3 && h3) *h3 = a;
    }
    // The fundamental is part of the denominator, so the result cannot pass 100: harmonics
    // totalling 4 beside a fundamental of 3 give 4 / 5, or 80 percent.
    return Ratio(std::sqrt(sum), std::sqrt(sum + static_cast<double>(h1) * h1), 100.0);
}

float Amplitude(const float* x, float f, int rate, int n) {
    float a = 0.0f;
    KorvoToneAmplitude(x, f, rate, n, &a);
    return a;
}

}  // namespace

// The meaning of n differs: a logarithmic list asks for n values in total, a linear one takes n
// steps after the start value. Linear from 1 to 2 with n = 4 gives 1, 1.25, 1.5, 1.75 and 2.
std::vector<float> KorvoVoltageSteps(float start, float stop, int n, bool logarithmic) {
    std::vector<float> v;
    if (logarithmic) {
        const int count = std::clamp(n, 1, kKorvoMaxVoltageSteps);
        v.resize(static_cast<std::size_t>(count));
        // The count returned by KorvoLogSpace becomes the final length.
        v.resize(static_cast<std::size_t>(KorvoLogSpace(count, v.data(), start, stop)));
        return v;
    }
    v.push_back(start);
    // Without a rising range the list is the start voltage alone.
    if (!(start < stop) || n < 1) return v;
    const double span = static_cast<double>(stop) - start;
    // The last value is stop itself rather than a computed one, so rounding cannot miss it.
    for (int i = 1; i <= n && static_cast<int>(v.size()) < kKorvoMaxVoltageSteps; ++i)
        v.push_back(i == n ? stop : static_cast<float>(start + i * span / n));
    return v;
}

float KorvoStopVoltageLimit(const KorvoDeviceSetup& d, float crest) {
    // A higher crest factor lowers the limit: 1120 mV with a gain of 10 allows 5 V at a crest of
    // 2, but 10 V at a crest of 1.
    return d.LineOutFSmV * d.PowerAmpGain / crest / 1120.0f;
}

bool KorvoPlanDisplacement(const DisplaceSetup& s, const KorvoDeviceSetup& d, KorvoVoltagePlan& plan,
                           std::string& msg) {
    msg.clear();
    // Built locally and moved out at the end, so a refused setup leaves the caller's plan
    // unchanged.
    KorvoVoltagePlan p;
    p.kind = KorvoVoltageKind::Displacement;
    p.rate = s.DisplacementSamplerate;
    p.f1 = s.DisplacementF1;
    p.imd = s.DisplacementMeasureIMD != 0;
    p.twoTone = p.imd;
    // The factor puts f2 halfway between the eighth and ninth harmonics of f1, so neither f2 nor
    // its sidebands fall on a harmonic: 100 Hz gives 850 Hz, with sidebands at 750 and 950 Hz.
    p.f2 = 8.5f * p.f1;  // the second tone, played with the IMD test only
    p.ratio = p.imd ? 4.0f : 1.0f;
    p.crest = p.imd ? kKorvoCrest41 : kKorvoCrestSine;
    p.responseChannel = s.DisplacementResponseChannel != 0 ? 1 : 0;
    p.sensor = s.DisplacementDoMeasure != 0;
    p.sensitivity = s.DisplacementLaserDistSensitivity;
    p.thdBreak = s.DisplacementTHDbreak;
    p.ioDelay = s.DisplacementIODelay;
    p.pause = s.DisplacementIntraDelay;
    // At 48000 Hz tones up to about 22857 Hz pass.
    if (ToneAboveGenerator(p.f1, p.rate)) return Refuse(msg, kKorvoRateLowText);
    if (!PlanVoltages(p, d,
                      {s.DisplacementNumVoltageSteps, s.DisplacementVoltageStart, s.DisplacementVoltageStop,
                       s.DisplacementUseVoltageStep != 0, s.DisplacementIntgTime, s.DisplacementTransitTime, true,
                       kKorvoDisplaceVmaxFormat, false},
                      msg))
        return false;
    plan = std::move(p);
    return true;
}

bool KorvoPlanDistortion(const DistVStepSetup& s, const KorvoDeviceSetup& d, KorvoVoltagePlan& plan,
                         std::string& msg) {
    msg.clear();
    struct Mode {
        float f1, f2, ratio, crest;
    };
    // Indexed by the mode. The zero frequencies of the first row are not used, because mode 0
    // takes its tone from the settings.
    static constexpr Mode kModes[] = {{0, 0, 1, kKorvoCrestSine},
                                      {250, 8000, 4, kKorvoCrest41},
                                      {60, 7000, 4, kKorvoCrest41},
                                      {13000, 14000, 1, kKorvoCrest11},
                                      {19000, 20000, 1, kKorvoCrest11}};
    KorvoVoltagePlan p;
    p.kind = KorvoVoltageKind::Distortion;
    p.rate = s.VStepDistSampleRate;
    // Keeps the table index valid: a stored 7 is treated as mode 4.
    p.mode = std::clamp(static_cast<int>(s.VStepDistortionMode), 0, 4);
    const Mode& m = kModes[p.mode];
    p.f1 = p.mode == 0 ? s.VStepDistFo : m.f1;
    p.f2 = p.mode == 0 ? p.f1 : m.f2;
    p.twoTone = p.mode != 0;
    p.ratio = m.ratio;
    p.crest = m.crest;
    p.responseChannel = s.VStepDistRespCh != 0 ? 1 : 0;
    p.ioDelay = s.ioDelay;
    p.pause = s.intraPause;
    // The frequency field counts in every mode, although only THD plays it.
    if (ToneAboveGenerator(s.VStepDistFo, p.rate)) return Refuse(msg, kKorvoRateLowText);
    // The fixed upper tones need their own check: mode 4 plays 20000 Hz, so a rate of 32000 Hz is
    // refused here even when the frequency field passes.
    if (p.f2 > static_cast<float>(p.rate / 2)) return Refuse(msg, kKorvoRateLowText);
    if (!PlanVoltages(p, d,
                      {s.VStepDistNumSteps, s.VStepDistStart, s.VStepDistStop, s.VStepDistLogSteps != 0,
                       s.VStepDistIntgTime, s.VStepDistTransTime, true, kKorvoVmaxFormat, false},
                      msg))
        return false;
    plan = std::move(p);
    return true;
}

bool KorvoPlanLinearity(const LinearitySetup& s, const KorvoDeviceSetup& d, KorvoVoltagePlan& plan,
                        std::string& msg) {
    msg.clear();
    KorvoVoltagePlan p;
    p.kind = KorvoVoltageKind::Linearity;
    p.rate = s.LinearitySampleRate;
    // Linearity uses a single tone, so both frequencies are the same.
    p.f1 = p.f2 = s.LinearityFo;
    p.crest = kKorvoCrestSine;
    p.responseChannel = s.LinearityRespY != 0 ? 1 : 0;
    p.ioDelay = s.ioDelay;
    p.pause = s.intraPause;
    if (ToneAboveGenerator(p.f1, p.rate)) return Refuse(msg, kKorvoRateLowText);
    // No lower limit for the start voltage here.
    if (!PlanVoltages(p, d,
                      {s.LinearityNumSteps, s.LinearityStart, s.LinearityStop, s.LinearityLogSteps != 0,
                       s.LinearityIntgTime, s.LinearityTransTime, false, kKorvoVmaxFormat, true},
                      msg))
        return false;
    plan = std::move(p);
    return true;
}

float KorvoStepPeak(const KorvoVoltagePlan& p, const KorvoDeviceSetup& d, float volts) {
    // Gives the peak as a fraction of full scale: crest 1.5, 2 V, gain 10 and 1000 mV give 0.3. At
    // the voltage from KorvoStopVoltageLimit the result is 1000 / 1120, about 0.89, whatever the
    // crest factor.
    return p.crest * volts / d.PowerAmpGain / (d.LineOutFSmV / 1000.0f);
}

KorvoDisplaceStep KorvoAnalyseDisplaceStep(const KorvoVoltagePlan& p, float* response, float* other, int n) {
    KorvoDisplaceStep r{};
    // Both channels get the same window before any amplitude is taken, which keeps their levels
    // comparable.
    KorvoApplyWindow(kAnalysisWindow, other, n);
    KorvoApplyWindow(kAnalysisWindow, response, n);
    const int rate = p.rate;
    const float h1 = Amplitude(response, p.f1, rate, n);
    // Without a sensor the displacement stays 0, and a sensitivity that is not above 0 also gives
    // 0 through Ratio.
    if (p.sensor) r.displacement = Ratio(Amplitude(other, p.f1, rate, n) * 1.412, p.sensitivity, 1.0);
    float h2 = 0.0f, h3 = 0.0f;
    r.thd = Thd(response, n, p.f1, rate, h1, &h2, &h3);
    // The same bounds as in Thd for harmonics 2 and 3, so the flags tell a real 0 from a harmonic
    // that was not measured. At 48000 Hz they are 12000 and 8000 Hz.
    r.hasD2 = p.f1 < static_cast<float>(rate) / 4;
    r.hasD3 = p.f1 < static_cast<float>(rate) / 6;
    r.d2 = r.hasD2 ? Ratio(h2, h1, 100.0) : 0.0f;
    r.d3 = r.hasD3 ? Ratio(h3, h1, 100.0) : 0.0f;
    if (p.imd) {
        const int h = rate / 2;
        const float f1 = p.f1, f2 = p.f2;
        // Warns when the highest product lies above half the rate and is left out below. At 48000
        // Hz, tones of 2500 and 21250 Hz put f2 + f1 at 23750 Hz, still counted, but f2 + 2 * f1
        // at 26250 Hz, taken as 0.
        r.imdWarning = static_cast<float>(h) < 2.0f * f1 + f2;
        const float a2 = Amplitude(response, f2, rate, n);
        const double up1 = static_cast<float>(h) > f1 + f2 ? Amplitude(response, f2 + f1, rate, n) : 0.0;
        const double up2 = static_cast<float>(h) > f2 + 2.0f * f1 ? Amplitude(response, f2 + 2.0f * f1, rate, n) : 0.0;
        // The lower and upper sidebands are added as amplitudes and related to the second tone,
        // not to f1.
        r.md2 = Ratio(Amplitude(response, f2 - f1, rate, n) + up1, a2, 100.0);
        r.md3 = Ratio(Amplitude(response, f2 - 2.0f * f1, rate, n) + up2, a2, 100.0);
    }
    return r;
}

KorvoDistortionStep KorvoAnalyseDistortionStep(const KorvoVoltagePlan& p, float* response, int n) {
    KorvoDistortionStep r{};
    KorvoApplyWindow(kAnalysisWindow, response, n);
    const int rate = p.rate, h = rate / 2;
    const float f1 = p.f1, f2 = p.f2;
    auto A = [&](float f) { return static_cast<double>(Amplitude(response, f, rate, n)); };
    // The upper product at f when it lies below half the rate, else 0.
    auto U = [&](float f) { return static_cast<float>(h) > f ? A(f) : 0.0; };
    double level = 0.0;
    if (p.mode == 0) {
        level = A(f1);
        r.percent = Thd(response, n, f1, rate, static_cast<float>(level), nullptr, nullptr);
    } else {
        const double a1 = A(f1), a2 = A(f2);
        // The two tones combine as a root of squares: 3 and 4 give a level of 5.
        level = std::sqrt(a1 * a1 + a2 * a2);
        if (p.mode <= 2) {
            double sum = 0.0;
            // Takes four sideband pairs around f2; mode 1 looks at 7750 and 8250 Hz first, then
            // 7500 and 8500 Hz. Pair ratios of 0.03 and 0.04 with the rest at 0 give 5 percent.
            for (int k = 1; k <= 4; ++k) {
                const double rk = Ratio(A(f2 - k * f1) + U(f2 + k * f1), a2, 1.0);
                sum += rk * rk;
            }
            r.percent = Finite(100.0 * std::sqrt(sum));
        } else {
            // Modes 3 and 4 use the difference tone, 1000 Hz for both, plus the sum tone if it
            // fits. For 13000 and 14000 Hz the sum is 27000 Hz, which counts as 0 at a rate of
            // 48000 Hz.
            r.percent = Ratio(A(f2 - f1) + U(f2 + f1), a2, 100.0);
        }
    }
    // The distortion plan scales its input in millivolts, hence the division to get volts.
    r.levelV = Finite(level / 1000.0);
    return r;
}

KorvoLinearityStep KorvoAnalyseLinearityStep(const KorvoVoltagePlan& p, float* response, float* excitation, int n) {
    KorvoApplyWindow(kAnalysisWindow, response, n);
    KorvoApplyWindow(kAnalysisWindow, excitation, n);
    KorvoLinearityStep r{};
    // No division by 1000 here, because the linearity plan asks for input scales in volts. A
    // non-finite amplitude is stored as 0.
    r.responseV = Finite(Amplitude(response, p.f1, p.rate, n));
    r.excitationV = Finite(Amplitude(excitation, p.f1, p.rate, n));
    return r;
}
