// Polyphase IIR half-band low-pass of two all-pass chains, the decimation
// filter of the two-channel meter: H(z) = ½·(A(z²) + z⁻¹·B(z²)), each chain a
// series of stages (c + z⁻²)/(1 + c·z⁻²). Unit gain at 0 Hz, zero at Nyquist
// and half power at a quarter of the sample rate for any coefficients.
#pragma once

class HalfbandFilter {
public:
    static constexpr int kMaxStages = 6;
    struct Stage {
        double c = 0;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    struct Chain {
        int stageCount = 0;
        Stage stages[kMaxStages];
    };

    // order 2 … 6 stages per chain (steep: the narrower transition band), any
    // other order one stage per chain. Sets the delayed chain-B output to 0 but
    // leaves the stage delays (Reset clears them).
    void Design(int order, bool steep);
    void Reset();
    float Process(float x);

    Chain chainA, chainB;
    double delayedB = 0;
};
