// The time-record window of the real-time modes: the last input block of one
// channel as volts against time, with cursor, marker (a gate), statistics,
// text export and copy. CAcqView is the graph; CAcqViewDlg the resizable
// dialog around it. Navigation and trace are the impulse-response view's
// (PirNavigation, DrawSampleTrace).
#pragma once

#include <functional>
#include <string>

#include "shell/core/pir_nav.h"
#include "shell/trace/sample_trace.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/graph_dialog.h"
#include "shell/ui/graph_window.h"

// Ids of the time-record dialog.
namespace acqview {
inline constexpr unsigned kTemplate = 179;
inline constexpr int kMenu = 180;
inline constexpr int kPlaceholder = 1331;
inline constexpr int kChannelCombo = 1069;
inline constexpr int kChannelLabel = 1152;
inline constexpr int kOffsetSpin = 1309, kOffsetNull = 1089, kGainSpin = 1312, kGainMax = 1083, kGainMin = 1084,
                     kZoomSpin = 1085, kZoomMax = 1087, kZoomMin = 1088, kScrollSpin = 1086;
inline constexpr int kExportAscii = CommandId(165);
inline constexpr int kInfo = CommandId(37796);
// "View time record" of the real-time views.
inline constexpr int kViewTimeRecord = CommandId(177);
}  // namespace acqview

// The record a time-record window shows: both channels' samples in units of
// full scale, each channel's volts per unit, the count and the rate.
struct AcqTrace {
    const float* left = nullptr;
    const float* right = nullptr;
    int count = 0;
    int sampleRate = 48000;
    float leftVoltsPerUnit = 1.0f;
    float rightVoltsPerUnit = 1.0f;
};
// Sorv's real-time record: the input blocks (at most their length) and the
// acquisition record's rate and scales.
AcqTrace AcqTraceOf(const AcqInfo& acq);

// What Korvo's time-record graph does otherwise.
struct AcqViewRules {
    int yLabelDecimals = 2;                               // "%8.2f"; Korvo "%8.3f"
    const char* exportFailText = "Can't create the file";  // Korvo "Cant create file"
    // Korvo: either Shift with Left/Right moves the cursor, no marker keys,
    // Insert and Delete do nothing.
    bool cursorKeysOnly = false;
    const char* copyDateFormat = "%Y-%m-%d  %H:%M:%S";  // Korvo: one blank
    const char* programName = "SORV";                   // the name beside the plot
};

class CAcqView : public GraphWindow {
public:
    explicit CAcqView(AcqViewRules rules = {});

    // Channel (0 left, 1 right) of the record, with its rate, length and volts
    // per unit. With `reset` also zoom 1:1, first sample 0, cursor 0, no
    // marker, gain 512 and offset 0; without, zoom, cursor and marker stay.
    void SetData(int channel, const AcqTrace& trace, bool reset);
    // Sorv's: the input block of the channel (AcqTraceOf).
    void SetData(int channel, const AcqInfo& acq, bool reset) { SetData(channel, AcqTraceOf(acq), reset); }
    // Pens and colours of the scheme the graph's own B/W flag picks.
    void CreatePens();

    void Draw(wxDC& dc, const wxRect& area) override;
    PlotLayout LayoutFor(wxDC& dc, const wxRect& area) const override;
    // A time record has no file: a copy's footer carries only the date.
    const char* FooterDateOnlyFormat() const override { return rules.copyDateFormat; }

    // File > Export ASCII ("trec.txt"); false when nothing was written.
    bool ExportAscii();
    // File > Info: the statistics in a message box.
    void ShowInfo();
    std::string InfoText() const;
    // The read-out line as drawn.
    std::string ReadoutText() const;
    // The dialog's spins (delta: -1 upper arrow, 1 lower) and buttons (0).
    void OnControl(int id, int delta);

    PirNavigation nav;
    bool xInMs = true;
    int channel = 0;
    int sampleRate = 48000;
    int nSamples = 0;
    const float* samples = nullptr;
    float voltsPerUnit = 1.0f;
    double msPerSample = 0.0;
    AcqTrace trace;  // the record the data came from (the export's other channel)
    AcqViewRules rules;

private:
    void OnKey(wxKeyEvent& event);
    void OnMouse(wxMouseEvent& event);

    TracePointer pointer_;
    CPlotMapper mapper_;
};

// A program's time-record window: its template number, title and graph rules.
struct AcqViewLayout {
    unsigned templateId = acqview::kTemplate;
    const char* title = "Time Record";
    AcqViewRules rules;
};

class CAcqViewDlg : public GraphDialog {
public:
    // The document's copy of the acquisition record and its input channel.
    CAcqViewDlg(wxWindow* parent, const AcqInfo& acq, int channel);
    // Any record, shown channel, in the program's layout.
    CAcqViewDlg(wxWindow* parent, const AcqTrace& trace, int channel, const AcqViewLayout& layout);
    bool OnInitDialog() override;

    CAcqView view;
    int selectedChannel = 0;

private:
    AcqTrace trace_;
};

// The trace controls' column of a dialog from (x, y), `column` pixels wide:
// Offset spin and Null (unless `withOffset` is false), Gain spin with Max and
// Min, Zoom spin with Max and Min, and the Scroll spin, all moving with the
// lower-right corner. Each spin arrow (delta −1 upper, 1 lower) and button
// (0) calls onControl(id, delta).
void AddTraceControls(GraphDialog& dlg, int x, int y, int column, const std::function<void(int id, int delta)>& onControl,
                      bool withOffset = true);

// Shows the time-record dialog modally over `parent` for the document's
// acquisition record.
void ShowTimeRecord(wxWindow* parent, const AcqInfo& acq, int channel);
// The same for any record in a program's layout.
void ShowTimeRecord(wxWindow* parent, const AcqTrace& trace, int channel, const AcqViewLayout& layout);
