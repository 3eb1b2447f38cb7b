// "Distortions vs. amplitude" (dialog 170): one distortion figure of a device
// while the drive voltage steps from a start to a stop value, THD of one tone
// or two-tone intermodulation (DIN, SMPTE, CCIF 13+14 kHz, CCIF 19+20 kHz).
// The curve is the process-wide distortion record, drawn live by
// CDistVStepView with the overlays of CDistOverlay, saved and opened as .vsd
// files and exported as text or CSV.
#pragma once

#include "korvo/measure/dist_vstep_model.h"
#include "korvo/measure/dist_vstep_view.h"
#include "korvo/measure/korvo_measure_dlg.h"

class wxChoice;
class wxTextCtrl;

class CDistortionVStepDlg : public KorvoMeasureDlg {
public:
    static constexpr int kTemplateId = 170;
    enum Control {
        kGraph = 1187, kOverlay = 1191, kMode = 1160, kRespCh = 1171, kRate = 1012, kFrequency = 1130,
        kStart = 1121, kStop = 1123, kLogSteps = 1137, kSteps = 1141, kIntgTime = 1014, kTransTime = 1026,
    };

    // The fields from DistVStepSetup.
    explicit CDistortionVStepDlg(wxWindow* parent);

    CDistVStepView& Graph() { return view_; }

    DistVStepDlgValues values;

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
    std::string GraphFailureText() const override { return "Can't create DistortionView object...\n"; }

private:
    std::vector<FloatField> Fields();
    // A new mode: the frequency edit only for THD, the stop-value limit of its crest factor.
    void OnMode();
    void ShowMode();

    CDistVStepView view_;
};

// Record > Distortion vs. amplitude: the window, modal.
void KorvoRunDistortionVStep(wxWindow* parent);
