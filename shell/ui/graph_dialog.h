// The resizable analysis dialog that hosts a graph window, with the handlers
// every such dialog shares: accelerators, size, erase, minimum size, Copy,
// window copy, black-and-white, colours, Setup, Fit and the axis spins.
#pragma once

#include <memory>
#include <vector>

#include <wx/accel.h>

#include "shell/ui/graph_window.h"
#include "shell/ui/resizing_dialog.h"

class wxMenu;
class wxSpinEvent;

// Erases a dialog's background around the graph window (none: everywhere);
// the graph's own paint covers its area.
void EraseAroundGraph(wxWindow& dialog, const wxWindow* graph, wxEraseEvent& event);

class GraphDialog : public CResizingDialog {
public:
    // minTrack: the fixed minimum size of the dialog (0, 0: the creation size).
    GraphDialog(unsigned templateId, wxWindow* parent, const wxString& title, const wxSize& templateSize,
                const wxSize& minTrack = wxSize(0, 0));

    // The graph member and the placeholder it takes over; set by the derived
    // constructor.
    void SetGraph(GraphWindow* graph, int placeholderId);
    GraphWindow* Graph() const { return graph_; }
    bool HasGraph() const { return graph_ && graph_->GetHandle(); }

    // The base's initialisation, then the graph over its placeholder ("Can't
    // create ..." when that fails) and the accelerators.
    bool OnInitDialog() override;
    wxSize MinTrackSize() const override;

    // The accelerators: Ctrl+P (the window's picture), Ctrl+C, Ctrl+B, and
    // every key the dialog's menus show, for the item that shows it.
    wxAcceleratorTable Accelerators() const;
    // The commands of that table.
    std::vector<int> AcceleratorCommands() const;
    std::vector<wxAcceleratorEntry> AcceleratorEntries() const;
    // A window whose menu shows a key that the window leaves without effect
    // names the item's command here (before the dialog is initialised).
    void LeaveShownKeyUnbound(int command) { unboundShownKeys_.push_back(command); }
    // The menus of the menu buttons, in the order they were added.
    std::vector<wxMenu*> Menus() const;

    // A button that opens a popup menu (the dialog's menu titles); the menu's
    // items are updated through the dialog's update handlers first.
    wxWindow* AddMenuButton(const wxString& title, wxMenu* menu, const wxPoint& pos, const wxSize& size);
    // A spin control that never reaches an end.
    wxWindow* AddSpin(int id, const wxPoint& pos, const wxSize& size);

protected:
    // View > Setup and the Set button.
    virtual void OnSetup() {}
    virtual wxString CreateFailureText() const { return wxS("Can't create FrView object...\n"); }
    // After the B/W command switched the graph's scheme and redrew it.
    virtual void OnBlackWhiteSwitched() {}
    void OnSizeEvent(wxSizeEvent& event) override;

private:
    void OnCopy(wxCommandEvent&);
    void OnCopyWindowBitmap(wxCommandEvent&);
    void OnBlackWhite(wxCommandEvent&);
    void OnUpdateBlackWhite(wxUpdateUIEvent&);
    void OnColors(wxCommandEvent&);
    void OnSetupCommand(wxCommandEvent&);
    void OnFit(wxCommandEvent&);
    void OnSpin(wxSpinEvent& event);
    void OnErase(wxEraseEvent& event);

    GraphWindow* graph_ = nullptr;
    int placeholderId_ = 0;
    wxSize fixedMin_;
    std::vector<std::unique_ptr<wxMenu>> menus_;
    std::vector<int> unboundShownKeys_;
};
