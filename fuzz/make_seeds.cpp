// Writes the seed corpora of the fuzz targets with the programs' own writers
// (fuzz/make-seeds adds the files sox writes). Small good files, one for each
// version a reader accepts. Usage: fuzz_make_seeds <corpus folder>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include <unistd.h>

#include "analyzer/overlay_record.h"
#include "audio/cal_file.h"
#include "audio/wavfile.h"
#include "decay/directivity_data.h"
#include "frwin/fr_overlays.h"
#include "korvo/core/korvo_hsw.h"
#include "korvo/core/korvo_records.h"
#include "korvo/core/korvo_settings.h"
#include "korvo/core/korvo_sub_data.h"
#include "meters/octave_spl_data.h"
#include "meters/third_oct_2ch_data.h"
#include "meters/third_oct_spl_data.h"
#include "platform/profile.h"
#include "shell/core/pir_file.h"
#include "shell/core/settings.h"
#include "tumo/tumo_records.h"
#include "tumo/tumo_settings.h"
#include "tumo/tumo_file.h"
#include "shell/core/sorv_records.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFrames = 24;
int gFailures = 0;

void Check(bool ok, const fs::path& file) {
    if (!ok) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        ++gFailures;
    }
}

float Tone(int frame, int channel) {
    return static_cast<float>(0.9 * std::sin(2 * std::numbers::pi * (frame + 3 * channel) / 8.0));
}

// The simple writer: 8 or 16-bit PCM, or float.
void WriteSimple(const fs::path& file, int bits, int channels) {
    WavFile w;
    int rc = bits == 32 ? w.CreateFloat(file, 8000, channels) : w.CreatePcm(file, 8000, bits, channels);
    for (int i = 0; i < kFrames && rc == kWavOk; ++i)
        for (int c = 0; c < channels && rc == kWavOk; ++c) {
            const float x = Tone(i, c);
            if (bits == 32) rc = w.WriteSampleFloat(x);
            else if (bits == 8) rc = w.WriteSampleInt(static_cast<int>(std::lround((x + 1) * 128)));
            else rc = w.WriteSampleInt(static_cast<int>(std::lround(x * 32767)));
        }
    Check(rc == kWavOk && w.Close() == kWavOk, file);
}

// The block writer: any sample code, plain, float or extensible header.
void WriteBlock(const fs::path& file, int channels, int code, bool extensible) {
    WavSampleBlock block;
    block.Setup(channels, 8000, code);
    for (int i = 0; i < kFrames; ++i)
        for (int c = 0; c < channels; ++c) block.Store(i, c, Tone(i, c));
    const int bytes = code == 5 ? 4 : code;
    WavFormatEx format;
    if (extensible)
        format = code == 5 ? WavMakeExtensibleFloatFormat(channels, 8000, channels == 1 ? 4u : 3u)
                           : WavMakeExtensiblePcmFormat(channels, 8000, bytes, channels == 1 ? 4u : 3u);
    else
        format = code == 5 ? WavMakeFloatFormat(channels, 8000) : WavMakePcmFormat(channels, 8000, bytes);
    WavMmioWriter w;
    bool ok = w.Open(file, format) == WavMmioWriter::kOk &&
              w.Write(block.Bytes(), static_cast<std::size_t>(kFrames) * block.BlockAlign()) == WavMmioWriter::kOk;
    ok = w.Close() == WavMmioWriter::kOk && ok;
    Check(ok, file);
}

void WriteText(const fs::path& file, const std::string& text) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    Check(f && std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fclose(f) == 0, file);
}

// Saves the profile, then moves the file to `file`.
void SaveAs(const plat::Profile& p, const fs::path& file) {
    std::error_code ec;
    const bool ok = p.Save() && (fs::rename(p.FilePath(), file, ec), !ec);
    Check(ok, file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const fs::path corpus = argv[1];
    for (const char* target : {"wav_read", "loopback_impulse", "profile", "settings", "mic_read", "ovs_read", "korvo_settings", "korvo_files", "tumo_settings", "cal_read", "sfo_read", "tum_read", "hsw_read", "ovf_read", "dpf_read"})
        fs::create_directories(corpus / target);
    const fs::path scratch = fs::temp_directory_path() / ("sorv-seeds-" + std::to_string(::getpid()));

    // WavFile reads PCM of 8, 16 and 24 bits, mono or stereo, plain or extensible.
    const fs::path wav = corpus / "wav_read";
    WriteSimple(wav / "pcm8_mono.wav", 8, 1);
    WriteSimple(wav / "pcm16_stereo.wav", 16, 2);
    WriteBlock(wav / "pcm24_mono_fact.wav", 1, 3, false);
    WriteBlock(wav / "pcm16_stereo_extensible.wav", 2, 2, true);
    WriteBlock(wav / "pcm24_stereo_extensible.wav", 2, 3, true);

    // The loopback reads 16, 24 and 32-bit PCM and 32-bit float, any channel count.
    const fs::path imp = corpus / "loopback_impulse";
    WriteBlock(imp / "pcm16_mono.wav", 1, 2, false);
    WriteBlock(imp / "pcm24_stereo.wav", 2, 3, false);
    WriteBlock(imp / "pcm32_mono_extensible.wav", 1, 4, true);
    WriteSimple(imp / "float_mono.wav", 32, 1);
    WriteBlock(imp / "float_stereo_extensible.wav", 2, 5, true);

    // A profile of every kind of value, as the profile writes it.
    {
        plat::Profile p("SorvSoftware", "Seed", scratch);
        p.SetInt("Options", "GridStyle", 1);
        p.SetInt("Options", "Negative", -2147483647 - 1);
        p.SetString("Recent File List", "File1", "/home/user/room a.pir");
        p.SetString("Recent File List", "File2", "back\\slash\nnew line\r trailing ");
        p.SetBinary("Placement", "WindowPlacement", "\x2c\0\0\0\x01\0\0\0", 8);
        p.SetFloat("Devices", "LineInFSmV", 1000.0f);
        p.SetDouble("Settings", "OctSplMagnTop", -12.5);
        p.SetInt("Loopback", "Latency", 480);
        p.SetString("Loopback", "LeftGainDb", "-6.5");
        p.SetString("Loopback", "LeftNoiseDb", "-90");
        p.SetInt("Loopback", "LeftDelay", 12);
        p.SetInt("Loopback", "RightInvert", 1);
        p.SetString("Loopback", "RightPolynomial", "1 0.01 -0.002");
        SaveAs(p, corpus / "profile" / "kinds.conf");
    }
    // The profile is also edited by hand: comments, blank lines, CR LF, blanks around keys.
    WriteText(corpus / "profile" / "by_hand.conf",
              "; edited by hand\r\n\r\n[Loopback]\r\n  Latency = i:2000\r\nLeftPolynomial=s:0.5 0.25\r\n"
              "# comment\r\n[Devices]\r\nMicSens=b:0000a040\r\nbroken line\r\n");

    // .cal files as the device setup saves them: the defaults and a microphone setup.
    {
        CalRecord cal;
        Check(CalFileWrite(corpus / "cal_read" / "defaults.cal", cal) == kCalOk, corpus / "cal_read" / "defaults.cal");
        cal.lineInFullScaleMv = 2450.5f;
        cal.lrDiffDb = -0.35f;
        cal.extLeftGain = 10.0f;
        cal.micSensMvPa = 12.5f;
        cal.useMic = 1;
        cal.micChannel = 1;
        Check(CalFileWrite(corpus / "cal_read" / "microphone_right.cal", cal) == kCalOk,
              corpus / "cal_read" / "microphone_right.cal");
    }

    // .mic files are text that calibration services and users write: a title,
    // comments, blank, comma or tab separators, CR LF, exponents, repeated frequencies.
    WriteText(corpus / "mic_read" / "titled_crlf.mic",
              "Microphone 1234 calibration\r\n* free field\r\n20, -1.5\r\n100, -0.5\r\n1000, 0\r\n"
              "5000, +1.25\r\n20000, 2.5\r\n");
    WriteText(corpus / "mic_read" / "tabs_exponents.mic",
              "\t10\t-3\n\t31.5\t-1e0\n\t1e3\t0.0\n\t1e3\t0.1\n\t8000\t.5\n\t1.6e4\t2E0\n");

    // .ovs overlays as the spectrum views save them: the smallest and a small curve.
    for (int n : {2, 32}) {
        std::vector<float> power(static_cast<std::size_t>(n / 2));
        for (std::size_t i = 0; i < power.size(); ++i) power[i] = 1e-3f / static_cast<float>(i + 1);
        CSpectrumOverlay o;
        o.SetFromPower(power.data(), n, 48000.0f, 1.0f);
        o.micUsed = n == 32;
        o.micSensitivity = 0.0125f;
        o.levelFactor = 1.0f;
        const fs::path file = corpus / "ovs_read" / ("points" + std::to_string(n) + ".ovs");
        std::string message;
        Check(o.SaveOvs(file, message), file);
    }

    // .ovf overlays as the frequency-response views save them (version 257),
    // and a version 256 file without the extra word, written byte by byte.
    for (int n : {2, 32}) {
        std::vector<float> power(static_cast<std::size_t>(n / 2));
        for (std::size_t i = 0; i < power.size(); ++i) power[i] = 0.5f / static_cast<float>(i + 1);
        CSpectrumOverlay o;
        o.SetFromPower(power.data(), n, 44100.0f, 1.0f);
        o.micUsed = n == 32;
        o.micSensitivity = 0.05f;
        o.levelFactor = 0.5f;
        const fs::path file = corpus / "ovf_read" / ("points" + std::to_string(n) + ".ovf");
        std::string message;
        Check(o.SaveOvf(file, message), file);
    }
    {
        std::string v256("OVF\0", 4);
        auto word = [&](std::uint32_t w) {
            for (int i = 0; i < 4; ++i) v256 += static_cast<char>((w >> (8 * i)) & 0xFF);
        };
        auto real = [&](float f) { word(std::bit_cast<std::uint32_t>(f)); };
        word(256);
        word(8);
        real(6000.0f);
        real(48000.0f);
        word(0);
        real(1.0f);
        real(1.0f);
        word(0);
        for (float p : {0.0f, 0.25f, 1.0f, 4.0f}) real(p);
        WriteText(corpus / "ovf_read" / "version256.ovf", v256);
    }

    // .sfo overlay sets as the smoothed response window saves them, for plot
    // types 1 to 4 (the first byte), with names of 0, 1 and 200 bytes.
    for (int type = 1; type <= 4; ++type) {
        FrOverlayArray set;
        for (std::size_t length : {0u, 1u, 200u}) {
            auto o = std::make_unique<CSavedFr>();
            o->plotType = type;
            o->count = 3;
            o->colorIndex = static_cast<int>(length % 15);
            o->timeBandwidthLimit = 50.0f;
            for (int i = 0; i < 3; ++i) {
                o->freq[std::size_t(i)] = 20.0f * std::pow(10.0f, static_cast<float>(i));
                o->value[std::size_t(i)] = -3.0f * static_cast<float>(i);
                if (type == 3) o->phase[std::size_t(i)] = -45.0f * static_cast<float>(i);
            }
            o->name = std::string(length, 'a');
            set.push_back(std::move(o));
        }
        WriteText(corpus / "sfo_read" / ("type" + std::to_string(type) + ".sfo"),
                  std::string(1, static_cast<char>(type - 1)) + FrOverlaySetEncode(set, type));
    }

    // Sorv's settings as the program saves them: the defaults, and a changed set.
    {
        SorvRecordsReset();
        AppSettings app;
        SorvBuffersAlloc();
        SorvSetRecordDefaults(0xF0F0F0, 0x000000);
        plat::Profile p("SorvSoftware", "Sorv", scratch);
        SaveSettings(p, app, {});
        SaveAs(p, corpus / "settings" / "defaults.conf");

        SorvDeviceSetupGet()->pcmFormat = 3;
        SorvDeviceSetupGet()->useWdm = 1;
        SorvDeviceSetupGet()->inDeviceNum = 1;
        SorvDeviceSetupGet()->lrDiffDb = 0.5f;
        SorvGenParamsGet()->ditherType = 2;
        SorvGenParamsGet()->peakLevelDb = -6.0f;
        SorvGraphColorsGet()->plot1 = 0x00FF8000;
        SorvGridStyleSet(1);
        app.lastPirMeasurementMode = 2;
        app.micCompPath = "/home/user/mic.mic";
        p.Clear();
        SaveSettings(p, app, {});
        SaveAs(p, corpus / "settings" / "changed.conf");
    }
    // Korvo's settings as the program saves them: the defaults, and a changed set.
    {
        KorvoRecordsReset();
        KorvoAppSettings app;
        KorvoStartUpState(plat::Profile("SorvSoftware", "Empty", scratch), app, {});
        plat::Profile p("SorvSoftware", "Korvo", scratch);
        KorvoSaveSettings(p, app, {});
        SaveAs(p, corpus / "korvo_settings" / "defaults.conf");

        KorvoRunSetupGet()->PCMformat = 3;
        KorvoRunSetupGet()->KorvoResolution = 24;
        KorvoRunSetupGet()->NumChannels = 1;
        KorvoViewSetupGet()->plotViewType = 2;
        KorvoDeviceSetupGet()->PcmFormat = 3;
        KorvoDeviceSetupGet()->UseWDM = 1;
        KorvoSetGridStyle(1);
        app.micCompPath = "/home/user/mic.mic";
        p.Clear();
        KorvoSaveSettings(p, app, {});
        SaveAs(p, corpus / "korvo_settings" / "changed.conf");
    }
    // Tumo's settings as the program saves them.
    {
        TumoRecordsReset();
        TumoSetRecordDefaults();
        plat::Profile p("SorvSoftware", "Tumo", scratch);
        TumoSaveSettings(p, {});
        SaveAs(p, corpus / "tumo_settings" / "defaults.conf");
    }

    // Korvo's three records as its windows save them; the fuzz target reads
    // the format the first byte names (0 .vdx, 1 .vsd, 2 .vsl).
    {
        const auto prefixed = [&](const fs::path& saved, char format, const fs::path& file) {
            std::FILE* f = std::fopen(saved.c_str(), "rb");
            std::string bytes(1, format);
            char buf[4096];
            std::size_t n;
            while (f && (n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
            if (f) std::fclose(f);
            WriteText(file, bytes);
        };
        const fs::path dir = corpus / "korvo_files";
        fs::create_directories(scratch);
        DisplaceKorvoData vdx;
        vdx.freq1 = 100.0f;
        vdx.freq2 = 7000.0f;
        for (int i = 1; i <= 3; ++i) {
            vdx.PushVoltage(0.5f * static_cast<float>(i));
            vdx.SetLastThd(0.1f * static_cast<float>(i));
            vdx.SetLastMd2(0.2f);
            vdx.SetLastMd3(0.3f);
            vdx.SetLastDisplacement(static_cast<float>(i));
            vdx.PushD2(0.05f);
            if (i < 3) vdx.PushD3(0.02f);
        }
        Check(vdx.Save(scratch / "seed.vdx"), dir / "displacement.vdx");
        prefixed(scratch / "seed.vdx", 0, dir / "displacement.vdx");
        vdx.displacementMeasured = vdx.imdMeasured = 0;
        Check(vdx.Save(scratch / "seed.vdx"), dir / "thd_only.vdx");
        prefixed(scratch / "seed.vdx", 0, dir / "thd_only.vdx");
        DistortionKorvoData vsd;
        vsd.mode = 1;
        vsd.f1 = 60.0f;
        vsd.f2 = 7000.0f;
        for (int i = 1; i <= 3; ++i) vsd.PushPoint(0.3f * static_cast<float>(i), 0.25f * static_cast<float>(i), 0.5f);
        Check(vsd.Save(scratch / "seed.vsd"), dir / "imd.vsd");
        prefixed(scratch / "seed.vsd", 1, dir / "imd.vsd");
        LinearityKorvoData vsl;
        vsl.frequency = 1000.0f;
        for (int i = 1; i <= 3; ++i) vsl.PushPoint(0.3f * static_cast<float>(i), 0.29f * static_cast<float>(i));
        Check(vsl.Save(scratch / "seed.vsl"), dir / "linearity.vsl");
        prefixed(scratch / "seed.vsl", 2, dir / "linearity.vsl");
    }
    // The band meters' files as their records write them; the first byte names
    // the format (0 .oc1, 1 .oc3, 2 .VL3).
    {
        const fs::path dir = corpus / "band_meter_files";
        fs::create_directories(dir);
        COctaveSplData oct;
        for (int k = 0; k < COctaveSplData::kMaxBands; ++k) oct.bandLevels[k] = 55 - 2 * k;
        oct.level = 58;
        oct.note = "office";
        WriteText(dir / "octave.oc1", std::string(1, '\0') + oct.FileBytes());
        CThirdOctSplData third;
        for (int k = 0; k < CThirdOctSplData::kMaxBands; ++k) third.bandLevels[k] = 40 + k % 7;
        third.spl = 52;
        third.ComputeLoudness(0);
        WriteText(dir / "third.oc3", std::string(1, '\1') + third.FileBytes());
        CThirdOct2ChData two;
        for (int k = 0; k < CThirdOct2ChData::kMaxBands; ++k) {
            two.leftLevels[k] = -20 - k * 0.5;
            two.rightLevels[k] = -22 - k * 0.25;
        }
        two.bandCount = 12;
        WriteText(dir / "two_channel.VL3", std::string(1, '\2') + two.FileBytes());
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);
    // Directivity: the first byte picks the reader (even .dpf, odd .pir and
    // the gate mode). A .dpf as the data set writes it, and short .pir
    // responses of each gate mode.
    {
        const fs::path dir = corpus / "dpf_read";
        CDirectivityData d;
        d.BuildFrequencyTable(1000, 2000);
        d.smoothing = 6;
        for (float a : {-30.0f, 0.0f, 30.0f}) {
            d.angles[d.responseCount++] = a;
            d.responses.push_back(std::vector<float>(std::size_t(d.frequencyCount), -std::fabs(a) / 10.0f));
        }
        d.note = "turntable";
        WriteText(dir / "three_angles.dpf", std::string(1, '\0') + d.EncodeFile());
        PirParams p;
        p.sampleRate = 8000;
        p.sampleRateKhz = 8.0f;
        p.sampleCount = 64;
        p.contentKind = 1;
        std::vector<float> x(64, 0.0f);
        x[3] = 0.5f;
        x[4] = -0.25f;
        const auto pir = PirEncode(p, x, "");
        for (int mode = 0; mode < 3; ++mode)
            WriteText(dir / ("impulse_mode" + std::to_string(mode) + ".pir"),
                      std::string(1, char(1 + 2 * mode)) + std::string(pir.begin(), pir.end()));
    }
    // .tum curves as Tumo saves them (a stepped-sine curve with a note, an
    // empty one) and one in the older "TUMO" layout, made by hand.
    {
        TumoCurve c;
        c.count = 0;
        for (int i = 0; i < 6; ++i)
            c.Append(20.0f * float(1 << i), 6.0f + float(i), -40.0f + 15.0f * float(i));
        c.cursor = 2;
        WriteText(corpus / "tum_read" / "stepped6.tum", TumEncode(c, "free air\r\n"));
        TumoCurve empty;
        empty.count = 0;
        WriteText(corpus / "tum_read" / "empty.tum", TumEncode(empty, ""));
        std::string old = "TUMO";
        auto word = [&old](std::uint32_t v) {
            for (int b = 0; b < 4; ++b) old.push_back(char((v >> (8 * b)) & 0xFF));
        };
        word(2);
        word(1);
        word(32768);
        word(0x473B8000u);  // 48000.0f
        for (std::uint32_t v : {0x42C80000u, 0x41000000u, 0x00000000u, 0x447A0000u, 0x41100000u, 0x42340000u})
            word(v);  // 100 Hz, 8 ohm, 0 deg; 1000 Hz, 9 ohm, 45 deg
        WriteText(corpus / "tum_read" / "older_tumo.tum", old);
    }

    // .hsw curves as Korvo saves them (version 260 with every harmonic and a
    // note, an empty one) and the older versions the reader takes, with a
    // newer one read in the older layout, made by hand.
    {
        auto c = std::make_unique<KorvoData>();
        for (int i = 0; i < 6; ++i) {
            c->PushPoint(100.0f * float(1 << i), 80.0f - float(i), -30.0f * float(i % 3));
            c->SetLastThd(40.0f - float(i));
            c->SetLastD2(41.0f - float(i));
            if (i < 4) c->SetLastD3(35.0f - float(i));
            if (i < 3) c->SetLastD4(30.0f);
            if (i < 2) c->SetLastD5(25.0f);
            if (i < 1) c->SetLastD6Plus(20.0f);
        }
        c->cursor = 3;
        c->micMode = 2;
        WriteText(corpus / "hsw_read" / "v260.hsw", HswEncode(*c, "tweeter, 1 m"));
        WriteText(corpus / "hsw_read" / "empty.hsw", HswEncode(KorvoData{}, ""));
        auto word = [](std::string& out, std::uint32_t v) {
            for (int b = 0; b < 4; ++b) out.push_back(char((v >> (8 * b)) & 0xFF));
        };
        auto floats = [&word](std::string& out, const float* v, int n) {
            for (int i = 0; i < n; ++i) {
                std::uint32_t w;
                std::memcpy(&w, &v[i], 4);
                word(out, w);
            }
        };
        for (std::uint32_t version : {256u, 257u, 258u, 259u, 261u}) {
            const bool d4 = version > 258;
            std::string out("HSW\0", 4);
            word(out, version);
            for (std::int32_t v : {c->count, c->distCount, c->d3Count}) word(out, std::uint32_t(v));
            if (d4) word(out, std::uint32_t(c->d4Count));
            for (std::int32_t v : {c->channels, c->resolution, c->smoothing, c->cursor, c->micMode})
                word(out, std::uint32_t(v));
            floats(out, &c->micSensitivity, 1);
            floats(out, c->freq, c->count);
            floats(out, c->magnDb, c->count);
            floats(out, c->phaseDeg, c->count);
            floats(out, c->d2Db, c->distCount);
            floats(out, c->d3Db, c->d3Count);
            if (d4) floats(out, c->d4Db, c->d4Count);
            if (version > 256) floats(out, c->thdDb, c->distCount);
            if (version > 257) {
                word(out, 4);
                out += "note";
            }
            WriteText(corpus / "hsw_read" / ("v" + std::to_string(version) + ".hsw"), out);
        }
    }

    return gFailures ? 1 : 0;
}
