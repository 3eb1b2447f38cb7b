// "Spectrum (<path>)": the transient-spectrum window that the impulse-response
// view opens on a time record for Analysis > Single-gated smoothed frequency
// response / Spectrum and Unsmoothed DFT frequency response / Spectrum. It
// routes its commands over CTranSpectrumView: the exports, Repeat recording,
// the overlay, the scaling radios and the unit, axis and smoothing lists; the
// shared graph-window commands come from GraphDialog.
#pragma once

#include <wx/string.h>

#include "frwin/transient_fft_view.h"
#include "shell/ui/graph_dialog.h"

class CPirView;
class CVamDoc;
class wxMenu;

class CTranSpectrumDlg : public GraphDialog {
public:
    static constexpr int kTemplateId = 283;
    static constexpr int kMenuId = 285;
    enum Command {
        kExportAscii = 37544, kExportCsv = 37762, kRepeatRecording = 37850, kOverlaySet = 37696,
        kOverlayDelete = 37697, kOverlayLoad = 37698, kOverlaySave = 37699, kSetupItem = 37843, kFitTop = 194
    };
    enum Control {
        kGraph = 1075, kScalingFs = 1011, kScalingVolts = 1012, kScalingPsd = 1013, kVoltageUnit = 1203,
        kPressureUnit = 1324, kAxisType = 1021, kFraction = 1023, kTopLabel = 1211, kRangeLabel = 1210,
        kLowLabel = 1212, kHighLabel = 1213, kVoltageLabel = 1204, kPressureLabel = 1325, kAxisLabel = 1022,
        kFractionLabel = 1024
    };

    explicit CTranSpectrumDlg(CPirView& view);

    bool OnInitDialog() override;

    // The radios and lists, as their controls do.
    void SetScaling(int scaling);
    void SetVoltageUnit(int unit);
    void SetPressureUnit(int unit);
    void SetAxisType(int axisType);
    void SetFractionIndex(int index);

    CTranSpectrumView graph;
    wxMenu* FileMenu() const { return file_; }
    wxMenu* OverlayMenu() const { return overlay_; }
    wxMenu* EditMenu() const { return edit_; }
    wxMenu* ViewMenu() const { return view_; }

protected:
    void OnSetup() override;

private:
    CVamDoc* Doc() const;
    void ShowSettings();
    void Changed();
    void OnExport(bool csv);
    void OnRepeatRecording();
    void OnOverlaySet();
    void OnOverlayDelete();
    void OnOverlayLoad();
    void OnOverlaySave();

    CPirView& pirView_;
    wxMenu* file_ = nullptr;
    wxMenu* overlay_ = nullptr;
    wxMenu* edit_ = nullptr;
    wxMenu* view_ = nullptr;
};

// The caption: "Spectrum (%s)" with the document's path (its title while it has none).
wxString TranSpectrumCaption(const CVamDoc* doc);
// The opener of both spectrum items on a time record: the transient
// spectrum, then the window modally. True when the window ran.
bool RunTranSpectrumWindow(CPirView& view, int command);
// The document holds a time record (contentKind 0).
bool HoldsTimeRecord(CPirView& view);
