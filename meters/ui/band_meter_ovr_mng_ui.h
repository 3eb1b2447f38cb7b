// The band meters' overlay managers (dialog 266): the common manager over the
// meter's process-wide overlay array and its graph. Add appends a copy of the
// meter's current record, Replace puts one in place of the selected overlay
// keeping its colour; colours come from the graph's palette.
#pragma once

#include "meters/meter_overlays.h"
#include "meters/octave_spl_data.h"
#include "meters/third_oct_spl_data.h"
#include "shell/ui/graph_window.h"
#include "shell/ui/overlay_manager_dlg.h"

class COctaveSplView;
class CThirdOctSplView;

// The array's view, made before the dialog base that keeps a reference to it.
template <class Record>
struct MeterOverlayListHolder {
    explicit MeterOverlayListHolder(MeterOverlays<Record>& array) : overlays(array.records) {}
    OverlayVector<Record> overlays;
};

template <class Record>
class CBandOvrMngDlg : private MeterOverlayListHolder<Record>, public COverlayMngDlg {
public:
    CBandOvrMngDlg(wxWindow* parent, GraphWindow& graph, MeterOverlays<Record>& array, const Record& current)
        : MeterOverlayListHolder<Record>(array),
          COverlayMngDlg(parent, ParameterOverlaysLayout(), MeterOverlayListHolder<Record>::overlays),
          graph_(graph),
          array_(array),
          current_(current) {
        FillList();
    }

protected:
    void RepaintGraph() override {
        if (graph_.GetHandle()) graph_.Redraw();
    }
    const GraphColors& Palette() const override { return graph_.Colors(); }
    bool AddOverlay(int) override { return array_.AddCopy(current_) != 0; }
    bool ReplaceOverlay(int index) override { return array_.Replace(index, current_) != 0; }

private:
    GraphWindow& graph_;
    MeterOverlays<Record>& array_;
    const Record& current_;
};

// The octave meter's overlays (SorvOctSplOverlaysGet()).
class COctSplOvrMngDlg : public CBandOvrMngDlg<COctaveSplData> {
public:
    COctSplOvrMngDlg(wxWindow* parent, COctaveSplView& graph, const COctaveSplData& current);
};

// The third-octave meter's overlays (SorvThirdOctSplOverlaysGet()).
class CThirdOctSplOvrMngDlg : public CBandOvrMngDlg<CThirdOctSplData> {
public:
    CThirdOctSplOvrMngDlg(wxWindow* parent, CThirdOctSplView& graph, const CThirdOctSplData& current);
};
