// The Thiele-Small dialogs, thin over TspModel (tumo_tsp.h): the added-mass
// method (dialog 155) and the closed-box method (dialog 157) differ only in
// their template, title, third input and method. Calculate TSP shows the
// parameters, Copy to Clipboard copies the text, Export in .CSV file writes
// tsp.csv; OK stores Re, the diameter and the third input in TumoTspSetup.
#pragma once

#include <wx/dialog.h>

#include "tumo/tumo_tsp.h"

class wxTextCtrl;

class CDlgEstTsp : public wxDialog {
public:
    enum { kText = 1093, kRe = 1090, kDiameter = 1091, kVolume = 1095, kMass = 1092, kCalculate = 1094, kCopy = 1096,
           kExportCsv = 1120 };
    // The curves are copied: the dialog never changes them.
    CDlgEstTsp(wxWindow* parent, TspMethod method, const TumoCurve& measured, const TumoCurve* overlay);

    const TspModel& Model() const { return model_; }
    const TspEstimate& Estimate() const { return estimate_; }

private:
    bool ReadInputs(TspInputs& in);
    void OnCalculate(wxCommandEvent&);
    void OnCopyText(wxCommandEvent&);
    void OnExportCsv(wxCommandEvent&);
    void OnOk(wxCommandEvent&);

    TspMethod method_;
    TspModel model_;
    TspEstimate estimate_;
    TspInputs inputs_{};
    wxTextCtrl* text_ = nullptr;
    wxTextCtrl* re_ = nullptr;
    wxTextCtrl* diameter_ = nullptr;
    wxTextCtrl* third_ = nullptr;
};

class CDlgEstTspMass : public CDlgEstTsp {
public:
    CDlgEstTspMass(wxWindow* parent, const TumoCurve& measured, const TumoCurve* overlay)
        : CDlgEstTsp(parent, TspMethod::AddedMass, measured, overlay) {}
};

class CDlgEstTspBox : public CDlgEstTsp {
public:
    CDlgEstTspBox(wxWindow* parent, const TumoCurve& measured, const TumoCurve* overlay)
        : CDlgEstTsp(parent, TspMethod::ClosedBox, measured, overlay) {}
};
