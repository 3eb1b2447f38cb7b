// A room measured through the virtual loopback (on a pumped clock, not in
// real time) and read in the view's ISO 3382 octave table as the file of its
// response opened directly is read: a 96 kHz room whose impulse file ends
// while it decays.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <wx/grid.h>

#include "audio/driver_loopback.h"
#include "audio/wavfile.h"
#include "res/sorv/sorv_ids.h"
#include "room/ui/grid_report_dlg.h"
#include "room/ui/room_register.h"
#include "shell/analysis_windows.h"
#include "tests/room/room_gui_support.h"
#include "tests/room/room_test_support.h"
#include "tests/shell/pir_meas_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 96000;

struct MeasuredRoom : testmeas::PirMeasTest {
    void SetUp() override {
        RoomRegisterWindows();
        *SorvAcEstParamsGet() = AcEstParams{};
        testmeas::PirMeasTest::SetUp();
    }
    void TearDown() override {
        testmeas::PirMeasTest::TearDown();
        SorvClearAnalysisWindows();
    }

    // The octave table of the document by its menu command: its cells, and
    // the texts said before it opened.
    std::vector<std::vector<std::string>> OctaveTable(std::vector<std::string>& said) {
        std::vector<std::vector<std::string>> cells;
        testgui::OnNextModal([&](wxDialog& g) {
            said = roomtest::SaidTexts();
            if (auto* report = dynamic_cast<CDlgGridReport*>(&g)) {
                const wxGrid& grid = *report->Grid();
                for (int r = 0; r < grid.GetNumberRows(); ++r) {
                    cells.emplace_back();
                    for (int c = 0; c < grid.GetNumberCols(); ++c)
                        cells.back().push_back(grid.GetCellValue(r, c).utf8_string());
                }
            }
            g.EndModal(wxID_OK);
        });
        testgui::RecordedBoxes().clear();
        wxCommandEvent e(wxEVT_MENU, CommandId(sorv_id::kOctTable));
        frame->GetEventHandler()->ProcessEvent(e);
        return cells;
    }
    // The decay times of that table that a record holding 19 dB holds in no
    // band (T30, T20 and T10 with their r: 45, 35 and 25 dB with the
    // margin): each " - ".
    void ExpectNoDecayTime(const char* what) {
        SCOPED_TRACE(what);
        std::vector<std::string> said;
        const auto cells = OctaveTable(said);
        ASSERT_EQ(cells.size(), 13u);
        ASSERT_EQ(cells[0].size(), 9u);
        ASSERT_EQ(cells[0][1], "63");
        ASSERT_EQ(cells[3][0], "T20 (s)");
        ASSERT_EQ(cells[5][0], "T10 (s)");
        for (std::size_t row = 1; row <= 6; ++row)
            for (std::size_t c = 1; c < cells[row].size(); ++c)
                EXPECT_EQ(cells[row][c], " - ") << cells[row][0] << " " << cells[0][c];
        EXPECT_EQ(said, roomtest::kSaidShortDecay);
    }
};

// A room of T60 0.27 s at 96 kHz (Gaussian noise decaying 60 dB in 0.27 s)
// in the longest impulse file the loopback takes, 8192 samples: it ends
// 85 ms after its start, 19 dB down.
std::vector<float> CutRoom() {
    const int n = 8192;
    std::vector<float> x(static_cast<std::size_t>(n));
    std::mt19937 rng(27);
    std::normal_distribution<double> g(0.0, 0.3);
    for (int i = 0; i < n; ++i) x[std::size_t(i)] = float(g(rng) * std::pow(10.0, -3.0 * i / kRate / 0.27));
    return x;
}

// The impulse file of the loopback's device under test: mono 32-bit float.
void WriteImpulseFile(const fs::path& file, const std::vector<float>& x, int rate = kRate) {
    WavMmioWriter w;
    ASSERT_EQ(w.Open(file, WavMakeFloatFormat(1, rate)), WavMmioWriter::kOk);
    ASSERT_EQ(w.Write(x.data(), x.size() * sizeof(float)), WavMmioWriter::kOk);
    ASSERT_EQ(w.Close(), WavMmioWriter::kOk);
}

// Analysis > Impulse response measurement at 96 kHz (MLS and log sweep)
// through the virtual loopback whose device under test is a room's impulse
// file that ends while it decays: the octave table of the measured response
// shows no T30, T20 or T10 in any band (the sweep's once showed them all,
// 63 Hz T20 0.404 s for a room of 0.27 s), as the table of the file's
// samples opened directly shows none, and both say once that the decay is
// too short for them.
TEST_F(MeasuredRoom, AResponseWhoseFileEndsWhileItDecaysHoldsNoDecayTime) {
    const std::vector<float> room = CutRoom();
    const fs::path wav = dir.Path() / "room.wav";
    WriteImpulseFile(wav, room);
    std::string error, warning;
    std::uint32_t rate = 0;
    ASSERT_TRUE(audio::LoopbackReadImpulse(wav, ls.left.fir, error, &warning, &rate)) << error;
    ls.left.impulseFile = wav;
    ls.left.impulseRate = rate;
    lb.SetSettings(ls);
    PirMeasParams& p = *SorvPirMeasParamsGet();
    p.sampleRate = kRate;
    p.mlsLength = 32767;
    p.length = 32768;
    p.averages = 1;
    for (const int page : {testmeas::kMls, testmeas::kSweep}) {
        SCOPED_TRACE(page == testmeas::kMls ? "MLS" : "log sweep");
        ASSERT_TRUE(Measure(page));
        EXPECT_TRUE(DevicesClosed());
        ASSERT_EQ(Doc().params.sampleRate, kRate);
        ExpectNoDecayTime("measured");
    }

    const fs::path pir = dir.Path() / "room.pir";
    roomtest::WritePir(pir, kRate, room);
    ASSERT_TRUE(Doc().OnOpenDocument(wxString::FromUTF8(pir.string())));
    ExpectNoDecayTime("opened directly");
}

// Rooms in impulse files of the loopback's longest, 8192 samples, measured
// by the log sweep with no noise of the loopback's own: the octave table of
// the measured response shows a decay time in each band where the table of
// the file opened directly shows one (within 5 %), and withholds it where
// that one withholds it. Then with the loopback's noise 50 dB below full
// scale: the measured table shows no value the file's withholds (its own
// noise may shorten a range, never lengthen it). Measured so, the cut room's
// wideband meets the measurement's noise, which the log sweep tilts up to
// the highs, before the cut, while its octaves up to 2 kHz hold the cut
// (their T20 and T30 were shown past it: 250 Hz T20 0.222 s for 0.3 s).
TEST_F(MeasuredRoom, AMeasuredResponseShowsWhatItsFileShows) {
    struct Room {
        const char* name;
        int rate;
        std::vector<float> samples;
    };
    const auto noiseDecay = [](int rate, double t60, double cutDb, double afterDb, unsigned seed) {
        std::vector<float> x(8192);
        std::mt19937 rng(seed);
        std::normal_distribution<double> g(0.0, 0.003);  // the sweep's recording well below full scale
        for (std::size_t i = 0; i < x.size(); ++i) {
            const double db = -60.0 * double(i) / rate / t60;
            x[i] = float(g(rng) * std::pow(10.0, (db > -cutDb ? db : -cutDb + afterDb) / 20));
        }
        return x;
    };
    std::vector<Room> rooms = {
        // A clean 100 m³ room of T60 0.3 s (its first reflections apart, digital silence between).
        {"a clean 100 m3 room", 48000, roomtest::SimulatedRoom(5, 48000, 0.3, 100.0, 2.0, 8192.0 / 48000)},
        // A decay of T60 0.12 s, 93 dB down at the file's end.
        {"a whole decay", 44100, noiseDecay(44100, 0.12, 200.0, 0.0, 7)},
        // A decay of T60 0.3 s cut 25 dB down, then noise 15 dB below the cut.
        {"a decay cut 25 dB down", 48000, noiseDecay(48000, 0.3, 25.0, -15.0, 9)},
    };
    PirMeasParams& p = *SorvPirMeasParamsGet();
    p.mlsLength = 32767;
    p.length = 32768;
    p.averages = 1;
    for (const Room& room : rooms) {
        SCOPED_TRACE(room.name);
        const fs::path wav = dir.Path() / "room.wav";
        WriteImpulseFile(wav, room.samples, room.rate);
        const fs::path pir = dir.Path() / "room.pir";
        roomtest::WritePir(pir, room.rate, room.samples);
        ASSERT_TRUE(Doc().OnOpenDocument(wxString::FromUTF8(pir.string())));
        std::vector<std::string> said;
        const auto file = OctaveTable(said);
        ASSERT_EQ(file.size(), 13u);
        std::string error, warning;
        std::uint32_t rate = 0;
        ASSERT_TRUE(audio::LoopbackReadImpulse(wav, ls.left.fir, error, &warning, &rate)) << error;
        ls.left.impulseFile = wav;
        ls.left.impulseRate = rate;
        p.sampleRate = room.rate;
        for (const double noiseDb : {-200.0, -50.0}) {
            SCOPED_TRACE("loopback noise " + std::to_string(int(noiseDb)) + " dB");
            ls.left.noiseDb = noiseDb;
            lb.SetSettings(ls);
            ASSERT_TRUE(Measure(testmeas::kSweep));
            ASSERT_EQ(Doc().params.sampleRate, room.rate);
            const auto measured = OctaveTable(said);
            ASSERT_EQ(measured.size(), file.size());
            int compared = 0, shown = 0;
            for (std::size_t row = 1; row < file.size(); ++row) {
                const std::string& label = file[row][0];
                if (label.rfind("T30", 0) != 0 && label.rfind("T20", 0) != 0 && label.rfind("T10", 0) != 0 &&
                    label.rfind("EDT", 0) != 0)
                    continue;
                for (std::size_t c = 1; c < file[row].size(); ++c) {
                    SCOPED_TRACE(label + " " + file[0][c] + " Hz: file '" + file[row][c] + "', measured '" + measured[row][c] + "'");
                    const bool fileShows = file[row][c] != " - ", measuredShows = measured[row][c] != " - ";
                    if (measuredShows) {
                        ++shown;
                        EXPECT_TRUE(fileShows);
                        if (fileShows && noiseDb <= -200.0)
                            EXPECT_NEAR(std::stod(measured[row][c]) / std::stod(file[row][c]), 1.0, 0.05);
                    } else if (noiseDb <= -200.0) {
                        EXPECT_FALSE(fileShows);
                    }
                    ++compared;
                }
            }
            EXPECT_GT(compared, 20);
            // The measurement's noise shortens ranges; it does not leave the table empty.
            EXPECT_GT(shown, 4);
        }
    }
}

}  // namespace

