// Time weightings of the sound level meters: running mean squares, one sample
// per call, in double precision. The coefficients are plain data that the owning
// meter writes (SetTimeWeightingCoefficients) before it resets the averagers.
#pragma once

class Averager {
public:
    virtual ~Averager();
    // Feeds v and returns the new output.
    virtual double Add(double v) = 0;
    // Feeds v × v and returns the new output.
    virtual double AddSquare(double v) = 0;
    // Clears the state; the coefficients stay.
    virtual void Reset() = 0;
    virtual double Get() const = 0;
};

// Exponential average: output += (v − output) · coefficient.
class ExpAverager : public Averager {
public:
    double Add(double v) override;
    double AddSquare(double v) override;
    void Reset() override;
    double Get() const override;

    double output = 0;
    double coefficient = 0.001;
};

// Impulse weighting: a fast rising exponential whose peaks are held and decay
// with a slower coefficient of their own.
class ImpulseAverager : public Averager {
public:
    double Add(double v) override;
    double AddSquare(double v) override;
    void Reset() override;
    double Get() const override;

    double output = 0;
    double rise = 0;
    double riseCoefficient = 0.001;
    double decayCoefficient = 1.0;
};

// Exact linear mean of the first linearLength inputs, then an exponential
// average; with linearLength 1e300 a cumulative mean over the whole run.
class LinAverager : public Averager {
public:
    double Add(double v) override;
    double AddSquare(double v) override;
    void Reset() override;
    double Get() const override;

    double sum = 0;
    double output = 0;
    double coefficient = 0.0001;
    double count = 0;
    double linearLength = 1e300;
};

// The time-weighting coefficients of every meter for the sample rate fs:
// Slow 1 / (fs + 1) and Fast 1 / (0.125·fs + 1) (not the exponential form);
// Impulse rises with 1 − exp(−1 / (0.035·fs)) and its hold decays with
// 1 − exp(−1 / (1.5·fs)); the linear average over T seconds has coefficient
// 1 / (T·fs + 1) and linear length T·fs, or 1e300 (a cumulative mean) when T is 0.
// Any pointer may be null; states are not touched (the meter resets them).
void SetTimeWeightingCoefficients(double fs, double T, ExpAverager* slow, ExpAverager* fast,
                                  ImpulseAverager* impulse, LinAverager* linear);
