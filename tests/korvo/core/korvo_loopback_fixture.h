// Korvo's measurements on the pumped virtual loopback (no real time): the
// loopback fixture with the right wire plain (the generator) and the left one
// the device under test, Korvo's buffers and built-in settings, exact float
// samples both ways, and a receiver that hands UM_RECORD_COMPLETE to the run
// under test as its window does. Header-only; a test program using it links
// `platform`.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <wx/event.h>

#include "audio/wave_device.h"
#include "korvo/core/korvo_messages.h"
#include "korvo/core/korvo_playrec.h"
#include "korvo/core/korvo_records.h"
#include "tests/support/loopback_fixture.h"

namespace testkorvo {

// Calls onRecord for every UM_RECORD_COMPLETE posted to target.Handle().
struct RecordForwarder : wxEvtHandler {
    RecordForwarder() : target(this) {
        Bind(plat::EVT_POSTED_MESSAGE, [this](plat::PostedMessageEvent&) {
                if (onRecord) onRecord();
            }, int(UM_RECORD_COMPLETE));
    }
    std::function<void()> onRecord;
    plat::PostTarget target;
};

class KorvoLoopbackTest : public testaudio::LoopbackTest {
protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        audio::LoopbackSettings s = lb.Settings();
        s.right.invert = false;
        lb.SetSettings(s);
        ASSERT_EQ(KorvoBuffersAlloc(), 1);
        KorvoSetRecordDefaults();
        KorvoDeviceSetupGet()->PcmFormat = 5;  // exact samples both ways
    }
    void TearDown() override {
        rx.onRecord = nullptr;
        KorvoPlayStop();
        KorvoRecStop();
        KorvoBuffersFree();
        KorvoRecordsReset();
        LoopbackTest::TearDown();
    }
    void Left(double gainDb, std::vector<double> polynomial = {}, int delay = 0) {
        audio::LoopbackSettings s = lb.Settings();
        s.left.gainDb = gainDb;
        s.left.polynomial = std::move(polynomial);
        s.left.delay = delay;
        lb.SetSettings(s);
    }
    // Pumps until the measuring flag goes down (bounded); both devices closed.
    void RunToEnd() {
        for (int i = 0; i < 2000 && KorvoIsMeasuring(); ++i) Run(4096);
        EXPECT_EQ(KorvoIsMeasuring(), 0);
        EXPECT_FALSE(audio::WaveIsOutputOpen());
        EXPECT_FALSE(audio::WaveIsInputOpen());
    }

    RecordForwarder rx;
};

}  // namespace testkorvo
