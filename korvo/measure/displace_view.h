// The displacement window's graph ("DisplaceCtrlClass"): THD, and with their
// switches D2, D3, MD2 and MD3, in percent against the drive voltage on the
// left axis, and the cone displacement in mm peak against a second axis at
// the right, labelled without grid lines; the legend, the cursor and its two
// read-out lines. It draws the process-wide displacement record, takes its
// axes from DisplaceViewSetup and is thin over DisplaceGraphModel. Its setup
// dialog is CDisplaceViewPar ("Distortion/displacement graph setup", 162).
#pragma once

#include "korvo/measure/displace_model.h"
#include "korvo/measure/korvo_graph_setup_dlg.h"
#include "korvo/measure/korvo_graph_window.h"

class wxChoice;

class CDisplaceView : public KorvoGraphWindow {
public:
    CDisplaceView();

    DisplaceGraphModel& Model() { return model_; }
    DisplaceKorvoData& Data() const { return *data_; }

    // After a file was opened: the voltage axis widened to the record.
    bool FitToData();

    void Draw(wxDC& dc, const wxRect& area) override;
    // Left / Right: the record's cursor one step, within its steps.
    void StepCursorByKey(int direction) override;

protected:
    Axes ReadAxes() const override;
    std::string YTitle() const override { return "Distortion (%)"; }
    std::string XTitle() const override { return "Voltage (Vrms)"; }
    int XTitleTop(const PlotLayout& l) const override;
    void DrawLegend(wxDC& dc, const PlotLayout& l) override;
    void DrawCurves(wxDC& dc, CPlotMapper& m, const PlotLayout& l) override;
    void DrawReadout(wxDC& dc, const PlotLayout& l) override;
    int PointCount() const override;
    double PointX(int i) const override;
    int FindPoint(double x) const override;
    bool RunSetupDialog() override;
    std::string DataFileName() const override { return data_->path.GetFileName(); }
    bool WritesProgramName() const override { return false; }

private:
    // Every paint reads the settings again through ReadAxes.
    mutable DisplaceGraphModel model_;
    DisplaceKorvoData* data_;
};

// "Distortion/displacement graph setup" (dialog 162): the tops of both
// axes, the voltage range, the decades of a log y axis and the switches of
// DisplaceViewSetup. OK and Update store them (Update repaints the graph and
// stays open), Default shows the default copy's, Cancel stores nothing. A
// low voltage not below the high is refused with a message and the dialog
// stays open.
class CDisplaceViewPar : public KorvoGraphSetupDlg {
public:
    static constexpr int kTemplateId = 162;
    enum Control {
        kDistTop = 1144, kDisplTop = 1143, kHigh = 1146, kLow = 1145, kDecades = 1150, kLogX = 1152, kLogY = 1076,
        kShowD2D3 = 1097,
    };

    CDisplaceViewPar(wxWindow* parent, CDisplaceView* graph);

    wxChoice* Decades() const { return Choice(kDecades); }
    void ShowValues(const DisplaceViewSetup& v);
    // The fields into v: false after a range message or the refusal.
    bool Read(DisplaceViewSetup& v);

protected:
    bool Store() override;
    void ShowDefaults() override { ShowValues(*DisplaceViewSetupDefault()); }

private:
    Fields FieldsOf(DisplaceViewSetup& v);
};
