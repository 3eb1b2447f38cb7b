/*
 * Copies Korvo's device record field by field into the dialog's values and back. The right-input
 * full scale is computed on the way in and not written on the way out, so an edit of it survives
 * only through LRdiffdB.
 */
#include "korvo/core/korvo_device_values.h"

DeviceSetupValues KorvoDeviceValuesFrom(const KorvoDeviceSetup& d) {
    DeviceSetupValues v;
    v.inDevice = d.InpDeviceNum;
    v.outDevice = d.OutDeviceNum;
    v.pcmFormat = d.PcmFormat;
    v.extensible = d.UseWDM;
    v.chain.lineInFullScaleMv = d.LineInFSmV;
    v.chain.lineOutFullScaleMv = d.LineOutFSmV;
    v.chain.lrDiffDb = d.LRdiffdB;
    v.chain.extLeftGain = d.ExtLeftGain;
    v.chain.extRightGain = d.ExtRightGain;
    v.chain.powerAmpGain = d.PowerAmpGain;
    v.chain.micSensMvPa = d.MicSens;
    v.chain.useMic = d.UseMic;
    v.chain.micChannel = d.micChannel;
    v.lineIn2FullScaleMv = DeviceSetupRightFullScale(d.LineInFSmV, d.LRdiffdB);
    return v;
}

// Fields of d that are not named here keep their contents, so d should already hold the current
// setup.
void KorvoDeviceValuesStore(const DeviceSetupValues& v, KorvoDeviceSetup& d) {
    d.InpDeviceNum = v.inDevice;
    d.OutDeviceNum = v.outDevice;
    d.PcmFormat = v.pcmFormat;
    d.UseWDM = v.extensible;
    d.LineInFSmV = v.chain.lineInFullScaleMv;
    d.LineOutFSmV = v.chain.lineOutFullScaleMv;
    d.LRdiffdB = v.chain.lrDiffDb;
    d.ExtLeftGain = v.chain.extLeftGain;
    d.ExtRightGain = v.chain.extRightGain;
    d.PowerAmpGain = v.chain.powerAmpGain;
    d.MicSens = v.chain.micSensMvPa;
    d.UseMic = v.chain.useMic;
    d.micChannel = v.chain.micChannel;
}
