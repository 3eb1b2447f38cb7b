// The base of Korvo's voltage-stepped measuring windows (linearity,
// distortion against amplitude, displacement): a resizing dialog over a
// graph of the Korvo family, owning the window's KorvoVoltageRun. It receives
// the run's UM_RECORD_COMPLETE on its own post target, runs the pause between
// steps on a one-shot timer, repaints the graph per point and unchecks
// "Record" at the run's end. It holds the buttons "Record", "B/W", "Copy" and
// "Setup", the File and Edit menus (Open, Save As, the ASCII and CSV exports,
// Info; Copy, B/W color), Ctrl+P for the window's picture and the stop-value
// text with the highest voltage the output can give. Opening, OK, Cancel and
// closing stop a run; OK stores the settings, Cancel does not.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <wx/timer.h>

#include "korvo/measure/korvo_graph_window.h"
#include "korvo/measure/voltage_plan.h"
#include "korvo/measure/voltage_run.h"
#include "platform/messages.h"
#include "shell/ui/resizing_dialog.h"

class wxCheckBox;
class wxChoice;
class wxMenu;
class wxTextCtrl;
class wxToggleButton;

class KorvoMeasureDlg : public CResizingDialog {
public:
    enum Control { kRecord = 1094, kBlackWhite = 1136, kCopy = 1132, kSetup = 1045, kStopText = 1128, kColumn = 1990 };
    // Menu 164: the file and edit commands (Open and Save As are the toolkit's ids).
    static constexpr int kAsciiFile = 32795, kCsvFile = 32869, kInfo = 32871, kBwColor = 32860, kEditCopy = 57634;

    // graph: the member drawn on placeholder `graphPlaceholder`; crest: the
    // step signal's, for the stop-value limit.
    KorvoMeasureDlg(unsigned templateId, wxWindow* parent, const wxString& title, const wxSize& size,
                    KorvoGraphWindow& graph, int graphPlaceholder, float crest);
    ~KorvoMeasureDlg() override;

    bool OnInitDialog() override;

    KorvoVoltageRun& Run() { return *run_; }
    plat::WindowHandle Handle() const { return target_.Handle(); }
    bool HasGraph() const { return graph_.GetHandle() != nullptr; }
    bool Recording() const;
    // The window's controls by id.
    wxTextCtrl* Edit(int id) const;
    wxChoice* Combo(int id) const;
    wxCheckBox* Check(int id) const;
    // The menus as the menu buttons show them (File, Edit).
    wxMenu* FileMenu() const { return fileMenu_.get(); }
    wxMenu* EditMenu() const { return editMenu_.get(); }

    // The devices closed, the timer stopped, the measuring flag cleared.
    void StopMeasurement();

    inline static const char* const kNoDataText = "Warning: measure some data to be saved!";

protected:
    // ---- the window's part
    // Fields to (in) or from the controls; false after a range message.
    virtual bool DataExchange(bool in) = 0;
    // The fields into the settings record.
    virtual void StoreSettings() = 0;
    // The settings into a plan; false with the message to show.
    virtual bool Plan(KorvoVoltagePlan& plan, std::string& message) = 0;
    virtual bool HasPoints() const = 0;
    virtual void OpenFile() = 0;
    virtual void SaveFile() = 0;
    // The exports into the file chosen; ExportTitle names the record, the
    // file the dialog proposes.
    virtual std::string ExportTitle() const = 0;
    virtual void ExportText(const std::filesystem::path& file) = 0;
    virtual void ExportCsv(const std::filesystem::path& file) = 0;
    virtual void Info() = 0;
    virtual void UpdateCaption() = 0;
    virtual std::string GraphFailureText() const = 0;

    // A window's edits of floats: control, label, range and the value shown.
    struct FloatField {
        int id;
        const char* label;
        float lo, hi;
        float* value;
    };
    // The edits of the windows that step one sine or a tone pair: "Frequency
    // (Hz)" (1130), the start and stop values (1121, 1123), "Intg.time (ms)"
    // (1014) and "Transient time (ms)" (1026), with their ranges.
    static std::vector<FloatField> ToneFields(float& fo, float& start, float& stop, float& intgMs, float& transMs);
    // The settings column right of the graph: its controls are made on
    // Column() and laid down it in rows, a label and its control, or one
    // control across (label null). It moves with the window's right edge.
    wxWindow* Column();
    void AddRow(wxWindow* label, wxWindow* control);
    wxWindow* Label(const wxString& text, int id = wxID_ANY);
    wxWindow* EditField(int id);
    // The rows of the fields; the field `stopId` is labelled by the stop-value
    // text and followed by the check "Use logarithmic steps" (logStepsId) and
    // the "Number of steps" (stepsId).
    void AddVoltageFields(const std::vector<FloatField>& fields, int stopId, int logStepsId, int stepsId);
    // The edits, the check and the number of steps shown (out) or read (in;
    // false after a range message, steps 2 to 200).
    bool ExchangeVoltageFields(const std::vector<FloatField>& fields, int logStepsId, int& logSteps, int stepsId,
                               int& steps, bool in);
    // The buttons along the bottom ("Record", "B/W", "Copy", "Setup", then
    // "Overlay" when overlayId is not 0; "OK" / "Cancel" at the right), the
    // graph and the column placed, with their anchors.
    void AddButtonsAndAnchors(int overlayId);
    // The crest factor of the stop-value limit, for a window whose signal changes.
    void SetStopLimitCrest(float crest) { crest_ = crest; }

    // "Record": planning, then the run; planning failure unchecks it.
    void OnRecord(bool on);
    void SetRecordCheck(bool on);
    void RepaintGraph();
    // The stop-value text "Stop value (V rms)\n  (max<%.3fV)".
    void ShowStopLimit();
    // Save and the exports: false (with the warning) when there are no points.
    bool CheckHasPoints();
    void OnSizeEvent(wxSizeEvent& event) override;

    KorvoGraphWindow& graph_;

private:
    void AddMenuButtons();
    // Export > ASCII file or CSV file: the file chosen, then the window's export.
    void Export(bool csv);
    void OnBlackWhite(bool on);
    void OnOK();
    void OnCancel();
    // The column at its own size against the right edge, the graph between
    // the menu buttons, the column and the buttons.
    void PlaceColumn();

    int placeholder_;
    wxWindow* column_ = nullptr;
    float crest_;
    plat::PostTarget target_{this};
    wxTimer pauseTimer_;
    std::unique_ptr<KorvoVoltageRun> run_;
    std::unique_ptr<wxMenu> fileMenu_, editMenu_;
};
