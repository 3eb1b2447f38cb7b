/*
 * Ties the shared overlay manager dialog to one frequency-response graph. The graph's plot type
 * picks the overlay array and the column title once, at construction. After that, adds and
 * replaces go to the graph's model, while repaints and colours come from the view.
 */
#include "frwin/fr_ovr_mng_dlg.h"

#include "frwin/fr_view.h"

const char* CFrOvrMngDlg::ColumnTitle(int plotType) {
    if (plotType == 2) return "Phase response";
    if (plotType == 4) return "Group delay";
    return "Magnitude response";
}

OverlayManagerLayout CFrOvrMngDlg::LayoutFor(int plotType) {
    OverlayManagerLayout l;
    l.templateId = kTemplateId;
    l.title = "FR Overlay Manager";
    l.columnTitle = ColumnTitle(plotType);
    l.addAbove = kAddAbove;
    l.addBelow = kAddBelow;
    return l;
}

// The plot type and its array are fixed for the dialog's life.
CFrOvrMngDlg::CFrOvrMngDlg(wxWindow* parent, CFrView& graph)
    : FrOverlayListHolder(graph.model.plotType),
      COverlayMngDlg(parent, LayoutFor(graph.model.plotType), overlays),
      graph_(graph) {
    // Both bases and graph_ are set by now, so an override reached from here can use the graph.
    FillList();
}

void CFrOvrMngDlg::RepaintGraph() {
    if (graph_.GetHandle()) graph_.Redraw();
}

const GraphColors& CFrOvrMngDlg::Palette() const { return graph_.Colors(); }

// The view's cursor is copied first because the model's own copy can lag until the next Draw. With
// the cursor at 100 of 500 points, the add above passes 100 and 500, the add below 0 and 100, and
// a plain add 0 and 500.
bool CFrOvrMngDlg::AddOverlay(int command) {
    FrModel& m = graph_.model;
    m.cursor = graph_.cursor;
    if (command == kAddAbove) return m.AddOverlay(m.cursor, m.pointCount);
    if (command == kAddBelow) return m.AddOverlay(0, m.cursor);
    return m.AddOverlay(0, m.pointCount);
}

bool CFrOvrMngDlg::ReplaceOverlay(int index) { return graph_.model.ReplaceOverlay(index); }
