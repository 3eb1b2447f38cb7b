// "Distortion (%) vs. frequency" (dialog 147): the percentages of the
// document's current curve and of its first shown overlay against frequency,
// with the quantities' switches, the percent and frequency ranges and their
// autofits, the thick pen, black and white and the copy. The choices live in
// DistGraphSetup for as long as the program runs.
#pragma once

#include <string>

#include "korvo/core/korvo_doc_model.h"
#include "korvo/measure/dist_freq_graph.h"
#include "shell/ui/resizing_dialog.h"

class CKorvoView;

class CDistDlg : public CResizingDialog {
public:
    static constexpr int kTemplateId = 147;
    enum Control {
        kGraph = 1051,
        kTop = 1052,
        kBottom = 1053,
        kLow = 1056,
        kHigh = 1057,
        kPercentAutofit = 1055,
        kFrequencyAutofit = 1063,
        kCopy = 1043,
        kThickPen = 1068,
        kBlackWhite = 1054,
        kRangeGroup = 1058,
        kOverlayGroup = 1059,
        kTopText = 1064,
        kBottomText = 1066,
        kRangeText = 1060,
        kToText = 1061,
        kHzText = 1062,
        kThd = 1069,
        kD2 = 1074,
        kD3 = 1080,
        kD4 = 1081,
        kD5 = 1093,
        kD6 = 1101,
        kThdOvr = 1079,
        kD2Ovr = 1082,
        kD3Ovr = 1083,
        kD4Ovr = 1084,
        kD5Ovr = 1100,
        kD6Ovr = 1102,
    };

    // Computes the percentages of the current curve and of the first shown
    // overlay; title: the document's title for the copy.
    CDistDlg(wxWindow* parent, KorvoDocModel& doc, const std::string& title);

    // The graph over its placeholder ("Can't create DistView object...\n"
    // when that fails), the switches, the ranges, the accelerators.
    bool OnInitDialog() override;

    CDistGraph& Graph() { return graph_; }
    bool HasGraph() const { return graph_.GetHandle() != nullptr; }

    // The combos' indexes into their lists; DataExchange(true) reads them
    // from the combos, DataExchange(false) shows them.
    int topIndex = 0, bottomIndex = 0, lowIndex = 0, highIndex = 0;
    void DataExchange(bool in);

protected:
    void OnSizeEvent(wxSizeEvent& event) override;

private:
    void Repaint();
    void OnRange(int control);
    void OnPercentAutofit();
    void OnFrequencyAutofit();
    void OnSwitch(int control);
    void OnThickPen();
    void OnBlackWhite();
    void OnCopy();
    void OnOK();

    KorvoDocModel& doc_;
    CDistGraph graph_;
};

// View > Percentage distortions: the current curve's cursor brought inside
// its distortion points while the window runs and set back afterwards, then
// the view's palette applied again and the view repainted.
void KorvoRunPercentageDistortion(CKorvoView& view);
