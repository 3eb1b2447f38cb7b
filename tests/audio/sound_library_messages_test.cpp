// The sound libraries' own messages (device probing without a sound card) stay
// off the terminal unless SORV_AUDIO_DEBUG asks for them.
#include <gtest/gtest.h>

#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <cstdlib>
#include <string>

#include "audio/driver_portaudio.h"

namespace {

// Messages each library prints on any machine: a PCM and a server that do
// not exist.
void ProvokeLibraryMessages() {
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "sorv_no_such_pcm", SND_PCM_STREAM_PLAYBACK, 0) == 0) snd_pcm_close(pcm);
    jack_status_t status{};
    jack_client_t* client = jack_client_open("sorv-quiet-test",
                                             static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                             &status, "sorv_no_such_server");
    if (client) jack_client_close(client);
}

TEST(SoundLibraryMessages, ProbingAndLibraryErrorsStayOffTheTerminal) {
    unsetenv("SORV_AUDIO_DEBUG");
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(audio::QuietSoundLibraries());
    audio::PortAudioDriver::Instance().DeviceCount(audio::WaveDir::Out);  // the probing itself
    ProvokeLibraryMessages();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(SoundLibraryMessages, TheDebugVariableLetsThemThrough) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("SORV_AUDIO_DEBUG", "1", 1);
            if (audio::QuietSoundLibraries()) std::_Exit(3);
            ProvokeLibraryMessages();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "sorv_no_such_pcm");
}

}  // namespace
