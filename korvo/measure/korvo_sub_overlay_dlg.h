// The overlay managers of Korvo's voltage-stepped graphs (distortion against
// amplitude, linearity): the shared overlay manager over a graph's
// process-wide overlay records, one row each with its name, its colour and its
// shown flag; Add and Replace take the current curve through the graph, every
// change repaints the graph at once, colours come from Korvo's overlay colour
// dialog. View is the graph: Curves(), AddOverlay(), ReplaceOverlay(index).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "korvo/core/korvo_dialogs.h"
#include "korvo/measure/korvo_graph_window.h"
#include "korvo/measure/korvo_ovr_mng_dlg.h"
#include "korvo/measure/korvo_sub_overlays.h"
#include "shell/ui/overlay_manager_dlg.h"

// The ids of the managers' list and buttons.
struct KorvoSubOverlayIds {
    enum Control { kList = 1268, kAdd = 1271, kReplace = 1267, kDeleteSelection = 1265, kDeleteAll = 1270,
                   kColor = 1272, kCheckAll = 1275 };
};
// The managers' layout; the template and title are the manager's.
OverlayManagerLayout KorvoSubOverlayLayout(int templateId, const std::string& title);

// The list's view, made before the dialog base that keeps a reference to it.
template <class Record>
struct KorvoSubOverlayListHolder {
    explicit KorvoSubOverlayListHolder(std::vector<std::unique_ptr<Record>>& curves) : overlays(curves) {}
    KorvoSubOverlayList<Record> overlays;
};

template <class View, class Record>
class KorvoSubOverlayDlg : private KorvoSubOverlayListHolder<Record>,
                           public COverlayMngDlg,
                           public KorvoSubOverlayIds {
public:
    // The graph is the dialog's parent.
    KorvoSubOverlayDlg(View& graph, const OverlayManagerLayout& layout)
        : KorvoSubOverlayListHolder<Record>(graph.Curves()),
          COverlayMngDlg(&graph, layout, this->overlays),
          graph_(graph) {
        palette_ = korvo::KorvoOverlayPalette(graph.Scheme());
        FillList();
    }

protected:
    void RepaintGraph() override { graph_.Refresh(false); }
    const GraphColors& Palette() const override { return palette_; }
    bool AddOverlay(int) override { return graph_.AddOverlay() != 0; }
    bool ReplaceOverlay(int index) override { return graph_.ReplaceOverlay(index) != 0; }
    int ChooseOverlayColor(int index) override {
        auto dlg = KorvoMakeOvrClrDlg(index, graph_.Scheme(), this);
        return dlg->ShowModal() == wxID_OK ? dlg->GetIndex() : -1;
    }

private:
    View& graph_;
    GraphColors palette_{};
};
