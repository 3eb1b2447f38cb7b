// The linearity window's graph ("LinearityCtrlClass"): the response of the
// process-wide linearity curve against its excitation, absolute or relative,
// on log volt or dBV axes, with the shown overlay curves, a legend, the cursor
// and its read-out; thin over LinearityGraphModel. It owns the overlay list's
// Add and Replace. Its setup dialog is CLinearityViewPar ("Linearity graph
// setup", dialog 172).
#pragma once

#include <memory>
#include <vector>

#include "korvo/measure/korvo_graph_setup_dlg.h"
#include "korvo/measure/korvo_graph_window.h"
#include "korvo/measure/linearity_model.h"

class wxCheckBox;
class wxTextCtrl;

class CLinearityView : public KorvoGraphWindow {
public:
    CLinearityView();

    LinearityGraphModel& Model() { return model_; }
    LinearityKorvoData& Data() const { return *data_; }
    std::vector<std::unique_ptr<LinearityKorvoData>>& Curves() const { return *curves_; }

    // The limits and flags from LinearityViewSetup again (every paint does this).
    void LoadSetup();
    // The overlay list's operations on the current curve; 1 or 0.
    int AddOverlay();
    int ReplaceOverlay(int index);
    // After a file was opened: the excitation range widened to the curve.
    bool FitExcitationRange();

    void Draw(wxDC& dc, const wxRect& area) override;
    // Left / Right: the curve's cursor one point, within its points.
    void StepCursorByKey(int direction) override;

protected:
    Axes ReadAxes() const override;
    std::vector<KorvoAxisLine> XAxisLines(const PlotLayout& l) const override;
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
    LinearityGraphModel model_;
    LinearityKorvoData* data_;
    std::vector<std::unique_ptr<LinearityKorvoData>>* curves_;
};

// "Linearity graph setup" (dialog 172): both flags and the four dB limits of
// LinearityViewSetup; OK and Update store them (Update repaints the graph and
// stays open), Default shows the default copy's, Cancel stores nothing. A
// pair without span is refused with a message and the dialog stays open.
class CLinearityViewPar : public KorvoGraphSetupDlg {
public:
    static constexpr int kTemplateId = 172;
    enum Control { kLogLog = 1095, kRelative = 1077, kYmax = 1173, kYmin = 1177, kXmax = 1180, kXmin = 1182 };
    static constexpr float kLimit = 200.0f;

    CLinearityViewPar(wxWindow* parent, CLinearityView* graph);

    void ShowValues(const LinearityViewSetup& v);
    // The fields into v: false after a range or span message.
    bool Read(LinearityViewSetup& v);

protected:
    bool Store() override;
    void ShowDefaults() override { ShowValues(*LinearityViewSetupDefault()); }
    void Updated() override;

private:
    Fields FieldsOf(LinearityViewSetup& v);

    CLinearityView* view_;
};
