// The dialog base of the overlay managers: a report list of the graph's
// overlays (name editable in place, a colour cell, a check box for the
// visible flag) and the handlers the managers share: Delete selection,
// Delete all, Color (the overlay colour dialog), Check All, the check boxes,
// the right-click menu and OK, which renames after an edit. Every change
// goes to the array at once and repaints the graph; Cancel undoes nothing.
// A derived manager gives its template, title, ids and column title in an
// OverlayManagerLayout, and its Add, Replace and cursor adds as hooks.
#pragma once

#include <string>
#include <vector>

#include <wx/dialog.h>

#include "shell/ui/graph_colors.h"
#include "shell/ui/overlay_manager.h"

class CReportCtrl;
namespace plat {
class PostedMessageEvent;
}

struct OverlayManagerLayout {
    int templateId = 0;
    std::string title;
    std::string columnTitle;
    int list = 1239, add = 1241, replace = 1238, deleteSelection = 1286, deleteAll = 1240, color = 1242,
        checkAll = 1253;
    // The cursor adds; 0 where a manager has none.
    int addAbove = 0, addBelow = 0;
    OverlayManagerTexts texts;
    std::string addButton = "&Add", colorButton = "&Color";
    // The right-click menu's items; the cursor adds stay in it unless cursorAddsInMenu is off.
    std::string menuReplace = "Replace selected", menuDeleteSelection = "Delete Selection";
    bool cursorAddsInMenu = true;
    // A modeless manager: "OK" (okText) takes the labels and repaints without
    // closing and ends the right-click menu as "Update labels"; no "Check All"
    // or "Cancel" button; the menu opens at the cursor.
    bool modeless = false;
    std::string okText = "OK";
    // A row added by Add writes its colour cell's text in the complement of
    // the cell's colour (rows filled at opening in white).
    bool complementAddedRowText = false;
};

// Dialog 266 "Acoustic parameters overlays manager" with its column
// "Acoustical Parameters": the layout of the parameter graph's and the band
// meters' managers.
OverlayManagerLayout ParameterOverlaysLayout();

class COverlayMngDlg : public wxDialog {
public:
    COverlayMngDlg(wxWindow* parent, const OverlayManagerLayout& layout, OverlayList& list);

    CReportCtrl* List() const { return list_; }
    OverlayManagerModel& Model() { return model_; }
    const OverlayManagerLayout& ManagerLayout() const { return layout_; }
    std::vector<int> SelectedRows() const;

    // The commands as the buttons and the right-click menu run them.
    void DeleteSelection();
    void DeleteAll();
    void Color();
    void CheckAll();
    void Replace();
    // command: the layout's add, addAbove or addBelow.
    void Add(int command);
    void Ok();
    // The right-click menu as the list shows it.
    wxMenu* BuildPopupMenu() const;
    // The colour cells again with the scheme in force.
    void RepaintColors();

protected:
    // Called once the derived object is whole: the columns and the rows.
    void FillList();

    virtual void RepaintGraph() = 0;
    // The palette the graph draws with (colour or black-and-white scheme).
    virtual const GraphColors& Palette() const = 0;
    // A new overlay at the array's end from the current curve; false when none was added.
    virtual bool AddOverlay(int command) = 0;
    // The overlay colour dialog on a colour index; -1 when cancelled. By
    // default the shared dialog over Palette().
    virtual int ChooseOverlayColor(int index);
    // The overlay at index by the current curve.
    virtual bool ReplaceOverlay(int index) = 0;

private:
    void AppendRow(int index, bool added = false);
    void PaintColor(int row);
    void OnCheckBox(plat::PostedMessageEvent& e);
    void OnRightClick(wxMouseEvent& e);

    OverlayManagerLayout layout_;
    OverlayList& overlays_;
    OverlayManagerModel model_;
    CReportCtrl* list_ = nullptr;
};
