/*
 * Runs the measurement sheet as a modal dialog and passes a finished response on to the view's
 * document. RunPirMeasurement builds the sheet, adds the pages, selects the saved one and waits;
 * OnCommand notes the active page and ends the dialog once that page agrees. The page's response,
 * block and peaks are then read while the sheet, and with it the page, still exists. Cancelling
 * and closing go through CancelPages, so no hand-over follows.
 */
#include "shell/pir_meas_sheet.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/sizer.h>

#include "shell/pir_hand_over.h"
#include "shell/pir_meas_pages.h"
#include "shell/pir_view.h"
#include "shell/transient_rec.h"
#include "shell/vam_app.h"
#include "shell/vam_doc.h"

int& PirLastMeasurementMode() {
    if (auto* app = dynamic_cast<CVamApp*>(wxTheApp)) return app->Settings().lastPirMeasurementMode;
    static int withoutApp = 0;
    return withoutApp;
}

CPirMeasSheet::CPirMeasSheet(wxWindow* parent, const wxString& caption) {
    Create(parent, wxID_ANY, caption);
    CreateButtons(wxOK | wxCANCEL);
    // The book control exists from Create on, so the handlers bound to it below have to come after
    // that call.
    Bind(wxEVT_BUTTON, &CPirMeasSheet::OnCommand, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CPirMeasSheet::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &CPirMeasSheet::OnClose, this);
    GetBookCtrl()->Bind(wxEVT_BOOKCTRL_PAGE_CHANGING, &CPirMeasSheet::OnPageChanging, this);
    GetBookCtrl()->Bind(wxEVT_BOOKCTRL_PAGE_CHANGED, &CPirMeasSheet::OnPageChanged, this);
}

CPirMeasSheet::~CPirMeasSheet() = default;

wxWindow* CPirMeasSheet::BookParent() { return GetBookCtrl(); }

void CPirMeasSheet::AddPage(CPirMeasPage* page) {
    // The page list and the book grow together, so one index means the same page in both.
    page->SetSheet(Handle());
    pages_.push_back(page);
    GetBookCtrl()->AddPage(page, page->Title(), false);
}

void CPirMeasSheet::AddPages(PirMeasPages set) {
    AddPage(new CNoisePage(BookParent()));
    AddPage(new CSweepPage(BookParent()));
    AddPage(new CMlsPage(BookParent()));
    if (set == PirMeasPages::Record) {
        // Pages that only Record offers follow the three excitations.
        AddPage(new CTransientRecPage(BookParent()));
    }
    LayoutDialog();
}

CPirMeasPage* CPirMeasSheet::Page(int index) const {
    return index >= 0 && index < PageCount() ? pages_[std::size_t(index)] : nullptr;
}

void CPirMeasSheet::SelectFirst(int index) {
    if (pages_.empty()) return;
    // An index of 3 saved by the Record set finds no page in the three-page Repeat set and falls
    // back to 0.
    if (!Page(index)) index = 0;
    GetBookCtrl()->ChangeSelection(std::size_t(index));
    // ChangeSelection sends no page events, so the page has to be told here that it is active.
    pages_[std::size_t(index)]->OnSetActive();
}

void CPirMeasSheet::OnCommand(wxCommandEvent&) {
    activeIndex_ = GetBookCtrl()->GetSelection();
    activePage_ = Page(activeIndex_);
    // A page that refuses keeps the dialog open; the index and page noted above are simply written
    // again at the next OK.
    if (activePage_ && !activePage_->OnKillActive()) return;
    if (IsModal()) EndModal(wxID_OK);
}

void CPirMeasSheet::CancelPages() {
    for (CPirMeasPage* p : pages_) p->OnCancel();
}

void CPirMeasSheet::OnCancel(wxCommandEvent&) {
    CancelPages();
    if (IsModal()) EndModal(wxID_CANCEL);
}

void CPirMeasSheet::OnClose(wxCloseEvent&) {
    CancelPages();
    if (IsModal()) EndModal(wxID_CANCEL);
}

void CPirMeasSheet::OnPageChanging(wxBookCtrlEvent& event) {
    // Book events travel up from child windows, so one sent by another book inside a page is
    // passed on.
    if (event.GetEventObject() != GetBookCtrl()) return event.Skip();
    const int from = event.GetOldSelection();
    CPirMeasPage* old = Page(from);
    if (old && !old->OnKillActive()) {
        event.Veto();
        // The toolkit may show the new page even so (a change asked by the
        // program): the refusing page, whose run goes on, is shown again.
        CallAfter([this, from] {
            if (GetBookCtrl()->GetSelection() != from) GetBookCtrl()->ChangeSelection(std::size_t(from));
        });
    }
}

void CPirMeasSheet::OnPageChanged(wxBookCtrlEvent& event) {
    if (event.GetEventObject() != GetBookCtrl()) return event.Skip();
    if (CPirMeasPage* now = Page(event.GetSelection())) now->OnSetActive();
}

bool RunPirMeasurement(CPirView& view, PirMeasPages pages, const wxString& caption) {
    wxWindow* parent = view.Canvas() ? wxGetTopLevelParent(view.Canvas()) : nullptr;
    CPirMeasSheet sheet(parent, caption);
    sheet.AddPages(pages);
    // Held as a reference, so the assignment after OK changes the saved setting itself, while
    // Cancel leaves it alone.
    int& last = PirLastMeasurementMode();
    sheet.SelectFirst(last);
    if (sheet.ShowModal() != wxID_OK) return false;
    last = sheet.ActiveIndex();
    if (const CPirMeasPage* page = sheet.ActivePage(); page && page->DataReady())
        PirHandOverRecording(view, page->Block(), page->Result(), page->Second(), page->PeakLeft(), page->PeakRight());
    return true;
}
