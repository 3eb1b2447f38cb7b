// The signal recorder on the virtual loopback with a pumped clock, for the
// tests that record a time record through "Signal Recording": the record
// buffers handed to the bridge, the loopback as the only driver, and the
// recorder's settings (16,384 samples at 48 kHz, trigger at 0.1 of full
// scale, 500 samples before it, "Close after recording").
#pragma once

#include <gtest/gtest.h>

#include "audio/bridge.h"
#include "audio/driver_loopback.h"
#include "audio/wave_device.h"
#include "shell/core/sorv_records.h"
#include "tests/support/loopback_pump.h"

struct SigRecLoopback {
    // Before the frame is made.
    void AttachLoopback() {
        ASSERT_EQ(SorvBuffersAlloc(), 1);
        ASSERT_TRUE(AudioBridgeSetBuffers(SorvRecordLeftGet(), SorvRecordRightGet(), SorvSignalBufferGet()));
        testgui::UseLoopback(lb);
    }
    // After the frame is made.
    void ConfigureRecorder() {
        *SorvDeviceSetupGet() = SorvDeviceSetup{};
        PirMeasParams& p = *SorvPirMeasParamsGet();
        p = PirMeasParams{};
        p.trAcqLength = 16384;
        p.sampleRate = 48000;
        p.triggerValFs = 0.1f;
        p.triggerPreDelaySamples = 500;
        p.triggerWaitTime = 1000.0f;
        p.option4 = 1;
        p.closeAfterRecording = 1;
    }
    // Before the frame goes: an open input closed.
    void CloseInput() {
        if (audio::WaveIsInputOpen()) audio::WaveInClose();
    }
    // After the frame went.
    void DetachLoopback() { audio::WaveDeviceList::SetDrivers({}); }

    audio::LoopbackDriver lb{audio::LoopbackDriver::Clock::Manual};
};
