/*
 * Runs one input sample at a time through two recursive all-pass chains and averages their
 * outputs, with the second chain's output held back by one sample. Design picks the coefficients
 * and must run before Process for the filter to take effect: with zero stages both chains pass
 * their input through and the result is only the mean of two neighbouring samples. All signal
 * history lives in the stage delays and delayedB, so each channel needs its own object. One output
 * comes out per input; dropping samples is left to the caller.
 */
#include "dsp/halfband.h"

#include <initializer_list>

namespace {

// Coefficients of elliptic half-band designs, alternating between the chains
// by size: transition band 0.05·fs (normal) or 0.02·fs (steep) either side of
// fs/4; order 5 normal is the meter's decimator (stop band below −130 dB).
struct CoefficientSet {
    double a[HalfbandFilter::kMaxStages];
    double b[HalfbandFilter::kMaxStages];
};

// Row order − 2 serves a given order. Unlisted trailing coefficients are zero and stay unread,
// since stageCount equals the order.
const CoefficientSet kNormal[5] = {
    {{0.12073211751675449, 0.66320202241939952},
     {0.39036218723450061, 0.89078683265349701}},
    {{0.060297390957124372, 0.41259072036105632, 0.77271565374292339},
     {0.21597144456092948, 0.60435862646583627, 0.92388613865329061}},
    {{0.035832788431062107, 0.2720401433964576, 0.57205719723570025, 0.82712476199732399},
     {0.1340901419430669, 0.42432487127186852, 0.70629214213863944, 0.94150309417375511}},
    {{0.02366831419883467, 0.18989476227180174, 0.43157318062118555, 0.66320202241939952,
      0.86001554249958201},
     {0.090565559049933866, 0.3078575723749043, 0.55167824025079337, 0.76521468637798085,
      0.95247283786675407}},
    {{0.01677466677723562, 0.13902148819717805, 0.33250111173947311, 0.53766105314488,
      0.72141840242158051, 0.88218584020781554},
     {0.065013192744459616, 0.23094129990840923, 0.43649423484203548, 0.63296095513993478,
      0.80378086791112258, 0.95996874048006942}},
};

const CoefficientSet kSteep[5] = {
    {{0.18654192988622226, 0.790200596391607},
     {0.53234944230278713, 0.94167505961042952}},
    {{0.095733139583681237, 0.55671986578830457, 0.86948836574554189},
     {0.3195316086991018, 0.74205327585000158, 0.95997451496317387}},
    {{0.057517185398527154, 0.39220443470006872, 0.71391142835471399, 0.90427015367452268},
     {0.2059330315051795, 0.56933878325241982, 0.82295835650361249, 0.96945815393599766}},
    {{0.038198144521241255, 0.28432674923434886, 0.577049051804713, 0.790200596391607,
      0.92399592787736651},
     {0.14184841446681049, 0.43650058144942716, 0.69552410051239433, 0.86446579990468142,
      0.97528656137640046}},
    {{0.027155856726483182, 0.21303004592041422, 0.46602752012040527, 0.68259076485235193,
      0.83396924102510472, 0.93680311116581549},
     {0.10300238556004077, 0.33933626891036295, 0.58224701385700428, 0.76595528238687738,
      0.88969265368750716, 0.97923872973422221}},
};

// Each stage computes y[n] = c·(x[n] − y[n−2]) + x[n−2], and its output feeds the next stage.
double RunChain(HalfbandFilter::Chain& chain, double x) {
    for (int i = 0; i < chain.stageCount; ++i) {
        HalfbandFilter::Stage& s = chain.stages[i];
        const double y = s.c * (x - s.y2) + s.x2;
        // The older slot must be filled first, or the one-sample-old value would be lost.
        s.x2 = s.x1;
        s.x1 = x;
        s.y2 = s.y1;
        s.y1 = y;
        x = y;
    }
    return x;
}

}  // namespace

void HalfbandFilter::Design(int order, bool steep) {
    if (order >= 2 && order <= kMaxStages) {
        const CoefficientSet& set = (steep ? kSteep : kNormal)[order - 2];
        chainA.stageCount = chainB.stageCount = order;
        for (int i = 0; i < order; ++i) {
            chainA.stages[i].c = set.a[i];
            chainB.stages[i].c = set.b[i];
        }
    } else {
        chainA.stageCount = chainB.stageCount = 1;
        chainA.stages[0].c = 0.23647102099689224;
        chainB.stages[0].c = 0.71454214971260011;
    }
    delayedB = 0;
}

// Clears all kMaxStages stages, even those beyond stageCount, so a later Design with a higher
// order finds no old signal there.
void HalfbandFilter::Reset() {
    for (Chain* chain : {&chainA, &chainB})
        for (Stage& s : chain->stages) s.x1 = s.x2 = s.y1 = s.y2 = 0;
    delayedB = 0;
}

float HalfbandFilter::Process(float x) {
    const double a = RunChain(chainA, x);
    // Reads delayedB before it is overwritten below, which gives the one-sample delay. With the
    // one-stage design after Reset, an input of 1, 0 gives about 0.118, then 0.357.
    const float out = float((a + delayedB) * 0.5);
    delayedB = RunChain(chainB, x);
    return out;
}
