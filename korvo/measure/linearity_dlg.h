// "Linearity Function " (dialog 167): a device's response voltage against the
// excitation voltage at one frequency, the excitation stepped from a start to
// a stop value; the curve is the process-wide linearity record, drawn live by
// CLinearityView with the overlays of CLinearityOverlay, saved and opened as
// .vsl files and exported as text or CSV.
#pragma once

#include "korvo/measure/korvo_measure_dlg.h"
#include "korvo/measure/linearity_model.h"
#include "korvo/measure/linearity_view.h"

class wxChoice;
class wxTextCtrl;

class CLinearityDlg : public KorvoMeasureDlg {
public:
    static constexpr int kTemplateId = 167;
    enum Control {
        kGraph = 1185, kOverlay = 1191, kRespY = 1167, kRespX = 1165, kRate = 1012, kFrequency = 1130,
        kStart = 1121, kStop = 1123, kLogSteps = 1137, kSteps = 1141, kIntgTime = 1014, kTransTime = 1026,
    };

    // The fields from LinearitySetup.
    explicit CLinearityDlg(wxWindow* parent);

    CLinearityView& Graph() { return view_; }

    LinearityDlgValues values;

    bool DataExchange(bool in) override;

protected:
    void StoreSettings() override;
    bool Plan(KorvoVoltagePlan& plan, std::string& message) override;
    bool HasPoints() const override;
    void OpenFile() override;
    void SaveFile() override;
    std::string ExportTitle() const override;
    void ExportText(const std::filesystem::path& file) override;
    void ExportCsv(const std::filesystem::path& file) override;
    void Info() override;
    void UpdateCaption() override;
    std::string GraphFailureText() const override { return "Can't create LinearityView object...\n"; }

private:
    std::vector<FloatField> Fields();
    void OnChannel(bool yChanged);

    CLinearityView view_;
};

// Record > Linearity function: the window, modal.
void KorvoRunLinearity(wxWindow* parent);
