/*
 * Keeps one impulse response in a buffer of fixed length, with its parameters, note and an
 * optional overlay, and moves it between memory and .pir, WAV, .tim, text and CSV files. The menu
 * handlers choose a path, return quietly when there is none, and show a message when the work
 * fails. Readers report by a string, empty for success, and fill a local object, so the response
 * changes only after a complete read. Imports end in TakeImport, which resets the document through
 * OnNewDocument before it fills it. The buffer stays at kPirMaxSamples floats, while
 * params.sampleCount tells how much of it is in use.
 */
#include "shell/vam_doc.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>

#include <wx/filehistory.h>
#include <wx/frame.h>

#include "audio/wavfile.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/ui.h"
#include "shell/import_ch_dlg.h"
#include "shell/core/ir_exchange.h"
#include "shell/ui/csv_format_dlg.h"
#include "shell/ui/file_chooser.h"

namespace fs = std::filesystem;

wxIMPLEMENT_DYNAMIC_CLASS(CVamDoc, wxDocument);

wxBEGIN_EVENT_TABLE(CVamDoc, wxDocument)
    EVT_MENU(CommandId(kIdFileLoadAndSum), CVamDoc::OnLoadAndSum)
    EVT_MENU(CommandId(kIdOverlaySet), CVamDoc::OnSetAsOverlay)
    EVT_MENU(CommandId(kIdOverlayDelete), CVamDoc::OnDeleteOverlay)
    EVT_UPDATE_UI(CommandId(kIdOverlayDelete), CVamDoc::OnUpdateDeleteOverlay)
    EVT_MENU(CommandId(kIdOverlayLoad), CVamDoc::OnLoadAsOverlay)
    EVT_MENU(CommandId(kIdOverlayInfo), CVamDoc::OnOverlayInfo)
    EVT_MENU(CommandId(kIdFileOptions), CVamDoc::OnOptions)
    EVT_MENU(CommandId(kIdExportAscii), CVamDoc::OnExportAscii)
    EVT_MENU(CommandId(kIdExportCsv), CVamDoc::OnExportCsv)
    EVT_MENU(CommandId(kIdExportNormalisedAscii), CVamDoc::OnExportNormalisedAscii)
    EVT_MENU(CommandId(kIdExportWav16), CVamDoc::OnExportWav16)
    EVT_MENU(CommandId(kIdExportWavFloat), CVamDoc::OnExportWavFloat)
    EVT_MENU(CommandId(kIdImportWav), CVamDoc::OnImportWav)
    EVT_MENU(CommandId(kIdImportTim), CVamDoc::OnImportTim)
    EVT_MENU(CommandId(kIdImportNormalisedAscii), CVamDoc::OnImportNormalisedAscii)
    EVT_MENU(CommandId(kIdImportAscii), CVamDoc::OnImportAscii)
wxEND_EVENT_TABLE()

namespace {

constexpr const char* kPirFilterName = "Pir Files (*.pir)";

std::string Utf8(const wxString& s) { return s.utf8_string(); }
fs::path PathOf(const wxString& s) { return fs::path(Utf8(s)); }

// The file-name part of a path.
std::string FileNameOf(const fs::path& p) { return p.filename().string(); }

// A file name with its extension (if any) replaced.
std::string WithSuffix(const std::string& name, const std::string& suffix) {
    fs::path p(name);
    // Only the last extension is dropped: "hall.2.wav" with ".pir" gives "hall.2.pir". A name
    // without one, such as "Untitled", is kept whole and becomes "Untitled.pir".
    const std::string stem = p.has_extension() && p.stem() != "" ? p.stem().string() : name;
    return stem + suffix;
}

}  // namespace

// The dialog reaches the program-wide settings through these getter and setter pairs, so the
// document takes no part in storing them.
CsvFormatLayout SorvCsvFormatLayout() {
    CsvFormatLayout l;
    l.templateId = 246;
    l.title = "File load and import/export setup";
    l.comboId = 1149;
    l.comboLabel = "Set CSV file decimal separator character";
    l.getSeparator = [] { return SorvDecimalSeparatorGet(); };
    l.setSeparator = [](int c) { SorvDecimalSeparatorSet(c); };
    // The WAV and plain ASCII imports read this setting when they run: zero gives content kind 0,
    // any other value gives kind 1.
    l.groups.push_back({"Analyse data from WAV and ASCII files as:",
                        {{1524, "Signal time record"}, {1506, "Impulse response"}},
                        [] { return SorvImportWavToPirModeGet(); },
                        [](int v) { SorvImportWavToPirModeSet(v); }});
    l.groups.push_back({"On loading PIR file:",
                        {{1529, "Set cursor at zero position"},
                         {1530, "Set cursor before the IR maximum"},
                         {1531, "Retain cursor and marker position"}},
                        [] { return SorvOnLoadCursorPosGet(); },
                        [](int v) { SorvOnLoadCursorPosSet(v); }});
    return l;
}

// ---- Life and the file -----------------------------------------------------------

CVamDoc::CVamDoc()
    : leftChannel(SorvRecordLeftHalf2Get()),
      rightChannel(SorvRecordRightHalf2Get()),
      impulseResponse(std::size_t(kPirMaxSamples), 0.0f),
      acquisition(*SorvAcqInfoGet()),
      generator(*SorvGenParamsGet()) {}

CVamDoc::~CVamDoc() = default;

wxWindow* CVamDoc::Parent() const { return GetDocumentWindow(); }

// Also the first step of TakeImport, so whatever is reset here is reset for an import too. The
// overlay and the target curves are not touched.
bool CVamDoc::OnNewDocument() {
    if (GetDocumentManager()) {
        wxDocument::OnNewDocument();
    } else {
        // Without a manager there is none to supply a name, so the unsaved state, title and empty
        // path are set by hand.
        SetDocumentSaved(false);
        SetTitle(wxS("Untitled"));
        SetFilename(wxEmptyString, true);
    }
    Modify(false);
    ClearChannelBuffers();
    std::fill(impulseResponse.begin(), impulseResponse.end(), 0.0f);
    note.clear();
    const SorvDeviceSetup& device = *SorvDeviceSetupGet();
    params.sampleCount = 32768;
    params.contentKind = 1;
    params.sampleRate = SorvSpectrumSetupGet()->sampleRate;
    // The rate is held in Hz and in kHz, and both must change together: 48000 Hz goes with 48.0
    // kHz.
    params.sampleRateKhz = float(params.sampleRate) / 1000.0f;
    params.micUsed = device.useMic != 0;
    // The setup holds mV/Pa and the document V/Pa, so 5 mV/Pa is stored as 0.005. Without a
    // microphone the value is 1.
    params.micSensVPa = device.useMic ? device.micSensMvPa / 1000.0f : 1.0f;
    params.measured = 0;
    params.filterDualIr = 0;
    params.w10 = params.w11 = 0.00001f;
    params.excitation = 4;
    params.averages = 1;
    return true;
}

// Reads into a local object and touches the document only after an empty message, which is what
// lets OnOpenDocument refuse a file without loss. Path, title and flags are left to the caller.
bool CVamDoc::DoOpenDocument(const wxString& file) {
    PirFileContent content;
    const std::string message = PirReadFile(PathOf(file), PirReadPurpose::kOpen, params, content);
    if (!message.empty()) {
        plat::MessageBox(message, 0, Parent());
        return false;
    }
    params = content.params;
    // The buffer is not resized, so the file must not hold more than kPirMaxSamples samples. The
    // fill then clears the tail; without it, a 32768-sample file opened after a 65536-sample one
    // would leave the old second half in place.
    std::copy(content.samples.begin(), content.samples.end(), impulseResponse.begin());
    std::fill(impulseResponse.begin() + std::ptrdiff_t(content.samples.size()), impulseResponse.end(), 0.0f);
    note = std::move(content.note);
    return true;
}

bool CVamDoc::OnOpenDocument(const wxString& file) {
    // A refused file changes nothing: content, path, title and modified flag stay.
    if (!DoOpenDocument(file)) return false;
    // A file name together with the saved flag set below is what lets a later Save write straight
    // to this path instead of asking.
    SetFilename(file, true);
    SetTitle(wxString::FromUTF8(FileNameOf(PathOf(file))));
    Modify(false);
    SetDocumentSaved(true);
    UpdateAllViews();
    return true;
}

// Writes the content only; path, title and modified flag do not change here. The response goes to
// the encoder as the whole buffer, together with params.
bool CVamDoc::DoSaveDocument(const wxString& file) {
    const std::vector<std::uint8_t> image = PirEncode(params, impulseResponse, note);
    // The view is built with an explicit size because the image is binary, and a zero byte would
    // otherwise end the text early.
    if (!plat::WriteFileAtomically(PathOf(file), std::string_view(reinterpret_cast<const char*>(image.data()), image.size()))) {
        plat::MessageBox("Can't create the file", 0, Parent());
        return false;
    }
    return true;
}

bool CVamDoc::Save() {
    const wxString file = GetFilename();
    // Both tests matter: a document can carry a name without having been written under it. New and
    // imported documents have the saved flag off, so they go to SaveAs.
    if (file.empty() || !GetDocumentSaved()) return SaveAs();
    return SaveToPath(PathOf(file));
}

bool CVamDoc::OnSaveModified() { return AskToSaveModified(*this); }

bool CVamDoc::SaveAs() {
    FileChoice choice;
    choice.save = true;
    choice.defaultExt = "pir";
    choice.filterName = kPirFilterName;
    choice.filterPattern = "*.pir";
    // The proposal comes from the title, not the path, so an import of "hall.wav", titled
    // "hall.pir", is offered as "hall.pir".
    choice.proposedName = WithSuffix(Utf8(GetTitle()), ".pir");
    const auto path = ChooseFile(choice, Parent());
    // False covers both a cancelled choice and a failed write.
    return path && SaveToPath(*path);
}

bool CVamDoc::SaveToPath(const fs::path& path) { return SaveDocumentToPath(*this, path); }

// The constructor took these pointers from the shared record buffers, so they can be null if the
// buffers were not allocated first; CVamApp::OnInit allocates them before it creates a document. A
// pointer that is not null must have kPirMaxSamples floats behind it. newData is set in either
// case.
void CVamDoc::ClearChannelBuffers() {
    if (leftChannel) std::fill(leftChannel, leftChannel + kPirMaxSamples, 0.0f);
    if (rightChannel) std::fill(rightChannel, rightChannel + kPirMaxSamples, 0.0f);
    newData = 1;
}

void CVamDoc::DeleteTargetCurves() { targets.clear(); }

void CVamDoc::AddTargetCurve(const std::vector<float>& frequencies, const std::vector<float>& magnitudes,
                             const std::vector<float>& phases) {
    // The three lists are read by a common index, so lists of unequal length are dropped without a
    // message. The curve is added to those already there, and no repaint is requested.
    if (frequencies.size() != magnitudes.size() || frequencies.size() != phases.size()) return;
    auto t = std::make_unique<CTargetFr>(int(frequencies.size()));
    t->m_plotType = 0;
    t->m_name = "TargetResponse";
    t->m_visible = 1;
    t->m_color = 0;
    t->m_freq = frequencies;
    t->m_value = magnitudes;
    t->m_phase = phases;
    targets.push_back(std::move(t));
}

// A plain repaint is enough for overlay changes, because the response itself is the same. With no
// view, or a view without a window, nothing happens.
void CVamDoc::InvalidateFirstView() {
    if (wxView* view = GetFirstView())
        if (wxWindow* w = view->GetFrame()) w->Refresh();
}

// ---- Load and sum, overlays, options ------------------------------------------------

void CVamDoc::OnLoadAndSum(wxCommandEvent&) {
    FileChoice choice{false, "pir", kPirFilterName, "*.pir", {}, true};
    const auto path = ChooseFile(choice, Parent());
    if (!path) return;
    PirFileContent loaded;
    const std::string message = PirReadFile(*path, PirReadPurpose::kSum, params, loaded);
    if (!message.empty()) {
        plat::MessageBox(message, 0, Parent());
        return;
    }
    // Adds in place from the first sample, so 0.5 and 0.25 give 0.75. Samples beyond the loaded
    // length keep their values, and params and note stay those of the open document.
    for (std::size_t i = 0; i < loaded.samples.size(); ++i) impulseResponse[i] += loaded.samples[i];
    Modify(true);
    UpdateAllViews();
}

void CVamDoc::OnSetAsOverlay(wxCommandEvent&) {
    // The clamp keeps the copied range inside the buffer: a negative count gives an empty overlay,
    // and one that is too large stops at kPirMaxSamples.
    const std::size_t n = std::size_t(std::clamp(params.sampleCount, 0, kPirMaxSamples));
    overlay.assign(impulseResponse.begin(), impulseResponse.begin() + std::ptrdiff_t(n));
    // A copy, so later changes to the document's parameters do not alter what the overlay reports.
    overlayParams = params;
    InvalidateFirstView();
}

void CVamDoc::OnDeleteOverlay(wxCommandEvent&) {
    overlay.clear();
    // clear() alone keeps the capacity; this asks for the memory to be given back as well.
    overlay.shrink_to_fit();
    InvalidateFirstView();
}

void CVamDoc::OnUpdateDeleteOverlay(wxUpdateUIEvent& event) { event.Enable(HasOverlay()); }

void CVamDoc::OnLoadAsOverlay(wxCommandEvent&) {
    FileChoice choice{false, "pir", "Impulse response .pir files (*.pir)", "*.pir", {}, true};
    const auto path = ChooseFile(choice, Parent());
    // Cancelling keeps the current overlay, whereas a failed read below removes it.
    if (!path) return;
    PirFileContent loaded;
    const std::string message = PirReadFile(*path, PirReadPurpose::kOverlay, overlayParams, loaded);
    if (!message.empty()) {
        // Whatever failed, no overlay is left.
        overlay.clear();
        overlay.shrink_to_fit();
        plat::MessageBox(message, 0, Parent());
        InvalidateFirstView();
        return;
    }
    overlay = std::move(loaded.samples);
    overlayParams = loaded.params;
    InvalidateFirstView();
}

void CVamDoc::OnOverlayInfo(wxCommandEvent&) {
    if (!HasOverlay()) {
        plat::MessageBox("Overlay does not exist!", 0, Parent());
        return;
    }
    std::string text = "Overlay information\r\n";
    text += "Number of samples:" + std::to_string(overlayParams.sampleCount) + "\r\n";
    text += "Sampling rate:" + std::to_string(overlayParams.sampleRate) + " Hz\r\n";
    // Stored in V/Pa and shown in mV/Pa: 0.0125 appears as 12.50 mV/Pa. The line is left out when
    // no microphone was used.
    if (overlayParams.micUsed == 1)
        text += "Mic. sensitivity:" + plat::FormatFixed(double(overlayParams.micSensVPa) * 1000.0, 2) + " mV/Pa";
    plat::MessageBox(text, 0, Parent());
}

void CVamDoc::OnOptions(wxCommandEvent&) {
    CCSVformat dlg(Parent(), SorvCsvFormatLayout());
    // The choices travel through the layout's setters, so the dialog's result is not needed here.
    dlg.ShowModal();
}

// ---- Exports -------------------------------------------------------------------

std::string CVamDoc::ExportFileName(const std::string& suffix) const { return WithSuffix(Utf8(GetTitle()), suffix); }

// Common path of the text exports. `make` runs only once a file is chosen, and its false means
// that the content cannot be exported, in which case no file is written. The ASCII and CSV makers
// return true in all cases; the normalised one can refuse.
void CVamDoc::ExportText(const char* suffix, const char* ext, const char* filterName, const std::string& failMessage,
                         const std::function<bool(std::string&)>& make) {
    FileChoice choice{true, ext, filterName, std::string("*.") + ext, ExportFileName(suffix), false};
    const auto path = ChooseFile(choice, Parent());
    if (!path) return;
    std::string text;
    if (!make(text)) {
        plat::MessageBox("Bad PIR content", 0, Parent());
        return;
    }
    if (!plat::WriteFileAtomically(*path, text)) plat::MessageBox(failMessage, 0, Parent());
}

void CVamDoc::OnExportAscii(wxCommandEvent&) {
    ExportText(".txt", "txt", "Txt Files (*.txt)", "Can't create the file!", [this](std::string& t) {
        t = IrExportAscii(params, impulseResponse);
        return true;
    });
}

void CVamDoc::OnExportCsv(wxCommandEvent&) {
    ExportText(".csv", "csv", "CSV Files (*.csv)", "Can't create the file!", [this](std::string& t) {
        // The separator is read at the moment of export, so a change in the options dialog applies
        // to the next file.
        t = IrExportCsv(params, impulseResponse, SorvDecimalSeparatorGet());
        return true;
    });
}

void CVamDoc::OnExportNormalisedAscii(wxCommandEvent&) {
    // The suffix replaces the title's extension, so "hall.pir" is proposed as
    // "hall-normalised.txt".
    ExportText("-normalised.txt", "txt", "Normalised ASCII Files (*.txt)", "Can't create the file",
               [this](std::string& t) { return IrExportNormalisedAscii(params, impulseResponse, t); });
}

void CVamDoc::ExportWav(bool floatFormat) {
    FileChoice choice{true, "wav", ".wav Files (*.wav)", "*.wav", ExportFileName(".wav"), false};
    const auto path = ChooseFile(choice, Parent());
    if (!path) return;
    const float peak = IrWavExportPeak(params, impulseResponse, floatFormat);
    // Written as a negation so that NaN is refused along with zero and negative peaks. It comes
    // before the divisions below and before a file is created.
    if (!(peak > 0.0f)) {
        plat::MessageBox("Bad PIR content", 0, Parent());
        return;
    }
    // Written beside the target and renamed over it when whole.
    fs::path tmp = *path;
    // "hall.wav" is written as "hall.wav.part". Being in the same directory, it can be renamed
    // without a copy across file systems.
    tmp += ".part";
    WavFile wav;
    int rc = floatFormat ? wav.CreateFloat(tmp, params.sampleRate, 1) : wav.CreatePcm(tmp, params.sampleRate, 16, 1);
    const int n = std::clamp(params.sampleCount, 0, kPirMaxSamples);
    // Stops at the first failed write, and does not run at all when the file could not be created.
    // In float format each sample is divided by the peak: with a peak of 0.5, a sample of 0.25 is
    // written as 0.5.
    for (int i = 0; i < n && rc == kWavOk; ++i)
        rc = floatFormat ? wav.WriteSampleFloat(impulseResponse[std::size_t(i)] / peak)
                         : wav.WriteSampleInt(IrWav16Value(impulseResponse[std::size_t(i)], peak));
    // Closed before the rename, and its result counts too, since an error can still appear while
    // the file is being finished.
    const int closed = wav.Close();
    std::error_code ec;
    if (rc == kWavOk && closed == kWavOk) fs::rename(tmp, *path, ec);
    if (rc != kWavOk || closed != kWavOk || ec) {
        // ec has been tested by now and is reused only to keep remove from throwing; a failure to
        // delete the partial file is not reported.
        fs::remove(tmp, ec);
        plat::MessageBox("Can't create the file", 0, Parent());
    }
}

void CVamDoc::OnExportWav16(wxCommandEvent&) { ExportWav(false); }
void CVamDoc::OnExportWavFloat(wxCommandEvent&) { ExportWav(true); }

// ---- Imports ---------------------------------------------------------------------

void CVamDoc::TakeImport(const IrImport& imported, std::int32_t contentKind, std::int32_t excitation,
                         const std::string& newNote, const std::string& title) {
    // Must come first: it zeroes the whole response, so the samples after a short import are
    // silent, and it clears the note. Run later, it would erase what was just imported. The
    // samples must fit the buffer, as the copy below does not check.
    OnNewDocument();
    params = ImportedParams(imported, contentKind, excitation);
    std::copy(imported.samples.begin(), imported.samples.end(), impulseResponse.begin());
    note = newNote;
    // No path: a later Save asks where to write, starting from this title.
    SetFilename(wxEmptyString, true);
    // Set after OnNewDocument, which gives the document a title of its own.
    SetTitle(wxString::FromUTF8(title));
    SetDocumentSaved(false);
    Modify(false);
    UpdateAllViews();
}

namespace {

constexpr std::array<std::uint8_t, 16> kPcmSubFormat = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                                        0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// What a WAV import checks before reading: "" when the file may be read.
std::string CheckWavForImport(const fs::path& path) {
    // Anything but a regular file is turned away before fopen, because a directory or a pipe may
    // open without holding a readable WAV. It then gets the same message as a failed open.
    std::FILE* f = plat::IsRegularFile(path) ? std::fopen(path.c_str(), "rb") : nullptr;
    if (!f) return "Can't open the wav file";
    WavChunks chunks;
    const WavFind found = WavFindChunks(f, chunks);
    // Closed before the checks, so none of the returns below leaves the file open.
    std::fclose(f);
    const WavFormatChunk& c = chunks.format;
    // A response's rate is one a sound card can have (what a .pir file holds).
    if (found != WavFind::kOk || c.channels == 0 || c.sampleRate < std::uint32_t(kPirMinSampleRate) ||
        c.sampleRate > std::uint32_t(kPirMaxSampleRate))
        return "Can't open the wav file";
    // The channel count first: the frames are counted with it.
    if (c.channels > 2) return "Error: File must be mono or stereo - not multichannel";
    // An extensible header carries its real format in the sub-format field, so it is accepted when
    // all 16 bytes match, just like the plain PCM tag.
    const bool pcm = c.formatTag == kWavTagPcm || (chunks.extensible && chunks.subFormat == kPcmSubFormat);
    if (!pcm || (c.bitsPerSample != 16 && c.bitsPerSample != 24))
        return "Error: Only 16-bit or 24-bit PCM files are acceptable!";
    // The divisor cannot be zero, as the checks above leave 1 or 2 channels and 2 or 3 bytes.
    // Stereo at 24 bits takes 6 bytes a frame, so 384 bytes make 64 frames and pass, while 383
    // make 63 and are refused.
    const std::int64_t frames = chunks.dataBytes / (std::int64_t(c.channels) * (c.bitsPerSample / 8));
    if (frames <= 63) return "Wav file has to contain at least 64 samples";
    return {};
}

}  // namespace

void CVamDoc::OnImportWav(wxCommandEvent&) {
    FileChoice choice{false, "wav", ".wav Files (*.wav)", "*.wav", {}, true};
    const auto path = ChooseFile(choice, Parent());
    if (!path) return;
    if (std::string message = CheckWavForImport(*path); !message.empty()) {
        plat::MessageBox(message, 0, Parent());
        return;
    }
    WavFile wav;
    if (wav.OpenRead(*path) != kWavOk) {
        plat::MessageBox("Can't open the wav file", 0, Parent());
        return;
    }
    int channel = 0;
    if (wav.GetChannels() == 2) {
        // When set, this function answers in place of the dialog. Mono files skip both and keep
        // channel 0.
        if (chooseChannel) {
            channel = chooseChannel();
        } else {
            CImportChDlg dlg(Parent());
            dlg.ShowModal();
            channel = dlg.m_channel;
        }
    }
    IrImport imported;
    imported.rateHz = wav.GetSampleRate();
    imported.rateKhz = float(imported.rateHz) / 1000.0f;
    // A longer file is cut to its first kPirMaxSamples frames, which also guarantees that the copy
    // in TakeImport fits. The minimum is taken in 64 bits, before the conversion to size_t.
    const std::size_t frames = std::size_t(std::min<std::int64_t>(wav.GetFrames(), kPirMaxSamples));
    imported.samples.resize(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        float left = 0.0f, right = 0.0f;
        const int rc = wav.GetChannels() == 2 ? wav.ReadStereoSample(left, right) : wav.ReadSample(left);
        // Returning here leaves the document as it was, because the frames read so far are only in
        // `imported`.
        if (rc != kWavOk) {
            plat::MessageBox("Error: Can't read the file!", 0, Parent());
            return;
        }
        imported.samples[i] = channel == 1 ? right : left;
    }
    const bool truncated = wav.IsTruncated();
    wav.Close();
    // The check before reading asks for 64 frames only, so a short file is extended with zeros to
    // the least length an import may have.
    if (imported.samples.size() < std::size_t(kImportMinSamples)) imported.samples.resize(kImportMinSamples, 0.0f);
    TakeImport(imported, SorvImportWavToPirModeGet() != 0 ? 1 : 0, 0, "Imported Wav file:\r\n" + path->string(),
               WithSuffix(FileNameOf(*path), ".pir"));
    // Shown last because a truncated file is still imported; the message only adds to the result.
    if (truncated) plat::MessageBox(kWavTruncatedText, 0, Parent());
}

void CVamDoc::OnImportTim(wxCommandEvent&) {
    FileChoice choice{false, "tim", ".tim Files (*.tim)", "*.tim", {}, true};
    const auto path = ChooseFile(choice, Parent());
    if (!path) return;
    IrImport imported;
    if (std::string message = IrReadTimFile(*path, imported); !message.empty()) {
        plat::MessageBox(message, 0, Parent());
        return;
    }
    std::string text;
    // The heading and path go in only together with the first text. Without it the note is the
    // second text alone, or empty.
    if (!imported.text1.empty()) text = "Imported .tim file:\r\n" + path->string() + "\r\n" + imported.text1 + "\r\n";
    if (!imported.text2.empty()) text += imported.text2;
    // The content kind is fixed at 1 here, whatever the import setting says, unlike in the WAV and
    // plain ASCII imports.
    TakeImport(imported, 1, 10, text, WithSuffix(FileNameOf(*path), ".pir"));
}

// False means cancelled or failed, and a failure has already been shown, so callers just return.
// They must then ignore `imported`, which the reader may have partly filled.
bool CVamDoc::ImportText(const char* filterName, std::string (*read)(std::istream&, IrImport&), IrImport& imported,
                         fs::path& path) {
    FileChoice choice{false, "txt", filterName, "*.txt", {}, true};
    const auto chosen = ChooseFile(choice, Parent());
    if (!chosen) return false;
    path = *chosen;
    std::ifstream in;
    // Binary mode hands the line ends to the reader unchanged. A path that is not a regular file
    // leaves the stream closed and so gives the same message as a failed open.
    if (plat::IsRegularFile(path)) in.open(path, std::ios::binary);
    std::string message = !in.is_open() ? "Cant open file" : read(in, imported);
    if (message.empty()) return true;
    plat::MessageBox(message, 0, Parent());
    return false;
}

void CVamDoc::OnImportNormalisedAscii(wxCommandEvent&) {
    IrImport imported;
    fs::path path;
    if (!ImportText("Normalised ASCII .txt Files (*.txt)", IrReadNormalisedAscii, imported, path)) return;
    std::string text = "Imported file:\r\n" + path.string();
    // Tests the flag and not the text, so an info field that is present but empty still gets its
    // heading.
    if (imported.hasText1) text += "\r\nFile info:\r\n" + imported.text1;
    TakeImport(imported, 1, 10, text, "Imported.pir");
}

void CVamDoc::OnImportAscii(wxCommandEvent&) {
    IrImport imported;
    fs::path path;
    if (!ImportText("Time-amplitude .txt Files (*.txt)", IrReadAscii, imported, path)) return;
    // The kind follows the same setting as a WAV import, and the title is fixed instead of being
    // taken from the file's name.
    TakeImport(imported, SorvImportWavToPirModeGet() != 0 ? 1 : 0, 0, "Imported file:\r\n" + path.string(),
               "Imported.pir");
}

// ---- The document manager ----------------------------------------------------------

CVamDocManager::CVamDocManager() : SingleDocManager(FileChoice{false, "pir", kPirFilterName, "*.pir", {}, true}) {}
