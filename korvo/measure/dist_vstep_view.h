// The distortion-against-amplitude graph ("DistVStepCtrlClass"): the
// distortion in percent of the process-wide distortion curve and of the shown
// overlay curves against the drive voltage or the measured level, on log or
// linear axes, with a legend, the cursor and its read-out; thin over
// DistVStepGraphModel. It owns the overlay list's Add and Replace. Its setup
// dialog is CDistVStepViewPar ("Distortion graph setup", dialog 174).
#pragma once

#include <memory>
#include <vector>

#include "korvo/measure/dist_vstep_model.h"
#include "korvo/measure/korvo_graph_setup_dlg.h"
#include "korvo/measure/korvo_graph_window.h"

class wxCheckBox;
class wxChoice;
class wxTextCtrl;

class CDistVStepView : public KorvoGraphWindow {
public:
    CDistVStepView();

    DistVStepGraphModel& Model() { return model_; }
    DistortionKorvoData& Data() const { return *data_; }
    std::vector<std::unique_ptr<DistortionKorvoData>>& Curves() const { return *curves_; }

    // Whether the x axis shows the measured levels (the exports take it).
    bool XMeasured() const {
        model_.Rescale();
        return model_.xMeasured;
    }
    // The overlay list's operations on the current curve; 1 or 0.
    int AddOverlay();
    int ReplaceOverlay(int index);
    // After a file was opened: the voltage axis widened to the curve.
    bool FitToData();

    void Draw(wxDC& dc, const wxRect& area) override;
    // Left / Right: the curve's cursor one point, within its points.
    void StepCursorByKey(int direction) override;

protected:
    Axes ReadAxes() const override;
    std::string YTitle() const override { return "Distortion (%)"; }
    std::string XTitle() const override { return "Voltage (V rms)"; }
    bool FineXLabels(const PlotLayout& l) const override { return model_.FineXLabels(l.plot.width); }
    void DrawLegend(wxDC& dc, const PlotLayout& l) override;
    void DrawCurves(wxDC& dc, CPlotMapper& m, const PlotLayout& l) override;
    void DrawReadout(wxDC& dc, const PlotLayout& l) override;
    int PointCount() const override;
    double PointX(int i) const override;
    int FindPoint(double x) const override;
    bool RunSetupDialog() override;
    std::string DataFileName() const override { return data_->path.GetFileName(); }

private:
    mutable DistVStepGraphModel model_;
    DistortionKorvoData* data_;
    std::vector<std::unique_ptr<DistortionKorvoData>>* curves_;
};

// "Distortion graph setup" (dialog 174): the axes of DistVStepViewSetup; OK
// and Update store them (Update repaints the graph and stays open), Default
// shows the default copy's, Cancel stores nothing. A Low not below High is
// refused with a message and the dialog stays open.
class CDistVStepViewPar : public KorvoGraphSetupDlg {
public:
    static constexpr int kTemplateId = 174;
    enum Control { kTop = 1144, kHigh = 1146, kLow = 1145, kDecades = 1150, kLogY = 1076, kLogX = 1152,
                   kXMeasured = 1096 };

    CDistVStepViewPar(wxWindow* parent, CDistVStepView* graph);

    wxChoice* Decades() const { return Choice(kDecades); }
    void ShowValues(const DistVStepViewSetup& v);
    // The fields into v: false after a range or span message.
    bool Read(DistVStepViewSetup& v);

protected:
    bool Store() override;
    void ShowDefaults() override { ShowValues(*DistVStepViewSetupDefault()); }

private:
    Fields FieldsOf(DistVStepViewSetup& v);
};
