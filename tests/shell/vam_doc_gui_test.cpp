/*
 * Runs the opening, saving, importing, exporting, overlay and options commands of CVamDoc against
 * real files in a temporary directory. The fixture builds a fresh document for a test and replaces
 * the file chooser with a queue, so a test queues a path, calls the handler and then reads the
 * recorded message boxes. Saving the document and comparing the bytes shows whether a refused
 * command left it alone. The sox tools make most of the WAV input and read results back
 * independently. Program settings are global, so a test that changes one has to consider those
 * that follow. The last test drives the document through its manager.
 */
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/filehistory.h>

#include "audio/wavfile.h"
#include "shell/import_ch_dlg.h"
#include "shell/core/ir_exchange.h"
#include "shell/ui/csv_format_dlg.h"
#include "shell/ui/file_chooser.h"
#include "shell/vam_doc.h"
#include "tests/support/gui_harness.h"
#include "tests/support/named_pipe.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty vector, so a missing file and an empty one look
// alike to the caller.
std::vector<std::uint8_t> ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}
// Binary mode keeps the CR LF pairs as written, which the CSV export check compares character by
// character.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
// The temporary stream is closed at the end of the statement, so the file is complete on disk
// before the caller hands its path to the document.
void WriteBytes(const fs::path& p, const std::vector<std::uint8_t>& b) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}
// Overwrites four bytes in the machine's own byte order and never grows the vector, so offset + 4
// must not exceed its size. The copy also avoids alignment trouble at odd offsets.
void PutWord(std::vector<std::uint8_t>& b, std::size_t offset, std::int32_t v) { std::memcpy(&b[offset], &v, 4); }
void PutFloat(std::vector<std::uint8_t>& b, std::size_t offset, float v) { std::memcpy(&b[offset], &v, 4); }
// Where a RIFF file's chunk with this id starts (its id), or npos.
std::size_t ChunkAt(const std::vector<std::uint8_t>& b, const char* id) {
    // A std::string can hold the zero bytes of a binary file. The search starts at 12 to pass over
    // the "RIFF" id, the size word and the "WAVE" id.
    const std::string s(b.begin(), b.end());
    return s.find(id, 12);
}

// Returns what the command prints, without trailing newlines and spaces, so that a result can be
// compared with "16" directly. The exit status is dropped and a failed start gives an empty
// string. Error output is included if the command redirects it.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

// Builds a header that the document accepts, so a test can spoil one field and know which one
// caused the refusal. The rate is stored twice, in hertz and in kilohertz: 44100 and 44.1.
PirParams FileParams(int count, int rate = 48000) {
    PirParams p;
    p.sampleRateKhz = float(rate) / 1000.0f;
    p.sampleRate = rate;
    p.sampleCount = count;
    p.micSensVPa = 1.0f;
    p.contentKind = 1;
    p.averages = 2;
    p.excitation = 10;
    p.w10 = p.w11 = 1.0f;
    p.w12 = 5;
    return p;
}

// A sine that is the same in each run and stays within plus or minus scale, so a test can place a
// known peak above it.
std::vector<float> Wave(int n, float scale = 0.5f) {
    std::vector<float> s(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) s[std::size_t(i)] = scale * float(std::sin(0.05 * i));
    return s;
}

struct DocTest : ::testing::Test {
    void SetUp() override {
        // An assertion that fails in SetUp keeps the test body from running without its buffers.
        ASSERT_EQ(SorvBuffersAlloc(), 1);
        SorvSpectrumSetupGet()->sampleRate = 48000;
        SorvDecimalSeparatorSet('.');
        SorvImportWavToPirModeSet(1);
        // The recorded boxes are global, so leftovers from an earlier test would otherwise count
        // against this one.
        testgui::RecordedBoxes().clear();
        // Stands in for the file dialog: it notes what was asked for and hands out the queued
        // answers in order. An empty queue acts like a user who cancels.
        SetFileChooser([this](const FileChoice& c, wxWindow*) -> std::optional<fs::path> {
            choices.push_back(c);
            if (answers.empty()) return std::nullopt;
            auto a = answers.front();
            answers.pop_front();
            return a;
        });
        doc = std::make_unique<CVamDoc>();
        doc->OnNewDocument();
    }
    // The chooser captured this fixture's address, so it must be removed before the fixture is
    // destroyed.
    void TearDown() override { SetFileChooser({}); }

    fs::path File(const std::string& name) const { return dir.Path() / name; }
    void Answer(const fs::path& p) { answers.push_back(p); }
    // Reading also empties the list, so a second call reports just the messages shown since the
    // first. It can be const because the list lives in the test harness.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> t;
        for (auto& b : testgui::RecordedBoxes()) t.push_back(b.text);
        testgui::RecordedBoxes().clear();
        return t;
    }
    // Writes a good .pir file and opens it.
    void OpenGood(const std::string& name = "good.pir", int count = 500) {
        WriteBytes(File(name), PirEncode(FileParams(count), Wave(count), "the note"));
        ASSERT_TRUE(doc->OnOpenDocument(wxString(wxString::FromUTF8(File(name).string()))));
    }
    // Saves through the document itself and returns the bytes, the yardstick for "nothing
    // changed". The running number keeps earlier images on disk, and the first is saved-0.pir.
    // This is a real save, so tests that look at the modified state set it again afterwards.
    std::vector<std::uint8_t> SavedImage() {
        const fs::path p = File("saved-" + std::to_string(saves++) + ".pir");
        EXPECT_TRUE(doc->OnSaveDocument(wxString(wxString::FromUTF8(p.string()))));
        return ReadBytes(p);
    }
    // Calls the handler through its member pointer with an empty event, bypassing the menu and its
    // enabled state.
    void Command(void (CVamDoc::*handler)(wxCommandEvent&)) {
        wxCommandEvent ev;
        (doc.get()->*handler)(ev);
    }

    testgui::TempDir dir;
    std::unique_ptr<CVamDoc> doc;
    // Answers are consumed from the front, so a test must queue one for each command that opens a
    // file dialog.
    std::deque<std::optional<fs::path>> answers;
    std::vector<FileChoice> choices;
    int saves = 0;
};

TEST_F(DocTest, NewDocumentDefaults) {
    // Set to an odd value because a new document leaves this field alone, unlike the others. The
    // check further down expects 77 again.
    doc->params.w13 = 77;
    SorvDeviceSetupGet()->useMic = 1;
    // The device setup holds millivolts per pascal and the document volts per pascal, so 12.5
    // becomes 0.0125.
    SorvDeviceSetupGet()->micSensMvPa = 12.5f;
    doc->note = "old";
    doc->impulseResponse[5] = 1.0f;
    doc->leftChannel[7] = 2.0f;
    ASSERT_TRUE(doc->OnNewDocument());
    // Put back before the checks, so the global setup is clean for later tests even if one of them
    // fails. The document keeps the value it copied.
    SorvDeviceSetupGet()->useMic = 0;
    const PirParams& p = doc->params;
    EXPECT_EQ(p.sampleCount, 32768);
    EXPECT_EQ(p.contentKind, 1);
    EXPECT_EQ(p.sampleRate, 48000);
    EXPECT_EQ(p.sampleRateKhz, 48.0f);
    EXPECT_EQ(p.micUsed, 1);
    EXPECT_FLOAT_EQ(p.micSensVPa, 0.0125f);
    EXPECT_EQ(p.excitation, 4);
    EXPECT_EQ(p.averages, 1);
    EXPECT_EQ(p.w10, 0.00001f);
    EXPECT_EQ(p.w13, 77);
    EXPECT_EQ(doc->note, "");
    EXPECT_EQ(doc->impulseResponse[5], 0.0f);
    EXPECT_EQ(doc->leftChannel[7], 0.0f);
    EXPECT_EQ(doc->newData, 1);
    // The buffer keeps its full capacity whatever sampleCount says, so code must take the length
    // of a response from the parameters, not from size().
    EXPECT_EQ(doc->impulseResponse.size(), std::size_t(kPirMaxSamples));
}

TEST_F(DocTest, OpenAndSaveRoundTripByteIdentical) {
    // An empty note is a case of its own: the file then ends right after the samples and must
    // still come back byte for byte.
    for (const std::string note : {"the note", ""}) {
        const auto image = PirEncode(FileParams(700), Wave(700), note);
        WriteBytes(File("rt.pir"), image);
        ASSERT_TRUE(doc->OnOpenDocument(wxString(wxString::FromUTF8(File("rt.pir").string()))));
        EXPECT_EQ(doc->note, note);
        EXPECT_EQ(doc->GetTitle(), wxS("rt.pir"));
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(SavedImage(), image);
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(DocTest, RefusedOpenChangesNothingAndShowsOneMessage) {
    OpenGood();
    doc->Modify(true);
    const auto before = SavedImage();
    // Set again because the save that produced the reference image cleared it. A refused open must
    // not clear it either.
    doc->Modify(true);
    // The offsets point into the header: version at 4, note length at 8, rate at 24, sample count
    // at 28, and samples from byte 80 on. With 90 samples the last starts at 80 + 4 * 89 = 436,
    // and a cut to 400 bytes leaves 80 of them. The count 262145 is one more than 2 to the power
    // of 18.
    const struct {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> spoil;
        const char* message;
    } cases[] = {
        {"signature", [](auto& b) { b[0] = 'X'; }, "This is not valid .pir file"},
        {"version 257", [](auto& b) { PutWord(b, 4, 257); }, "Error: this .pir file was made with a newer version of SORV!"},
        {"count -1", [](auto& b) { PutWord(b, 28, -1); }, "Error: This is not valid .pir file!"},
        {"count 0", [](auto& b) { PutWord(b, 28, 0); }, "Error: This is not valid .pir file!"},
        {"count 262145", [](auto& b) { PutWord(b, 28, 262145); }, "Error: This is not valid .pir file!"},
        {"rate 0", [](auto& b) { PutWord(b, 24, 0); }, "Error: This is not valid .pir file!"},
        {"truncated samples", [](auto& b) { b.resize(400); }, "Error: Bad data read from .pir file"},
        {"10 bytes", [](auto& b) { b.resize(10); }, "This is not valid .pir file"},
        {"note length negative", [](auto& b) { PutWord(b, 8, -1); }, "Error: This is not valid .pir file!"},
        {"note past the end", [](auto& b) { PutWord(b, 8, 1000); }, "Error: Bad data read from .pir file"},
        // Values the program cannot show or measure with.
        {"rate 1 Hz", [](auto& b) { PutWord(b, 24, 1); }, "Error: This is not valid .pir file!"},
        {"rate 100 MHz", [](auto& b) { PutWord(b, 24, 100000000); }, "Error: This is not valid .pir file!"},
        {"rate in kHz NaN", [](auto& b) { PutFloat(b, 20, std::nanf("")); }, "Error: This is not valid .pir file!"},
        {"sensitivity 0", [](auto& b) { PutFloat(b, 36, 0.0f); }, "Error: This is not valid .pir file!"},
        {"sensitivity NaN", [](auto& b) { PutFloat(b, 36, std::nanf("")); }, "Error: This is not valid .pir file!"},
        {"sensitivity infinite", [](auto& b) { PutFloat(b, 36, INFINITY); }, "Error: This is not valid .pir file!"},
        {"microphone switch 2", [](auto& b) { PutWord(b, 32, 2); }, "Error: This is not valid .pir file!"},
        {"content kind 3", [](auto& b) { PutWord(b, 40, 3); }, "Error: This is not valid .pir file!"},
        {"excitation 13", [](auto& b) { PutWord(b, 56, 13); }, "Error: This is not valid .pir file!"},
        {"w10 infinite", [](auto& b) { PutFloat(b, 60, -INFINITY); }, "Error: This is not valid .pir file!"},
        {"a NaN sample", [](auto& b) { PutFloat(b, 80 + 4 * 7, std::nanf("")); }, "Error: Bad data read from .pir file"},
        {"an infinite sample", [](auto& b) { PutFloat(b, 80 + 4 * 89, INFINITY); },
         "Error: Bad data read from .pir file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rate, amplitude and note all differ from the open document, so a value taken over before
        // the refusal would show up in the saved image.
        auto b = PirEncode(FileParams(90, 44100), Wave(90, 0.9f), "other note");
        c.spoil(b);
        WriteBytes(File("bad.pir"), b);
        // Read anew in each round, because the SavedImage call of the round before gave the
        // document a new file name and title.
        const wxString fileBefore = doc->GetFilename(), titleBefore = doc->GetTitle();
        EXPECT_FALSE(doc->OnOpenDocument(wxString(wxString::FromUTF8(File("bad.pir").string()))));
        // Comparing the whole list checks the wording and also that there was exactly one message.
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.message});
        EXPECT_EQ(doc->GetFilename(), fileBefore);
        EXPECT_EQ(doc->GetTitle(), titleBefore);
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(SavedImage(), before);
        doc->Modify(true);
    }
    // A file that does not exist fails before its contents are judged, with its own message.
    EXPECT_FALSE(doc->OnOpenDocument(wxString(wxString::FromUTF8(File("missing.pir").string()))));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Can't open the file"});
}

TEST_F(DocTest, LoadAndSum) {
    OpenGood("a.pir", 300);
    Answer(File("a.pir"));
    Command(&CVamDoc::OnLoadAndSum);
    EXPECT_TRUE(Boxes().empty());
    const auto wave = Wave(300);
    // The file is added to itself, so each sample doubles. Doubling a float is exact, which is why
    // no tolerance is needed.
    for (int i = 0; i < 300; ++i) ASSERT_EQ(doc->impulseResponse[std::size_t(i)], 2.0f * wave[std::size_t(i)]);
    ASSERT_EQ(choices.back().filterName, "Pir Files (*.pir)");

    const auto summed = SavedImage();
    // Writes a variant of a matching file, tries to add it and returns the message shown. If there
    // was not exactly one, it returns the number of boxes, so the failing comparison says what
    // happened. The optional second function spoils the encoded bytes.
    auto other = [&](std::function<void(PirParams&)> change, std::function<void(std::vector<std::uint8_t>&)> spoil = {}) {
        PirParams p = FileParams(300);
        change(p);
        auto b = PirEncode(p, Wave(p.sampleCount), "");
        if (spoil) spoil(b);
        WriteBytes(File("b.pir"), b);
        Answer(File("b.pir"));
        Command(&CVamDoc::OnLoadAndSum);
        auto boxes = Boxes();
        EXPECT_EQ(SavedImage(), summed);  // nothing added
        return boxes.size() == 1 ? boxes[0] : std::string("boxes: ") + std::to_string(boxes.size());
    };
    EXPECT_EQ(other([](PirParams& p) { p.sampleCount = 301; }), "Error: Loaded PIR has different length!");
    EXPECT_EQ(other([](PirParams& p) { p.micUsed = 1; }), "Error: Loaded PIR measured with different input device!");
    // Both forms of the rate change together, so the header stays consistent and the difference
    // from the open document is what gets refused.
    EXPECT_EQ(other([](PirParams& p) { p.sampleRate = 44100, p.sampleRateKhz = 44.1f; }), "Error: Loaded PIR measured with different sample rate!");
    EXPECT_EQ(other([](PirParams& p) { p.micSensVPa = 0.5f; }),
              "Error: Loaded PIR measured with different device sensitivity!");
    // 300 samples need 80 + 1200 bytes; a cut to 600 leaves 130 of them.
    EXPECT_EQ(other([](PirParams&) {}, [](auto& b) { b.resize(600); }), "Error: Bad data read from .pir file");
    EXPECT_EQ(other([](PirParams&) {}, [](auto& b) { PutWord(b, 4, 16); }), "Error: old .pir format\n save file in new format");
    EXPECT_EQ(other([](PirParams&) {}, [](auto& b) { PutWord(b, 28, -1); }), "Error: This is not valid .pir file");
    EXPECT_EQ(other([](PirParams&) {}, [](auto& b) { b[1] = 'X'; }), "Error:This is not valid .pir file");
}

TEST_F(DocTest, Overlays) {
    Command(&CVamDoc::OnOverlayInfo);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Overlay does not exist!"});
    OpenGood("a.pir", 400);
    Command(&CVamDoc::OnSetAsOverlay);
    // The overlay is a copy of just the used samples, unlike the response buffer, which stays at
    // full capacity.
    ASSERT_EQ(doc->overlay.size(), 400u);
    EXPECT_EQ(doc->overlayParams, doc->params);
    Command(&CVamDoc::OnOverlayInfo);
    // There is no sensitivity line because no microphone was used. The file below sets micUsed,
    // and its 0.0125 V/Pa is shown as 12.50 mV/Pa.
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Overlay information\r\nNumber of samples:400\r\nSampling rate:48000 Hz\r\n"});

    PirParams mic = FileParams(250, 96000);
    mic.micUsed = 1;
    mic.micSensVPa = 0.0125f;
    WriteBytes(File("mic.pir"), PirEncode(mic, Wave(250), "not read"));
    Answer(File("mic.pir"));
    Command(&CVamDoc::OnLoadAsOverlay);
    EXPECT_EQ(doc->overlay.size(), 250u);
    Command(&CVamDoc::OnOverlayInfo);
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "Overlay information\r\nNumber of samples:250\r\nSampling rate:96000 Hz\r\nMic. sensitivity:12.50 mV/Pa"});
    // Loading an overlay must not touch the open document, whose note is still the one from a.pir.
    EXPECT_EQ(doc->note, "the note");

    // Any failure leaves no overlay.
    auto bad = PirEncode(FileParams(300), Wave(300), "");
    // Complete, this file would hold 80 + 1200 bytes; the cut leaves 105 of its 300 samples.
    bad.resize(500);
    WriteBytes(File("bad.pir"), bad);
    Answer(File("bad.pir"));
    Command(&CVamDoc::OnLoadAsOverlay);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Error: Bad data read from .pir file"});
    EXPECT_FALSE(doc->HasOverlay());
    // Puts an overlay back first, so that the missing file has something to remove and the check
    // after it proves more than an already empty state.
    Command(&CVamDoc::OnSetAsOverlay);
    Answer(File("nothing.pir"));
    Command(&CVamDoc::OnLoadAsOverlay);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Cant open file"});
    EXPECT_FALSE(doc->HasOverlay());

    Command(&CVamDoc::OnSetAsOverlay);
    wxUpdateUIEvent ui(CommandId(kIdOverlayDelete));
    doc->OnUpdateDeleteOverlay(ui);
    EXPECT_TRUE(ui.GetEnabled());
    Command(&CVamDoc::OnDeleteOverlay);
    // The same event object is used again, so the handler has to switch it off explicitly and not
    // merely leave it alone.
    doc->OnUpdateDeleteOverlay(ui);
    EXPECT_FALSE(ui.GetEnabled());
}

TEST_F(DocTest, TargetCurves) {
    // The third vector is one element short. Mismatched lengths are dropped without adding a
    // curve.
    doc->AddTargetCurve(std::vector<float>(10), std::vector<float>(10), std::vector<float>(9));
    EXPECT_TRUE(doc->targets.empty());
    doc->AddTargetCurve({1, 2, 3}, {4, 5, 6}, {7, 8, 9});
    ASSERT_EQ(doc->targets.size(), 1u);
    const CTargetFr& t = *doc->targets[0];
    EXPECT_EQ(t.m_count, 3);
    EXPECT_EQ(t.m_plotType, 0);
    EXPECT_EQ(t.m_name, "TargetResponse");
    EXPECT_EQ(t.m_visible, 1);
    EXPECT_EQ(t.m_color, 0u);
    EXPECT_EQ(t.m_value, (std::vector<float>{4, 5, 6}));
    EXPECT_EQ(t.m_phase, (std::vector<float>{7, 8, 9}));
    doc->DeleteTargetCurves();
    EXPECT_TRUE(doc->targets.empty());
}

// ---- Imports -----------------------------------------------------------------------

std::vector<float> SoxChannel(const fs::path& wav, int channel) {
    const fs::path raw = wav.string() + ".raw";
    // Decodes one channel, counted from 1, to headerless 32-bit floats. That gives the expected
    // samples without using the program's own WAV reader.
    Shell("sox '" + wav.string() + "' -t f32 -c 1 '" + raw.string() + "' remix " + std::to_string(channel));
    const auto b = ReadBytes(raw);
    std::vector<float> s(b.size() / 4);
    std::memcpy(s.data(), b.data(), s.size() * 4);
    return s;
}

TEST_F(DocTest, WavImports) {
    const fs::path mono16 = File("mono16.wav"), mono24 = File("mono24.wav"), stereo = File("stereo.wav");
    // The suffix "s" makes sox count samples, not seconds, so this file has 100 frames.
    Shell("sox -r 44100 -n -b 16 -c 1 '" + mono16.string() + "' synth 100s sine 1000 vol 0.5");
    Shell("sox -r 96000 -n -b 24 -c 1 '" + mono24.string() + "' synth 3000s sine 300 vol 0.7");
    Shell("sox -r 48000 -n -b 16 -c 2 '" + stereo.string() + "' synth 200s sine 1000 square 300 vol 0.4");
    struct Case {
        fs::path path;
        int channel;
        int rate;
        std::size_t count;
    };
    // Short files are padded with zeros up to 2048 samples, so 100 and 200 frames both give 2048,
    // while the file with 3000 keeps its length.
    for (const Case& c : {Case{mono16, 1, 44100, 2048}, Case{mono24, 1, 96000, 3000}, Case{stereo, 1, 48000, 2048},
                          Case{stereo, 2, 48000, 2048}}) {
        SCOPED_TRACE(c.path.string() + " channel " + std::to_string(c.channel));
        Answer(c.path);
        bool asked = false;
        // A dialog is expected for the stereo file alone. The flag is compared afterwards, so a
        // mono file that asked or a stereo file that did not would both fail.
        if (c.path == stereo) {
            testgui::OnNextModal([&](wxDialog& d) {
                asked = true;
                auto* dlg = dynamic_cast<CImportChDlg*>(&d);
                ASSERT_NE(dlg, nullptr);
                testgui::SavePng(testgui::CaptureClient(dlg), "import_channel_dialog");
                // The list counts from 0 and sox counts channels from 1.
                dlg->Combo()->SetSelection(c.channel - 1);
                // Needed because EndModal is called directly below, which does not transfer the
                // selection as the OK button would.
                d.TransferDataFromWindow();
                d.EndModal(wxID_OK);
            });
        }
        doc->Modify(true);
        Command(&CVamDoc::OnImportWav);
        EXPECT_TRUE(Boxes().empty());
        EXPECT_EQ(asked, c.path == stereo);
        const std::vector<float> expected = SoxChannel(c.path, c.channel);
        EXPECT_EQ(doc->params.sampleCount, int(c.count));
        EXPECT_EQ(doc->params.sampleRate, c.rate);
        EXPECT_EQ(doc->params.contentKind, 1);
        EXPECT_EQ(doc->params.excitation, 0);
        EXPECT_EQ(doc->params.w10, 1.0f);
        for (std::size_t i = 0; i < c.count; ++i)
            ASSERT_NEAR(doc->impulseResponse[i], i < expected.size() ? expected[i] : 0.0f, 1e-6f) << i;
        EXPECT_EQ(doc->note, "Imported Wav file:\r\n" + c.path.string());
        EXPECT_EQ(doc->GetTitle(), wxString::FromUTF8(c.path.stem().string() + ".pir"));
        // An import has no file of its own yet: it carries a proposed title but an empty file
        // name, which is what makes the Save further down ask for a path.
        EXPECT_EQ(doc->GetFilename(), wxS(""));
        EXPECT_FALSE(doc->IsModified());
    }

    // Save asks where to write, starting from the title.
    choices.clear();
    Answer(File("chosen.pir"));
    EXPECT_TRUE(doc->Save());
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_TRUE(choices[0].save);
    EXPECT_EQ(choices[0].proposedName, "stereo.pir");
    EXPECT_TRUE(fs::exists(File("chosen.pir")));
    EXPECT_EQ(doc->GetTitle(), wxS("chosen.pir"));

    const auto before = SavedImage();
    const fs::path short63 = File("short.wav"), bits8 = File("b8.wav"), flt = File("f.wav"), four = File("four.wav");
    // 65,535 channels: the channel count is judged before the frames it leaves.
    auto many = ReadBytes(mono16);
    ASSERT_NE(ChunkAt(many, "fmt "), std::string::npos);
    // The chunk starts with 8 bytes of id and size, followed by a 2-byte format tag, so the two
    // bytes of the channel count are at 10 and 11. Setting both to 0xFF gives 65535.
    many[ChunkAt(many, "fmt ") + 10] = many[ChunkAt(many, "fmt ") + 11] = 0xFF;
    WriteBytes(File("many.wav"), many);
    // One sample below the smallest accepted length of 64.
    Shell("sox -r 48000 -n -b 16 -c 1 '" + short63.string() + "' synth 63s sine 1000");
    Shell("sox -r 48000 -n -b 8 -e unsigned -c 1 '" + bits8.string() + "' synth 100s sine 1000");
    Shell("sox -r 48000 -n -b 32 -e floating-point -c 1 '" + flt.string() + "' synth 100s sine 1000");
    Shell("sox -r 48000 -n -b 16 -c 4 '" + four.string() + "' synth 100s sine 1000");
    WriteBytes(File("junk.wav"), {1, 2, 3});
    auto rate = ReadBytes(mono16);
    // In a plain WAV header, where the fmt chunk comes first, the sample rate is the word at byte
    // 24.
    PutWord(rate, 24, 0);
    WriteBytes(File("rate0.wav"), rate);
    // The same bits read as an unsigned number are 2147483648, so the rate is unusable whichever
    // way the reader takes it.
    PutWord(rate, 24, INT32_MIN);
    WriteBytes(File("rate2G.wav"), rate);
    const std::pair<fs::path, const char*> refused[] = {
        {short63, "Wav file has to contain at least 64 samples"},
        {bits8, "Error: Only 16-bit or 24-bit PCM files are acceptable!"},
        {flt, "Error: Only 16-bit or 24-bit PCM files are acceptable!"},
        {four, "Error: File must be mono or stereo - not multichannel"},
        {File("many.wav"), "Error: File must be mono or stereo - not multichannel"},
        {File("junk.wav"), "Can't open the wav file"},
        {File("rate0.wav"), "Can't open the wav file"},
        {File("rate2G.wav"), "Can't open the wav file"},
        {File("absent.wav"), "Can't open the wav file"},
    };
    for (const auto& [path, message] : refused) {
        SCOPED_TRACE(path.string());
        Answer(path);
        Command(&CVamDoc::OnImportWav);
        EXPECT_EQ(Boxes(), std::vector<std::string>{message});
        // Compared after each refusal, so a file that changed the document part of the way is
        // caught in its own round.
        EXPECT_EQ(SavedImage(), before);
    }
}

// Seeded mutations of a stereo file through the whole import: a refusal
// leaves the document as it was, a success gives a whole response.
TEST_F(DocTest, MutatedWavFilesThroughTheImport) {
    const fs::path seed = File("seed.wav");
    Shell("sox -r 48000 -n -b 24 -c 2 '" + seed.string() + "' synth 80s sine 1000 vol 0.5");
    const auto good = ReadBytes(seed);
    // A plain WAV header takes 44 bytes, so this makes sure that sox really produced a file with
    // samples to mutate.
    ASSERT_GT(good.size(), 44u);
    const auto before = SavedImage();
    // Answers the channel question directly, since a stereo file would otherwise open a modal
    // dialog in many of the rounds.
    doc->chooseChannel = [] { return 1; };
    // The fixed seed makes the sequence repeatable, so a failing round can be run again.
    std::mt19937 rng(77);
    for (int iter = 0; iter < 150; ++iter) {
        auto b = good;
        // The limit is drawn afresh before each pass, so a round makes between one and four edits.
        // Moving the draw out of the condition would shift the random sequence and give different
        // files.
        for (int e = 0; e < 1 + int(rng() % 4); ++e) {
            // An earlier edit may have cut the file to fewer than 48 bytes, hence the test against
            // the size before the write below.
            const std::size_t at = rng() % 48;  // the header words
            if (rng() % 5 == 0) b.resize(rng() % b.size() + 1);
            else if (at < b.size()) b[at] = std::uint8_t(rng());
        }
        WriteBytes(File("m.wav"), b);
        Answer(File("m.wav"));
        Command(&CVamDoc::OnImportWav);
        const auto boxes = Boxes();
        // A file cut short imports what it holds and says so; any other message is a refusal.
        if (!boxes.empty() && boxes != std::vector<std::string>{kWavTruncatedText}) {
            ASSERT_EQ(boxes.size(), 1u);
            ASSERT_EQ(SavedImage(), before);
        } else {
            // Holds for a truncated file as well: what is missing is filled up to the shortest
            // response of 2048 samples.
            ASSERT_GE(doc->params.sampleCount, 2048);
            ASSERT_GT(doc->params.sampleRate, 0);
            // What was imported saves to a file that opens again.
            SavedImage();
            // SavedImage has already advanced the counter, so the file it just wrote carries the
            // number below.
            ASSERT_TRUE(doc->OnOpenDocument(wxString(wxString::FromUTF8(File("saved-" + std::to_string(saves - 1) + ".pir").string()))))
                << testgui::RecordedBoxes().size();
            // Goes back to the very first image, so that "before" is again the right reference for
            // a refusal in the next round.
            ASSERT_TRUE(doc->OnOpenDocument(wxString(wxString::FromUTF8(File("saved-0.pir").string()))));
        }
    }
}

// A file whose data chunk announces 4,800 frames and holds 100: what it holds
// is imported, as sox reads it, and the truncation is said.
TEST_F(DocTest, ATruncatedWavFileImportsWhatItHoldsAndSaysSo) {
    const fs::path whole = File("whole.wav");
    Shell("sox -r 48000 -n -b 16 -c 1 '" + whole.string() + "' synth 100s sine 1000 vol 0.5");
    auto b = ReadBytes(whole);
    const std::size_t data = ChunkAt(b, "data");
    ASSERT_NE(data, std::string::npos);
    // The 200 bytes are 100 frames of 2 bytes. The check also makes sure that the data chunk is
    // the last one, so nothing after the samples can disturb the count.
    ASSERT_EQ(b.size(), data + 8 + 200);
    // The chunk's size word follows its 4-byte id. It now announces 9600 bytes, which is 4800
    // frames, while the file still ends after 100.
    PutWord(b, data + 4, 4800 * 2);
    WriteBytes(File("cut.wav"), b);
    Answer(File("cut.wav"));
    Command(&CVamDoc::OnImportWav);
    EXPECT_EQ(Boxes(), std::vector<std::string>{kWavTruncatedText});
    // Taken from the intact file, which holds the same 100 frames, so the result does not depend
    // on how sox treats the cut one.
    const std::vector<float> expected = SoxChannel(whole, 1);
    ASSERT_EQ(expected.size(), 100u);
    EXPECT_EQ(doc->params.sampleCount, 2048);
    for (std::size_t i = 0; i < 2048; ++i)
        ASSERT_NEAR(doc->impulseResponse[i], i < 100 ? expected[i] : 0.0f, 1e-6f) << i;
    EXPECT_EQ(doc->note, "Imported Wav file:\r\n" + File("cut.wav").string());
}

// A named pipe chosen in any file dialog of the document: refused at once with
// the command's open message, the document as it was.
TEST_F(DocTest, NamedPipesAreRefusedAtOnce) {
    OpenGood();
    const auto before = SavedImage();
    // Opening a named pipe for reading normally waits until someone writes to it, which would
    // freeze the program. The commands have to recognise it before they open it.
    testpipe::NamedPipe pipe;
    ASSERT_TRUE(pipe.Made());
    // The wording differs from one command to the next, with and without the apostrophe, and is
    // compared exactly.
    const std::pair<void (CVamDoc::*)(wxCommandEvent&), const char*> commands[] = {
        {&CVamDoc::OnLoadAndSum, "Can't open the file"},
        {&CVamDoc::OnLoadAsOverlay, "Cant open file"},
        {&CVamDoc::OnImportWav, "Can't open the wav file"},
        {&CVamDoc::OnImportTim, "Can't open the file"},
        {&CVamDoc::OnImportAscii, "Cant open file"},
        {&CVamDoc::OnImportNormalisedAscii, "Cant open file"},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.second);
        Answer(pipe.Path());
        EXPECT_TRUE(pipe.ReturnsAtOnce([&] { Command(c.first); })) << "waited for a writer";
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.second});
        EXPECT_FALSE(doc->HasOverlay());
        EXPECT_EQ(SavedImage(), before);
    }
    // File > Open.
    const wxString fileBefore = doc->GetFilename();
    // Starts as true, so the check below fails unless the call really ran and returned false.
    bool opened = true;
    EXPECT_TRUE(pipe.ReturnsAtOnce([&] { opened = doc->OnOpenDocument(wxString(wxString::FromUTF8(pipe.Path().string()))); }));
    EXPECT_FALSE(opened);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Can't open the file"});
    EXPECT_EQ(doc->GetFilename(), fileBefore);
    EXPECT_EQ(SavedImage(), before);
}

// Builds a file with a 14-byte header: signature at 0, type at 4, interval at 6 and count at 10,
// then the samples and the text. The announced count and the number written are separate, so a
// file can promise more samples than it holds.
std::vector<std::uint8_t> TimFile(float intervalMs, std::int32_t count, int written, const std::string& text1) {
    std::vector<std::uint8_t> b(14);
    const std::int32_t sig = -21555;
    const std::uint16_t type = 2;
    std::memcpy(&b[0], &sig, 4);
    std::memcpy(&b[4], &type, 2);
    std::memcpy(&b[6], &intervalMs, 4);
    std::memcpy(&b[10], &count, 4);
    for (int i = 0; i < written; ++i) {
        const float v = 0.01f * float(i);
        b.insert(b.end(), reinterpret_cast<const std::uint8_t*>(&v), reinterpret_cast<const std::uint8_t*>(&v) + 4);
    }
    b.insert(b.end(), text1.begin(), text1.end());
    return b;
}

TEST_F(DocTest, TimAndAsciiImports) {
    // The interval is in milliseconds, so one forty-eighth of a millisecond stands for 48000 Hz.
    WriteBytes(File("m.tim"), TimFile(1.0f / 48.0f, 100, 100, "Tweeter"));
    Answer(File("m.tim"));
    Command(&CVamDoc::OnImportTim);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(doc->params.sampleCount, 2048);
    EXPECT_EQ(doc->params.sampleRate, 48000);
    EXPECT_EQ(doc->params.excitation, 10);
    EXPECT_EQ(doc->params.contentKind, 1);
    // Sample i has the value 0.01 * i, so the last of the 100 is 0.99, and the zero at index 100
    // is where the padding begins.
    EXPECT_FLOAT_EQ(doc->impulseResponse[99], 0.99f);
    EXPECT_EQ(doc->impulseResponse[100], 0.0f);
    EXPECT_EQ(doc->note, "Imported .tim file:\r\n" + File("m.tim").string() + "\r\nTweeter\r\n");
    EXPECT_EQ(doc->GetTitle(), wxS("m.pir"));

    const auto before = SavedImage();
    // An interval of 0.02 ms is a valid 50000 Hz, so the cases that use it are refused for their
    // count, their length or a sample value, not for the rate.
    const std::pair<std::vector<std::uint8_t>, const char*> refused[] = {
        {TimFile(0.0f, 100, 100, ""), "Error: .TIM file do not contain valid data!"},
        {TimFile(std::nanf(""), 100, 100, ""), "Error: .TIM file sample rate problem!"},
        {TimFile(0.02f, 63, 63, ""), "Error: .TIM file has to contain at least 64 samples!"},
        {TimFile(0.02f, 262145, 10, ""), "Error: Unaceptable number of samples in .TIM file!"},
        {TimFile(0.02f, 100, 50, ""), "Bad data read from .tim file"},
        {[] {
             auto b = TimFile(0.02f, 100, 100, "");
             // Places the bad value in sample 5, at byte 14 + 20 = 34.
             PutFloat(b, 14 + 4 * 5, std::nanf(""));
             return b;
         }(),
         "Error: .TIM file do not contain valid data!"},
    };
    for (const auto& [bytes, message] : refused) {
        WriteBytes(File("bad.tim"), bytes);
        Answer(File("bad.tim"));
        Command(&CVamDoc::OnImportTim);
        EXPECT_EQ(Boxes(), std::vector<std::string>{message});
        EXPECT_EQ(SavedImage(), before);
    }

    // The rate comes from the step between the times, 0.0001 s for 10000 Hz, not from the first
    // time, which is why the data does not start at zero. The heading line has to be skipped.
    std::ofstream(File("a.txt")) << "Time Amplitude\n0.5 0.1\n0.5001 -0.2\n0.5002 0.3\n";
    Answer(File("a.txt"));
    Command(&CVamDoc::OnImportAscii);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(doc->params.sampleRate, 10000);
    EXPECT_EQ(doc->params.excitation, 0);
    EXPECT_FLOAT_EQ(doc->impulseResponse[1], -0.2f);
    EXPECT_EQ(doc->GetTitle(), wxS("Imported.pir"));
    EXPECT_EQ(doc->note, "Imported file:\r\n" + File("a.txt").string());
    // A single row has no time step, so no rate can be worked out and the rate message is the one
    // shown.
    std::ofstream(File("one.txt")) << "0 1\n";
    Answer(File("one.txt"));
    Command(&CVamDoc::OnImportAscii);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Error reading ASCII file - sample rate out of range!"});
}

TEST_F(DocTest, ExportsAndTheNormalisedRoundTrip) {
    OpenGood("speaker.pir", 3000);
    // The wave stays within 0.5, so this negative sample has the largest magnitude. Normalising
    // divides by 0.75 and keeps the sign, which turns it into -1.
    doc->impulseResponse[10] = -0.75f;  // the peak
    Answer(File("n.txt"));
    Command(&CVamDoc::OnExportNormalisedAscii);
    EXPECT_EQ(choices.back().proposedName, "speaker-normalised.txt");
    // Copied before the import below, which replaces the response in the document.
    const std::vector<float> original(doc->impulseResponse.begin(), doc->impulseResponse.begin() + 3000);
    Answer(File("n.txt"));
    Command(&CVamDoc::OnImportNormalisedAscii);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(doc->params.sampleRate, 48000);
    EXPECT_EQ(doc->params.sampleCount, 3000);
    for (std::size_t i = 0; i < 3000; ++i) ASSERT_NEAR(doc->impulseResponse[i], original[i] / 0.75f, 1e-6f);
    EXPECT_EQ(doc->note, "Imported file:\r\n" + File("n.txt").string() +
                             "\r\nFile info:\r\n SORV Exported impulse response (normalized to max=1)");

    // 16-bit WAV: checked by sox's own reader.
    doc->params = FileParams(1000, 44100);
    std::fill(doc->impulseResponse.begin(), doc->impulseResponse.end(), 0.0f);
    // This peak of 1.5 is scaled to 30000 in the 16-bit file, a factor of 20000.
    doc->impulseResponse[3] = 1.5f;
    doc->impulseResponse[4] = -0.75f;
    Answer(File("w16.wav"));
    Command(&CVamDoc::OnExportWav16);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Shell("soxi -b '" + File("w16.wav").string() + "'"), "16");
    EXPECT_EQ(Shell("soxi -r '" + File("w16.wav").string() + "'"), "44100");
    EXPECT_EQ(Shell("soxi -s '" + File("w16.wav").string() + "'"), "1000");
    EXPECT_EQ(Shell("soxi -c '" + File("w16.wav").string() + "'"), "1");
    const auto bytes = ReadBytes(File("w16.wav"));
    std::int16_t peak, half;
    // The samples follow a 44-byte header at 2 bytes each, so sample 3 is at 44 + 6 and sample 4
    // at 44 + 8.
    std::memcpy(&peak, &bytes[44 + 6], 2);
    std::memcpy(&half, &bytes[44 + 8], 2);
    EXPECT_EQ(peak, 30000);
    // By the same factor -0.75 would give -15000. The value expected here is one step nearer zero,
    // so a change in how the exporter rounds would show.
    EXPECT_EQ(half, -14999);
    Answer(File("wf.wav"));
    Command(&CVamDoc::OnExportWavFloat);
    // With the peak at 1.5 the float export is refused and leaves no file. Once the sample is
    // lowered to 0.5, the largest magnitude is 0.75 and the export goes through.
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Bad PIR content"});
    EXPECT_FALSE(fs::exists(File("wf.wav")));
    doc->impulseResponse[3] = 0.5f;
    Answer(File("wf.wav"));
    Command(&CVamDoc::OnExportWavFloat);
    EXPECT_EQ(Shell("soxi -e '" + File("wf.wav").string() + "'"), "Floating Point PCM");
    // sox prints its statistics on the error stream, hence the redirection. The result shows that
    // the float export is normalised too: -0.75 comes out as -1.
    EXPECT_EQ(Shell("sox '" + File("wf.wav").string() + "' -n stat 2>&1 | grep 'Minimum amplitude' | tr -s ' ' | cut -d' ' -f3"),
              "-1.000000");

    // Text exports.
    doc->params = FileParams(2, 1000);
    doc->impulseResponse[0] = 0.5f;
    doc->impulseResponse[1] = -0.25f;
    // The proposed export names come from the title with its extension replaced, so "speaker.pir"
    // leads to "speaker.txt" and "speaker.csv".
    doc->SetTitle(wxS("speaker.pir"));
    Answer(File("a.txt"));
    Command(&CVamDoc::OnExportAscii);
    EXPECT_EQ(choices.back().proposedName, "speaker.txt");
    EXPECT_EQ(ReadText(File("a.txt")), IrExportAscii(doc->params, doc->impulseResponse));
    // With a decimal comma the columns are separated by semicolons, so the two cannot be confused.
    // At 1000 Hz the second sample is at 0.001 s, written as 1,000000E-03.
    SorvDecimalSeparatorSet(',');
    Answer(File("a.csv"));
    Command(&CVamDoc::OnExportCsv);
    EXPECT_EQ(choices.back().proposedName, "speaker.csv");
    EXPECT_EQ(ReadText(File("a.csv")),
              "Numpoints;  2\r\nSamplingRate(Hz); 1000\r\nTime(s); Amplitude(V)\r\n"
              "0,000000E+00; 5,000000E-01\r\n1,000000E-03; -2,500000E-01\r\n");
    // A silent response has no peak to divide by, so the export must stop with a message and
    // create no file.
    std::fill(doc->impulseResponse.begin(), doc->impulseResponse.end(), 0.0f);
    Answer(File("z.txt"));
    Command(&CVamDoc::OnExportNormalisedAscii);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Bad PIR content"});
    EXPECT_FALSE(fs::exists(File("z.txt")));
}

TEST_F(DocTest, OptionsDialogStoresTheSettings) {
    // The starting values all differ from the ones chosen in the dialog, so a setting that was not
    // stored would be noticed.
    SorvDecimalSeparatorSet('.');
    SorvImportWavToPirModeSet(0);
    SorvOnLoadCursorPosSet(2);
    testgui::OnNextModal([](wxDialog& d) {
        auto& dlg = dynamic_cast<CCSVformat&>(d);
        testgui::Pump(200);
        testgui::SavePng(testgui::CaptureClient(&dlg), "csv_format_dialog");
        EXPECT_EQ(dlg.Combo()->GetSelection(), 0);
        // The first argument picks the group of buttons and the second the value within it. Group
        // 1 holds the cursor position, which was set to 2 above.
        EXPECT_TRUE(dlg.Radio(1, 2)->GetValue());
        dlg.Combo()->SetSelection(1);
        dlg.Radio(0, 1)->SetValue(true);
        dlg.Radio(1, 1)->SetValue(true);
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        dlg.GetEventHandler()->ProcessEvent(ok);
    });
    Command(&CVamDoc::OnOptions);
    EXPECT_EQ(SorvDecimalSeparatorGet(), ',');
    EXPECT_EQ(SorvImportWavToPirModeGet(), 1);
    EXPECT_EQ(SorvOnLoadCursorPosGet(), 1);
    // Cancel changes nothing.
    testgui::OnNextModal([](wxDialog& d) {
        dynamic_cast<CCSVformat&>(d).Combo()->SetSelection(0);
        d.EndModal(wxID_CANCEL);
    });
    Command(&CVamDoc::OnOptions);
    EXPECT_EQ(SorvDecimalSeparatorGet(), ',');
    // The separator is global, so it goes back to the point for whatever runs next.
    SorvDecimalSeparatorSet('.');
}

// A reduced dialog as Korvo and Tumo build it: the separator combo alone.
TEST_F(DocTest, SeparatorOnlyLayout) {
    // The dialog reaches this variable through the two callbacks, which hold a reference to it. It
    // is declared before the dialog and so outlives it.
    int separator = ',';
    CsvFormatLayout l;
    l.title = "CSV decimal format";
    l.comboId = 1228;
    l.comboLabel = "CSV file decimal separator character";
    l.getSeparator = [&] { return separator; };
    l.setSeparator = [&](int c) { separator = c; };
    testgui::OnNextModal([](wxDialog& d) {
        auto* combo = dynamic_cast<wxChoice*>(d.FindWindow(1228));
        ASSERT_NE(combo, nullptr);
        // Entry 1 is the comma and entry 0 the point, in the same order as in the full options
        // dialog.
        EXPECT_EQ(combo->GetSelection(), 1);
        combo->SetSelection(0);
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        d.GetEventHandler()->ProcessEvent(ok);
    });
    CCSVformat dlg(nullptr, l);
    EXPECT_EQ(dlg.ShowModal(), wxID_OK);
    EXPECT_EQ(separator, '.');
}

// ---- One document for the whole run ------------------------------------------------

class PlainView : public wxView {
public:
    // The document template needs a view class to create along with the document. This one draws
    // nothing, so the test can watch the document alone.
    void OnDraw(wxDC*) override {}
    // The template creates the view by its class information, which needs this declaration, the
    // matching implementation macro and a default constructor.
    wxDECLARE_DYNAMIC_CLASS(PlainView);
};
wxIMPLEMENT_DYNAMIC_CLASS(PlainView, wxView);

TEST_F(DocTest, NewAndOpenReuseTheOneDocument) {
    CVamDocManager manager;
    manager.Initialize();
    // With a limit of one, the manager has to give the existing document new contents instead of
    // adding a second.
    manager.SetMaxDocsOpen(1);
    // The template registers itself with the manager, which owns and deletes it, so the pointer is
    // not kept.
    new wxDocTemplate(&manager, wxS("Impulse response"), wxS("*.pir"), wxS(""), wxS("pir"), wxS("Pir"), wxS("Pir View"), CLASSINFO(CVamDoc),
                      CLASSINFO(PlainView));
    wxDocument* first = manager.CreateDocument(wxS(""), wxDOC_NEW);
    ASSERT_NE(first, nullptr);
    WriteBytes(File("a.pir"), PirEncode(FileParams(600), Wave(600), "A"));
    EXPECT_EQ(manager.CreateDocument(wxString(wxString::FromUTF8(File("a.pir").string()))), first);
    EXPECT_EQ(static_cast<CVamDoc*>(first)->note, "A");
    EXPECT_EQ(manager.GetFileHistory()->GetCount(), 1u);

    auto bad = PirEncode(FileParams(600), Wave(600), "B");
    PutWord(bad, 28, -1);
    WriteBytes(File("b.pir"), bad);
    // The return value is null for the refused file, although the earlier document is still open
    // with its own contents, as the following checks show.
    EXPECT_EQ(manager.CreateDocument(wxString(wxString::FromUTF8(File("b.pir").string()))), nullptr);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Error: This is not valid .pir file!"});
    ASSERT_EQ(manager.GetDocumentsVector().size(), 1u);
    EXPECT_EQ(manager.GetDocumentsVector()[0], first);
    EXPECT_EQ(static_cast<CVamDoc*>(first)->note, "A");
    EXPECT_EQ(first->GetFilename(), wxString::FromUTF8(File("a.pir").string()));
    EXPECT_EQ(manager.GetFileHistory()->GetCount(), 1u);

    // A recent file that is refused stays in the list; one that is gone leaves it.
    WriteBytes(File("c.pir"), PirEncode(FileParams(600), Wave(600), "C"));
    ASSERT_EQ(manager.CreateDocument(wxString(wxString::FromUTF8(File("c.pir").string()))), first);
    WriteBytes(File("a.pir"), bad);
    // Stands for the second entry of the recent files list. The newest comes first, so after c.pir
    // was opened this is a.pir, which has just been overwritten with bad contents.
    wxCommandEvent recent(wxEVT_MENU, wxID_FILE2);
    manager.ProcessEvent(recent);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Error: This is not valid .pir file!"});
    EXPECT_EQ(manager.GetFileHistory()->GetCount(), 2u);
    EXPECT_EQ(static_cast<CVamDoc*>(first)->note, "C");
    fs::remove(File("a.pir"));
    manager.ProcessEvent(recent);
    // Just the number of messages is checked here, not the wording.
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(manager.GetFileHistory()->GetCount(), 1u);
    // Written again so that the chooser below has a good file to offer.
    WriteBytes(File("a.pir"), PirEncode(FileParams(600), Wave(600), "A"));

    Answer(File("a.pir"));
    EXPECT_EQ(manager.CreateDocument(wxS(""), 0), first);  // Open through the chooser
    EXPECT_EQ(manager.CreateDocument(wxS(""), wxDOC_NEW), first);
    EXPECT_EQ(static_cast<CVamDoc*>(first)->note, "");
    EXPECT_EQ(manager.GetDocumentsVector().size(), 1u);
}

}  // namespace
