#include "meters/octave_spl_data.h"

#include "meters/noise_rating.h"

COctaveSplData::COctaveSplData() { Reset(); }

void COctaveSplData::Reset() {
    for (double& l : bandLevels) l = 0;
    nr = nc = pnc = ncb = rc = 0;
    ncbFlags = rcFlags = 0;
    weighting = 'A';
    level = 0;
    timeConstant = 1.0;
}

void COctaveSplData::ComputeNR() { nr = RateNR(bandLevels); }
void COctaveSplData::ComputeNC() { nc = RateNC(bandLevels + 1); }
void COctaveSplData::ComputePNC() { pnc = RatePNC(bandLevels); }
void COctaveSplData::ComputeRC() { rc = RateRC(bandLevels, &rcFlags); }
void COctaveSplData::ComputeNCB() { ncb = RateNCB(bandLevels, &ncbFlags); }

void COctaveSplData::ComputeRatings() {
    ComputeNR();
    ComputeNC();
    ComputePNC();
    ComputeRC();
    ComputeNCB();
}
