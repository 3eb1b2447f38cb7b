// "Speech Transmission Index" and "RASTI": modal reports of the document's
// impulse response in a read-only fixed-pitch text with Copy and OK. The
// report is computed when the dialog first shows, under a busy cursor, with
// "STI calculation" in the text until it is ready.
#pragma once

#include <functional>
#include <string>

#include <wx/dialog.h>

class CPirView;
class wxTextCtrl;

class CSpeechReportDlg : public wxDialog {
public:
    static constexpr int kCopy = 1148;

    // The report's text from the view's document.
    std::string Report() const;
    wxTextCtrl* Text() const { return text_; }

protected:
    CSpeechReportDlg(CPirView& view, const wxString& title, int textId,
                     std::function<std::string(const CPirView&)> compute);

private:
    void OnInit(wxInitDialogEvent& event);

    CPirView& view_;
    std::function<std::string(const CPirView&)> compute_;
    wxTextCtrl* text_ = nullptr;
};

class CStiDlg : public CSpeechReportDlg {
public:
    static constexpr int kText = 1072;
    explicit CStiDlg(CPirView& view);
};

class CRastiDlg : public CSpeechReportDlg {
public:
    static constexpr int kText = 1073;
    explicit CRastiDlg(CPirView& view);
};

// The openers of Analysis > STI and RASTI: the report modally for an impulse
// response, else the view's message. True when it ran.
bool RunStiReport(CPirView& view, int command);
