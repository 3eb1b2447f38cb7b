// Korvo's voltage-stepped measurements without a window: what the
// displacement, distortion-against-amplitude and linearity windows share.
// Planning turns a window's settings record and the device setup into a
// KorvoVoltagePlan (the voltage list, the tones, the crest factor, the step
// timing, the input scales) or refuses it with the message the user sees;
// the step analyses turn one step's scaled record into that window's numbers.
// The run itself (playing, recording, the chain of steps) is KorvoVoltageRun
// (voltage_run.h).
#pragma once

#include <string>
#include <vector>

#include "korvo/core/korvo_records.h"
#include "korvo/core/korvo_sweep.h"

// Peak over rms of the step's signal: one sine, two tones 4 : 1, two tones 1 : 1.
inline constexpr float kKorvoCrestSine = 1.4142135f, kKorvoCrest41 = 1.718f, kKorvoCrest11 = 2.0f;
inline constexpr int kKorvoMaxVoltageSteps = 201;       // values a voltage list holds
inline constexpr float kKorvoVoltageMinTransient = 0.05f;  // s, the shortest transient of a step

// Messages of the planning and of a step.
inline constexpr const char* kKorvoTooManyStepsText = "Reduce number of voltage steps (<200)!";
inline constexpr const char* kKorvoTooFewStepsText = "Increase number of voltage steps";
inline constexpr const char* kKorvoMinVoltageText = "Min. output voltage very low (<-100dBFS)!";
inline constexpr const char* kKorvoDisplaceVmaxFormat =
    "Max. output voltage (stop value) too high for current power amp. gain!\n\n Enter Vmax < %fV rms";
inline constexpr const char* kKorvoVmaxFormat = "Max. output voltage too high for current power amp. gain!\n\n Enter Vmax < %fV";
inline constexpr const char* kKorvoRateLowText = "Error:Sample rate low for current frequency!";
inline constexpr const char* kKorvoImdAboveHalfRateText = "Error: IMD frequency f2+2f1 > samplerate/2!";

// log: n values by KorvoLogSpace; linear: n + 1 values start + i (stop - start) / n, the last
// exactly stop (a start at or above stop gives {start}); never more than 201 values
std::vector<float> KorvoVoltageSteps(float start, float stop, int n, bool logarithmic);
float KorvoStopVoltageLimit(const KorvoDeviceSetup& d, float crest);  // LineOutFSmV*PowerAmpGain/crest/1120
enum class KorvoVoltageKind { Displacement, Distortion, Linearity };
struct KorvoVoltagePlan {
    KorvoVoltageKind kind = KorvoVoltageKind::Linearity;
    std::vector<float> volts;          // V rms
    int rate = 48000, mode = 0;        // mode: distortion 0 THD, 1 DIN, 2 SMPTE, 3 CCIF 13+14, 4 CCIF 19+20
    float f1 = 0, f2 = 0;              // tones as planned; the run replaces them by the generated ones
    bool twoTone = false;  float ratio = 1, crest = kKorvoCrestSine;
    int responseChannel = 0;           // 0 left, 1 right (linearity: LinearityRespY)
    bool sensor = false, imd = false;  float sensitivity = 30, thdBreak = 100;   // displacement
    float ioDelay = 0, pause = 0.2f;   // s
    KorvoStepTiming timing{};
    float scaleLeft = 1, scaleRight = 1;   // per unit of full scale: mV, or V for linearity
};
// Each window's planning: false with the message to show (nothing started,
// the plan untouched); the plan is whole when true. The checks come in the
// window's order: the tone against the rate, the number of steps, the lowest
// voltage (displacement and distortion), the highest voltage, the record length.
bool KorvoPlanDisplacement(const DisplaceSetup&, const KorvoDeviceSetup&, KorvoVoltagePlan&, std::string& msg);
bool KorvoPlanDistortion(const DistVStepSetup&, const KorvoDeviceSetup&, KorvoVoltagePlan&, std::string& msg);
bool KorvoPlanLinearity(const LinearitySetup&, const KorvoDeviceSetup&, KorvoVoltagePlan&, std::string& msg);
// peak of a step in full-scale units: crest * v / PowerAmpGain / (LineOutFSmV / 1000)
float KorvoStepPeak(const KorvoVoltagePlan& p, const KorvoDeviceSetup& d, float volts);
// one step's analysis on scaled buffers, not yet windowed (each gets window type 2 in place)
struct KorvoDisplaceStep { float thd, d2, d3, md2, md3, displacement; bool hasD2, hasD3, imdWarning; };
KorvoDisplaceStep KorvoAnalyseDisplaceStep(const KorvoVoltagePlan& p, float* response, float* other, int n);
struct KorvoDistortionStep { float levelV, percent; };
KorvoDistortionStep KorvoAnalyseDistortionStep(const KorvoVoltagePlan& p, float* response, int n);
struct KorvoLinearityStep { float excitationV, responseV; };
KorvoLinearityStep KorvoAnalyseLinearityStep(const KorvoVoltagePlan& p, float* response, float* excitation, int n);
