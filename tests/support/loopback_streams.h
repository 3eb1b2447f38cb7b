// Both directions of a virtual loopback driver opened directly, without the
// wave layer: one stereo output and one stereo input buffer of `frames`
// frames in a sample code (T its sample type: std::int16_t for 2, float for
// 5). Play() queues both and advances the manual clock by `frames`, leaving
// what came back in `in`. Header-only, no toolkit.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/driver_loopback.h"

namespace testloop {

template <class T>
struct LoopbackStreams {
    LoopbackStreams(audio::LoopbackDriver& driver, int rate, int code, int frames)
        : lb(driver), out(std::size_t(2 * frames), T{}), in(std::size_t(2 * frames), T{}), frames_(frames) {
        ho.data = reinterpret_cast<std::uint8_t*>(out.data());
        ho.bufferLength = std::uint32_t(out.size() * sizeof(T));
        hi.data = reinterpret_cast<std::uint8_t*>(in.data());
        hi.bufferLength = std::uint32_t(in.size() * sizeof(T));
        auto done = [](void*, audio::WaveHeader*) {};
        opened = lb.Open(audio::WaveDir::Out, 0, 2, rate, code, done, nullptr, so) == 0 &&
                 lb.Open(audio::WaveDir::In, 0, 2, rate, code, done, nullptr, si) == 0 && so->Prepare(&ho) == 0 &&
                 si->Prepare(&hi) == 0 && si->Start() == 0;
    }
    ~LoopbackStreams() {
        if (so) so->Close();
        if (si) si->Close();
    }
    // False when a queue was refused.
    bool Play() {
        if (!opened || so->Queue(&ho) != 0 || si->Queue(&hi) != 0) return false;
        lb.Pump(frames_);
        return true;
    }

    audio::LoopbackDriver& lb;
    std::vector<T> out, in;
    bool opened = false;

private:
    int frames_;
    audio::WaveHeader ho{}, hi{};
    std::unique_ptr<audio::WaveStream> so, si;
};

}  // namespace testloop
