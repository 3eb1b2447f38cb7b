// The impulse-response measurement sheet: a modal dialog with one page per
// excitation (shell/pir_meas_pages.h), OK and Cancel, and the hand-over of a
// finished response to the impulse-response view's document.
#pragma once

#include <vector>

#include <wx/propdlg.h>
#include <wx/string.h>

#include "platform/messages.h"
#include "shell/core/pir_params.h"

class CPirView;
class CPirMeasPage;
class wxBookCtrlEvent;

// Record: Periodic Noise, Sweep, MLS (the External excitation page is added
// later by another issue, last); Repeat: Periodic Noise, Sweep, MLS only, and
// a saved index above 2 selects page 0.
enum class PirMeasPages { Record, Repeat };

// Caption of the sheet opened by Record.
inline constexpr const char* kPirMeasRecordCaption = "Impulse response measurement / Signal recording";

// Runs the sheet modally over the view (no Apply button). On OK stores the
// active page index in lastPirMeasurementMode and, when the active page holds
// a finished response, hands it to the view's document: renewed as by
// File > New, titled "Untitled", the page's PirParams and sampleCount
// samples, CMainFrame::ShowInputLevels with the page's peaks,
// CPirView::LoadFromDocument, cursor and marker put back when below the new
// count (else cursor 0 / SetFocusClearMarker), view invalidated. Returns true
// on OK (whether or not a response came), false on Cancel (nothing changed).
bool RunPirMeasurement(CPirView& view, PirMeasPages pages, const wxString& caption);
// The application's saved page index (the program's settings; a value of the
// process when no Sorv application object runs, as in tests).
int& PirLastMeasurementMode();

class CPirMeasSheet : public wxPropertySheetDialog {
public:
    CPirMeasSheet(wxWindow* parent, const wxString& caption);
    ~CPirMeasSheet() override;

    // Pages are made with BookParent() as their parent and appended in order.
    wxWindow* BookParent();
    void AddPage(CPirMeasPage* page);
    // Fills the sheet with the pages of a set, in their order.
    void AddPages(PirMeasPages pages);
    int PageCount() const { return static_cast<int>(pages_.size()); }
    CPirMeasPage* Page(int index) const;
    // Selects the page shown first (no page events); an index outside the
    // pages selects page 0.
    void SelectFirst(int index);

    // What OK recorded: the active page and its index (-1 / nullptr before).
    int ActiveIndex() const { return activeIndex_; }
    CPirMeasPage* ActivePage() const { return activePage_; }

    // Where a page posts its OK ("Close after recording").
    plat::WindowHandle Handle() const { return post_.Handle(); }

    // OK (the button, Enter, or posted by a page): records the active page
    // and index, then closes only when the active page agrees.
    void OnCommand(wxCommandEvent&);
    // Cancel or closing the window: every page closes what it opened.
    void OnCancel(wxCommandEvent&);

private:
    void OnClose(wxCloseEvent&);
    void OnPageChanging(wxBookCtrlEvent& event);
    void OnPageChanged(wxBookCtrlEvent& event);
    void CancelPages();

    std::vector<CPirMeasPage*> pages_;  // owned by the book
    int activeIndex_ = -1;
    CPirMeasPage* activePage_ = nullptr;
    plat::PostTarget post_{this};
};
